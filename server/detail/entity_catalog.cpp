/*
 * Holds the remote content as five JSON arrays and lets one property's text be replaced at run
 * time. The constructor tries the data folder's file, then the game's shipped content, then a
 * literal compiled in here, and stops at the first that Read accepts. Read checks only the outer
 * shape: an object whose lists are arrays of objects. SetProperty edits the array in memory and
 * writes nothing back, so a new load starts from the source's text again.
 */
#include "server/detail/entity_catalog.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/force_fix_util.h"
#include "engine/resources.h"
#include "engine/json_reader.h"

namespace korvask::server {

// Must stay valid JSON in the shape Read wants: the constructor parses it last, outside any try
// block, so a mistake here would throw out of the constructor. A property's data is text whatever
// its type, so a number is written "10" and an LString holds JSON with escaped quotes.
// Leaderboards and RedeemCodes are absent, which Read turns into empty arrays.
const char* EntityCatalog::BuiltIn() {
  return R"json({
  "Entities": [
    {"name": "Params", "group": "Global", "properties": [
      {"name": "FuelMax", "type": "Int", "data": "10"},
      {"name": "FuelRefillMinutes", "type": "Int", "data": "12"},
      {"name": "RaceCoinMax", "type": "Int", "data": "7000"},
      {"name": "OnlineEnabled", "type": "Bool", "data": "True"},
      {"name": "XpCurve", "type": "Curve", "data": "1,0,2,100,10,5000,30,60000,"},
      {"name": "Welcome", "type": "LString", "data": "{\"Fa\":\"خوش آمدی\",\"En\":\"Welcome\"}"}
    ]},
    {"name": "System", "group": "Global", "properties": [
      {"name": "MinVersion", "type": "Float", "data": "1.0"},
      {"name": "MatchTimeout", "type": "Int", "data": "20"}
    ]},
    {"name": "Support", "group": "Global", "properties": [
      {"name": "Mail", "type": "String", "data": "support@korvask.example"}
    ]},
    {"name": "OldConfig", "group": "GameSetup", "properties": [
      {"name": "Enabled", "type": "Bool", "data": "False"}
    ]},
    {"name": "CoinPack1", "group": "Shop", "properties": [
      {"name": "Coin", "type": "Int", "data": "5000"},
      {"name": "Title", "type": "LString", "data": "{\"Fa\":\"بسته سکه\",\"En\":\"Coin pack\"}"}
    ]},
    {"name": "Duel1", "group": "Gamble", "properties": [
      {"name": "id", "type": "Int", "data": "1"}, {"name": "coins", "type": "Int", "data": "250"},
      {"name": "level", "type": "Int", "data": "1"}
    ]},
    {"name": "Duel2", "group": "Gamble", "properties": [
      {"name": "id", "type": "Int", "data": "2"}, {"name": "coins", "type": "Int", "data": "1000"},
      {"name": "level", "type": "Int", "data": "3"}
    ]},
    {"name": "GemPack1", "group": "Shop", "properties": [
      {"name": "Gem", "type": "Int", "data": "50"}
    ]}
  ],
  "StoreProducts": [
    {"ProductId": "coin_pack_1", "IRR_Price": 250000, "Dullers_Price": 0.99,
     "KeyEntitys": [{"Key": "Reward", "EntityGroup": "Shop", "EntityName": "CoinPack1"}]},
    {"ProductId": "gem_pack_1", "IRR_Price": 490000, "Dullers_Price": 1.99,
     "KeyEntitys": [{"Key": "Reward", "EntityGroup": "Shop", "EntityName": "GemPack1"}]}
  ],
  "ABTests": [
    {"Name": "StartCoins", "Groups": ["A", "B"], "Dimension": "economy"}
  ]
})json";
}

EntityCatalog::EntityCatalog(const std::filesystem::path& folder, std::string* error) {
  const auto path = folder / "catalog.json";
  std::ifstream in(path, std::ios::binary);
  if (in) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto catalog = engine::ReadJson(text);
    try {
      Read(catalog);
      return;
    } catch (const std::exception& e) {
      // This message stays even when the shipped catalog then loads, and is overwritten if that
      // one fails too. A file that cannot be opened leaves no message of its own.
      if (error) *error = "catalog.json cannot be used (" + std::string(e.what()) + "); serving the built-in catalog";
    }
  }
  // The game's own catalog from its content, when it ships one and it reads.
  if (const auto shipped = engine::Resources::LoadJson("server_catalog")) {
    try {
      Read(*shipped);
      return;
    } catch (const std::exception& e) {
      if (error)
        *error = "the shipped catalog cannot be used (" + std::string(e.what()) + "); serving the built-in one";
    }
  }
  Read(nlohmann::json::parse(BuiltIn()));
}

void EntityCatalog::Read(const nlohmann::json& catalog) {
  if (!catalog.is_object()) throw std::invalid_argument("not a JSON object");
  auto list = [&](const char* key) {
    const auto it = catalog.find(key);
    if (it == catalog.end()) return nlohmann::json::array();
    if (!it->is_array()) throw std::invalid_argument(std::string(key) + " is not an array");
    for (const auto& e : *it)
      if (!e.is_object()) throw std::invalid_argument(std::string(key) + " holds a non-object");
    return *it;
  };
  // Each list is assigned as soon as it passes, so a catalog that fails at StoreProducts has
  // already replaced the entities. The constructor's next Read assigns all five again, absent ones
  // as empty arrays, so nothing of the failed source is left.
  entities_ = list("Entities");
  storeProducts_ = list("StoreProducts");
  abTests_ = list("ABTests");
  leaderboards_ = list("Leaderboards");
  redeemCodes_ = list("RedeemCodes");
}

nlohmann::json EntityCatalog::Find(const std::string& group, const std::string& name) const {
  // The first match wins when two entities share group and name. It is returned as a copy, so
  // changing the result does not touch the catalog.
  for (const auto& e : entities_)
    if (e.value("group", "") == group && e.value("name", "") == name) return e;
  return nullptr;
}

namespace {

bool ReadsAs(const std::string& type, const std::string& data) {
  if (type == "Int") {
    int32_t v = 0;
    // from_chars takes no leading space or plus sign and reports overflow, and the end check
    // refuses leftovers: "-5" passes, while "12x", "" and "2147483648" do not.
    const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), v);
    return ec == std::errc() && end == data.data() + data.size();
  }
  if (type == "Float") {
    const auto v = Velmo::Core::ForceFixUtil::TryDoubleParse(data);
    return v && std::isfinite(*v);
  }
  if (type == "Bool") return data == "True" || data == "False";
  return true;
}

}  // namespace

// Only the first entity with this group and name is considered; if it lacks the property, a later
// duplicate is not tried. Refusals write through error, which must not be null here, unlike in the
// constructor.
std::optional<nlohmann::json> EntityCatalog::SetProperty(const std::string& group, const std::string& name,
                                                         const std::string& property, const std::string& data,
                                                         std::string* error) {
  constexpr size_t kMaxData = 16 * 1024;
  for (auto& e : entities_) {
    if (e.value("group", "") != group || e.value("name", "") != name) continue;
    auto properties = e.find("properties");
    if (properties == e.end() || !properties->is_array()) break;
    for (auto& p : *properties) {
      if (!p.is_object() || p.value("name", "") != property) continue;
      const std::string type = p.value("type", "");
      // The size in bytes is tested before the type, so an overlong value is neither parsed nor
      // quoted back in the error.
      if (data.size() > kMaxData) {
        *error = "the value is longer than 16384 bytes";
        return std::nullopt;
      }
      if (!ReadsAs(type, data)) {
        *error = "\"" + data + "\" is not a value of the property's type " + type;
        return std::nullopt;
      }
      p["data"] = data;
      return e;
    }
    *error = "the entity " + group + ">" + name + " has no property " + property;
    return std::nullopt;
  }
  *error = "there is no entity " + group + ">" + name;
  return std::nullopt;
}

}  // namespace korvask::server
