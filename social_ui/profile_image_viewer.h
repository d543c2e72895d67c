#pragma once
// The avatar widget of every menu and race screen. An avatar text "default:<n>" names a built-in
// picture ("ProfileDefaults/<n>", 0..15, or "clubIcon"); every other text shows the first
// built-in picture. An uploaded picture is shown only when asked for by its image id.
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/renderer.h"

namespace social_ui {

class ProfileImageViewer : public engine::Component {
 public:
  static constexpr const char* kProperty = "_Image";
  static constexpr int kBuiltInPictures = 16;

  engine::Ref<engine::Renderer> imageRenderer;
  std::string avatar;  // the text shown last

  // The built-in picture of that name under "ProfileDefaults/" (one record per name and run);
  // none for a name that is not a built-in picture.
  static std::shared_ptr<engine::Texture> BuiltIn(const std::string& name);

  void SetAvatar(const std::string& text);
  void SetTexture(std::shared_ptr<engine::Texture> picture);
  // Downloads the uploaded picture and shows it; a failed download keeps the picture shown.
  void SetTexture(const std::string& imageId);
  // The picture shown now (none before the first).
  std::shared_ptr<engine::Texture> picture() const;

  void Awake() override;
};

}  // namespace social_ui
