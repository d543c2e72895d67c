#pragma once
// The per-model component beside the car that hands the drive counters to the car's record.
// The garage binds `addToRecord` to the record ("DriveDistance", "DriveTime"); unbound, the
// amounts are kept here.
#include <functional>
#include <string>

#include "engine/object.h"

namespace vehicle {

class CarProperty : public engine::Component {
 public:
  std::function<void(const std::string& key, float amount)> addToRecord;
  float DriveDistance = 0.0f;
  float DriveTime = 0.0f;

  void AddDriveDistance(float metres) {
    DriveDistance += metres;
    if (addToRecord) addToRecord("DriveDistance", metres);
  }
  void AddDriveTime(float seconds) {
    DriveTime += seconds;
    if (addToRecord) addToRecord("DriveTime", seconds);
  }
};

}  // namespace vehicle
