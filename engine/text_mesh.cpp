/*
 * Computes a text's line count, local size and world bounds from code point counts alone. Measure
 * does the counting anew on each call, so changes to the public fields take effect at once.
 */
#include "engine/text_mesh.h"

#include <algorithm>

#include "engine/utf8.h"

namespace engine {
namespace {

struct Metrics {
  int lines = 0;
  size_t longest = 0;
};

// "ab\ncde" gives 2 lines and a longest of 3. Empty text has 0 lines, but "a\n" has 2, as a
// trailing line feed opens another line.
Metrics Measure(const std::string& text) {
  Metrics m;
  if (text.empty()) return m;
  size_t current = 0;
  m.lines = 1;
  for (char32_t c : Utf::ToCodePoints(text)) {
    if (c == U'\n') {
      m.longest = std::max(m.longest, current);
      current = 0;
      ++m.lines;
    } else {
      ++current;
    }
  }
  // The last line has no line feed after it, so it is compared here.
  m.longest = std::max(m.longest, current);
  return m;
}

}  // namespace

int TextMesh::LineCount() const { return Measure(text).lines; }

Vector2 TextMesh::LocalSize() const {
  const Metrics m = Measure(text);
  return {static_cast<float>(m.longest) * kGlyphAdvance * characterSize,
          static_cast<float>(m.lines) * kLineHeight * characterSize * lineSpacing};
}

Bounds TextMesh::bounds() const {
  const Vector2 s = LocalSize();
  // Relies on TextAnchor listing its values row by row, three to a row. UpperLeft (0) puts the
  // centre at (+x/2, -y/2), so the text extends right and down from the object; LowerRight (8)
  // gives the opposite signs.
  const int a = static_cast<int>(anchor);
  const float col = static_cast<float>(a % 3), row = static_cast<float>(a / 3);  // 0 left/upper .. 2 right/lower
  const Vector3 center{(1.0f - col) * s.x * 0.5f, (row - 1.0f) * s.y * 0.5f, 0.0f};
  return WorldBoundsOfLocalRect(transform(), center, s);
}

}  // namespace engine
