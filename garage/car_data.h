#pragma once
// The record of one owned car: its code name and one flat JSON object of installed upgrade
// levels, looks, plate and counters. A dotted key such as "wheels.selectedWheel" is one literal
// key. Every typed write raises onDataChanged; the player's own car saves the whole record as
// its public object "CAR" from there.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/event.h"

namespace garage {

class CarData {
 public:
  static constexpr const char* kTag = "CAR";
  // Records kept from the account, and keys in one record: a bound on hostile documents.
  static constexpr size_t kMaxRecords = 512;
  static constexpr size_t kMaxKeys = 256;

  engine::Event<> onDataChanged;
  bool onDataChangedSetted = false;

  CarData();  // an empty object and no code name; the caller sets one
  // Keeps the object; the code name is its "name". A record without "name" logs "ErrorJson : ".
  explicit CarData(nlohmann::json object);
  // Parses the text; unreadable text, or text over the JSON reader's size or depth limits,
  // leaves the record without an object (every read defaults).
  static std::shared_ptr<CarData> FromText(const std::string& text);

  // The stored code name with every "_" read as a blank (kept in that form).
  const std::string& CodeName();
  void SetCodeName(std::string name) { codeName_ = std::move(name); }

  int32_t GetInteger(const std::string& key, int32_t alter) const;
  float GetFloat(const std::string& key, float alter) const;
  std::string GetString(const std::string& key, const std::string& alter) const;
  void SetInteger(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  // The record's own object with "name" = CodeName() written in (no change event).
  nlohmann::json& GetJson();
  bool HasJson() const { return json_.has_value(); }

  // The player's records from the public objects "CAR"; a record that is not an object, or
  // beyond the bounds, is skipped with a logged error.
  static std::vector<std::shared_ptr<CarData>> LoadPlayerCars();
  // One stored record by code name; none when the player does not own it.
  static std::shared_ptr<CarData> LoadPlayerCar(const std::string& codeName);
  // A new record of that model with a random look (paint, sticker, parts, wheels, plate) and no
  // upgrade levels; the car object built for it is gone again on return.
  static std::shared_ptr<CarData> GetRandomCarDataOf(const std::string& codeName);

 private:
  const nlohmann::json* Find(const std::string& key) const;
  void Write(const std::string& key, nlohmann::json value);

  std::string codeName_;
  std::optional<nlohmann::json> json_;
};

}  // namespace garage
