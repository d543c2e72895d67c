#pragma once
// A car given as a reward: published as the player's car record with a random plate, unless the
// player owns a car of that code name already.
#include <string>

#include <nlohmann/json.hpp>

namespace social_ui::detail {

bool OwnsCar(const std::string& codeName);
// `car` is a code name or a whole car record; false (nothing given) for a car owned already or a
// record without a code name.
bool GiveCar(const nlohmann::json& car);

}  // namespace social_ui::detail
