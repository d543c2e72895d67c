#pragma once
// Owning a car: its record stored as the public object "CAR" under its code name.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace campaign {

bool OwnsCar(const std::string& codeName);
// A fresh record of that model with a random plate, stored; the menu's car list is reloaded
// and the new car made current. False (nothing stored) for an empty name or an owned car.
bool GiveCar(const std::string& codeName);
// Stores that record (its "name" is the code name) unless the car is owned already.
bool GiveCarRecord(const nlohmann::json& record);

}  // namespace campaign
