#pragma once
// A car's nitro bottles (up to three): refills go to the front, firing takes from the back, and
// a press while the burning bottle passes the marked window chains the next one at a higher level.
#include <vector>

namespace vehicle {

class CarNitro {
 public:
  struct Nitro {
    bool burning = false;
    float value = 0.0f;
    float superVal = 0.3f;
    float superLength = 0.2f;

    explicit Nitro(bool full) : value(full ? 1.0f : 0.0f) {}
    void Burn() { burning = true; }
    void Update(float stepLength);
    void Add(float v);
  };

  bool burning = false;
  int burninLevel = 0;
  float superVal = 0.3f;
  float superLength = 0.2f;
  std::vector<Nitro> nitros;

  void SetNitroUpgrade(float val);
  void Update(float stepLength);
  void Burn();
  void AddNitro(float v);
  void Full();
  float GetValue() const;
  // The mean fill of the bottles; 0 for a car without bottles.
  float GetPercent() const;
  // The chain window on the 0..1 gauge; 0 for a car without bottles.
  float GetSuperPos() const;
  float GetSuperLength() const;
  bool IsInSuperArea() const;
  bool IsBurning() const { return burning; }
  int GetNitroCount() const { return static_cast<int>(nitros.size()); }
};

}  // namespace vehicle
