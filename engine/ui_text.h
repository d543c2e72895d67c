#pragma once
// The engine's screen-space UI: a text and an image, recorded headless.
#include <memory>
#include <string>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/sprite.h"

namespace engine {

class UIText : public Component {
 public:
  Color color = Color::white();
  // What is written (a right-to-left component keeps the logical text and shows its own form).
  virtual void SetText(const std::string& t) { text_ = t; }
  const std::string& text() const { return text_; }
  // What is drawn.
  virtual const std::string& displayText() const { return text_; }

 protected:
  std::string text_;
};

class UIImage : public Component {
 public:
  std::shared_ptr<const Sprite> sprite;
  Color color = Color::white();
};

}  // namespace engine
