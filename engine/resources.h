#pragma once
// Resources by name from the content folder (the game's built-in data).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Resources {
 public:
  // The content folder: KORVASK_CONTENT when set, else the folder the build was made from.
  static const std::string& root();
  static void SetRoot(std::string path);
  // The text of "<root>/<name>", trying the extensions .json and .txt when the name has none.
  // Names that climb out of the folder are refused.
  static std::optional<std::string> LoadText(const std::string& name);
  static std::optional<std::vector<unsigned char>> LoadBytes(const std::string& name);
  // The parsed JSON of a resource; none (and an error logged) when missing or malformed.
  static std::optional<nlohmann::json> LoadJson(const std::string& name);
  static bool Exists(const std::string& name);
};

}  // namespace engine
