#pragma once
// The garage's component on every car object: the model's identity and star class, and the
// record bound to it. Binding installs the record's upgrade levels into the car; the player's
// own car saves the whole record as its public object "CAR" on every write.
#include <memory>
#include <string>

#include "engine/object.h"
#include "garage/car_data.h"

namespace vehicle {
class Car;
}

namespace garage {

class CarUpgrade;

class CarProperty : public engine::Component {
 public:
  std::string codeName;  // the model's; the record is saved under it
  std::string logo;
  int fromStar = 1, toStar = 1;
  std::shared_ptr<CarData> carData;
  std::string jsonStr;
  vehicle::Car* car = nullptr;
  CarUpgrade* upgrade = nullptr;

  void Awake() override;
  void SetCarData(std::shared_ptr<CarData> cd);
  // Makes this the player's own car: the record saves itself from now on (subscribed once,
  // whichever object it is bound to; the saving outlives this object).
  void SetToMyCar();
  void OnDataChanged();
  const std::shared_ptr<CarData>& GetCarData() const { return carData; }
  float GetDriveTime() const;
  float GetDriveDistance() const;
  void AddDriveTime(float t);
  void AddDriveDistance(float d);

  // Saves the record as the public object "CAR" of that code name, through the menu's car list
  // while the menu scene runs.
  static void Save(const std::string& codeName, CarData& record);
};

}  // namespace garage
