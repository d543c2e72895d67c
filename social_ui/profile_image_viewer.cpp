/*
 * Turns an avatar text or an image id into a texture on the renderer's material. Built-in pictures
 * come from a table filled on first use and shared by the viewers of a run, while uploaded ones
 * arrive through a download callback. Both paths end in the overload that takes a texture, which
 * does nothing without a renderer.
 */
#include "social_ui/profile_image_viewer.h"

#include <map>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/texture2d.h"
#include "network/game_network.h"

namespace social_ui {

namespace {

struct Pictures {
  std::map<std::string, std::shared_ptr<engine::Texture>> byName;
};

bool IsBuiltInName(const std::string& name) {
  if (name == "clubIcon") return true;
  if (name.empty() || name.size() > 2) return false;
  for (const char c : name)
    if (c < '0' || c > '9') return false;
  // Gives each picture one spelling, so "7" passes and "07" does not. With at most two digits,
  // stoi cannot overflow.
  if (name.size() == 2 && name[0] == '0') return false;
  return std::stoi(name) < ProfileImageViewer::kBuiltInPictures;
}

}  // namespace

std::shared_ptr<engine::Texture> ProfileImageViewer::BuiltIn(const std::string& name) {
  if (!IsBuiltInName(name)) return nullptr;
  auto& slot = engine::State<Pictures>().byName[name];
  if (!slot) slot = std::make_shared<engine::Texture>("ProfileDefaults/" + name, 256, 256);
  return slot;
}

void ProfileImageViewer::Awake() {
  if (!imageRenderer) imageRenderer = GetComponent<engine::Renderer>();
}

void ProfileImageViewer::SetAvatar(const std::string& text) {
  // Set before parsing, so each early return leaves the first picture up. For "default:3" the
  // colon is at 7 and the name looked up is "3".
  SetTexture(BuiltIn("0"));
  avatar = text;
  if (text.empty()) return;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.substr(0, colon) != "default") return;
  // A picture number of an unknown form keeps the first picture.
  if (auto picture = BuiltIn(text.substr(colon + 1))) SetTexture(std::move(picture));
}

void ProfileImageViewer::SetTexture(std::shared_ptr<engine::Texture> picture) {
  if (engine::Renderer* r = imageRenderer.get()) r->material.SetTexture(kProperty, std::move(picture));
}

void ProfileImageViewer::SetTexture(const std::string& imageId) {
  // The reply may come after this component is gone, so the callback checks a Ref instead of using
  // this.
  engine::Ref<ProfileImageViewer> self(this);
  Zandrel::GameNetwork::ImageDownloader(
      imageId,
      [self](const std::shared_ptr<engine::Texture2D>& image) {
        if (ProfileImageViewer* v = self.get(); v && image) v->SetTexture(std::shared_ptr<engine::Texture>(image));
      },
      [](const std::string& error) { engine::Log::Warning("Image Download :" + error); });
}

std::shared_ptr<engine::Texture> ProfileImageViewer::picture() const {
  const engine::Renderer* r = imageRenderer.get();
  return r ? r->material.GetTexture(kProperty) : nullptr;
}

}  // namespace social_ui
