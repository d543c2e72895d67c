/*
 * Finds sprites by folder from two sources: those registered in code and those listed in a JSON
 * content file. Both live in one Library held by the runtime state. LoadAll joins the two lists
 * and Load searches the joined list by name, while SpriteRenderer only needs a sprite's size to
 * work out its bounds.
 */
#include "engine/sprite.h"

#include <map>

#include "engine/runtime.h"
#include "engine/resources.h"

namespace engine {
namespace {

struct Library {
  std::map<std::string, std::vector<std::shared_ptr<const Sprite>>> registered;
  std::map<std::string, std::vector<std::shared_ptr<const Sprite>>> fromContent;
};

Library& L() { return State<Library>(); }

// Reads a folder's content file on the first request and answers from the cache afterwards. The
// returned reference points into the map, whose entries stay in place when other folders are
// added.
const std::vector<std::shared_ptr<const Sprite>>& ContentSprites(const std::string& folder) {
  auto& cache = L().fromContent;
  if (auto it = cache.find(folder); it != cache.end()) return it->second;
  // The entry is made before the file is looked at, so a missing or malformed file is remembered
  // as an empty list and not tried again.
  auto& list = cache[folder];
  if (!Resources::Exists(folder + ".json")) return list;
  const auto json = Resources::LoadJson(folder + ".json");
  if (!json || !json->is_object() || !json->contains("sprites") || !(*json)["sprites"].is_array()) return list;
  for (const auto& j : (*json)["sprites"]) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) continue;
    Sprite s;
    s.name = j["name"].get<std::string>();
    s.width = j.value("width", 100);
    s.height = j.value("height", 100);
    s.pixelsPerUnit = j.value("pixelsPerUnit", 100.0f);
    // Sprite::size() divides by this value, so zero and negative values fall back to 100.
    if (s.pixelsPerUnit <= 0.0f) s.pixelsPerUnit = 100.0f;
    list.push_back(std::make_shared<const Sprite>(std::move(s)));
  }
  return list;
}

}  // namespace

Bounds SpriteRenderer::bounds() const {
  // Simple mode takes the sprite's own size, or zero without a sprite. The other modes use the
  // size field even when no sprite is set.
  Vector2 drawn = drawMode == DrawMode::Simple ? (sprite ? sprite->size() : Vector2(0.0f)) : size;
  return WorldBoundsOfLocalRect(transform(), Vector3(0.0f), drawn);
}

void Sprites::Register(const std::string& folder, Sprite sprite) {
  L().registered[folder].push_back(std::make_shared<const Sprite>(std::move(sprite)));
}

// Names found in both sources are not merged. Since registered sprites come first, Load returns
// the registered one.
std::vector<std::shared_ptr<const Sprite>> Sprites::LoadAll(const std::string& folder) {
  std::vector<std::shared_ptr<const Sprite>> out;
  if (auto it = L().registered.find(folder); it != L().registered.end()) out = it->second;
  const auto& content = ContentSprites(folder);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

std::shared_ptr<const Sprite> Sprites::Load(const std::string& path) {
  // The last slash splits the path: "cars/red/front" means sprite "front" in folder "cars/red".
  // Without a slash the folder name is empty.
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const auto& s : LoadAll(folder))
    if (s->name == name) return s;
  return nullptr;
}

}  // namespace engine
