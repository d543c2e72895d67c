#pragma once
// The remote content the local backend serves: entities (remote parameters, shop entities,
// prizes), store products, A/B tests, leaderboards and gift codes, read from "catalog.json" in
// its data folder, else from the game's content ("server_catalog"), else the built-in catalog.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace korvask::server {

class EntityCatalog {
 public:
  // A file that exists but cannot be read falls back to the built-in catalog; `error` says why.
  explicit EntityCatalog(const std::filesystem::path& folder, std::string* error = nullptr);

  const nlohmann::json& Entities() const { return entities_; }            // array of entity objects
  const nlohmann::json& StoreProducts() const { return storeProducts_; }  // array of products
  const nlohmann::json& ABTests() const { return abTests_; }              // array of {"Name", "Groups", "Dimension"}
  const nlohmann::json& Leaderboards() const { return leaderboards_; }    // array of board configurations
  const nlohmann::json& RedeemCodes() const { return redeemCodes_; }      // array of gift codes
  // The entity with exactly this group and name; null when none.
  nlohmann::json Find(const std::string& group, const std::string& name) const;

  // Gives a listed entity's property a new text, which must read as the property's type (Int,
  // Float, Bool; any other type takes any text up to 16 KiB). The entity as it is now, or none
  // with the reason in `error`; nothing changes then.
  std::optional<nlohmann::json> SetProperty(const std::string& group, const std::string& name,
                                            const std::string& property, const std::string& data, std::string* error);

  static const char* BuiltIn();

 private:
  void Read(const nlohmann::json& catalog);
  nlohmann::json entities_ = nlohmann::json::array();
  nlohmann::json storeProducts_ = nlohmann::json::array();
  nlohmann::json abTests_ = nlohmann::json::array();
  nlohmann::json leaderboards_ = nlohmann::json::array();
  nlohmann::json redeemCodes_ = nlohmann::json::array();
};

}  // namespace korvask::server
