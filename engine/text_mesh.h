#pragma once
// A 3D text mesh with a deterministic glyph metric, so drawn bounds and wrapping can be
// asserted: every character (code point) but a line feed advances 0.5 x characterSize, and
// lines lie 1.0 x characterSize x lineSpacing apart. Characters are drawn left to right in
// the order they stand; the mesh knows nothing of joining or direction.
#include <string>

#include "engine/color.h"
#include "engine/renderer.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class TextAlignment { Left, Center, Right };

class TextMesh : public Renderer {
 public:
  static constexpr float kGlyphAdvance = 0.5f;
  static constexpr float kLineHeight = 1.0f;

  std::string text;
  Color color = Color::white();
  float characterSize = 1.0f;
  int fontSize = 0;
  float lineSpacing = 1.0f;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;

  int LineCount() const;
  // Size of the text in the object's own units (before its scale).
  Vector2 LocalSize() const;
  Bounds bounds() const override;
};

}  // namespace engine
