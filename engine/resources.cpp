/*
 * Finds resource files under one root folder shared by the process and reads them whole. The
 * loaders build on each other: JSON from text, text from bytes, bytes from a resolved path.
 * Failure comes back as an empty optional, and only the JSON loader logs it.
 */
#include "engine/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/log.h"
#include "engine/json_reader.h"

#ifndef KORVASK_CONTENT_DIR
#define KORVASK_CONTENT_DIR "content"
#endif

namespace engine {
namespace {

std::string& Root() {
  // The environment is read once, on first use, and an empty variable counts as unset. SetRoot
  // then overwrites this same string.
  static std::string root = [] {
    if (const char* env = std::getenv("KORVASK_CONTENT"); env && *env) return std::string(env);
    return std::string(KORVASK_CONTENT_DIR);
  }();
  return root;
}

std::optional<std::filesystem::path> Resolve(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path rel(name);
  if (name.empty() || rel.is_absolute()) return std::nullopt;
  // Any ".." part is refused, even in "a/../b", which would stay inside the folder.
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  const fs::path base = fs::path(Root()) / rel;
  std::error_code ec;
  if (fs::is_regular_file(base, ec)) return base;
  // "maps/one" is tried as it stands, then as "maps/one.json", then "maps/one.txt"; "one.v2"
  // already has an extension and gets no second try.
  if (!rel.has_extension())
    for (const char* ext : {".json", ".txt"}) {
      fs::path p = base;
      p += ext;
      if (fs::is_regular_file(p, ec)) return p;
    }
  return std::nullopt;
}

}  // namespace

const std::string& Resources::root() { return Root(); }
void Resources::SetRoot(std::string path) { Root() = std::move(path); }

bool Resources::Exists(const std::string& name) { return Resolve(name).has_value(); }

std::optional<std::vector<unsigned char>> Resources::LoadBytes(const std::string& name) {
  const auto path = Resolve(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty vector, which is distinct from no result.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
  auto bytes = LoadBytes(name);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& name) {
  const auto text = LoadText(name);
  if (!text) {
    Log::Error("Resource '" + name + "' not found");
    return std::nullopt;
  }
  auto j = engine::ReadJson(*text);
  if (j.is_discarded()) {
    Log::Error("Resource '" + name + "' is not valid JSON");
    return std::nullopt;
  }
  return j;
}

}  // namespace engine
