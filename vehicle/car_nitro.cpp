/*
 * Keeps a row of nitro bottles, each holding 0 to 1, and burns them down over time. Update drains
 * the burning ones and then places the chain window, which Burn compares with the total charge to
 * raise or reset the level. Update must therefore run before Burn in a step, or the press is
 * judged against an old window.
 */
#include "vehicle/car_nitro.h"

#include <cmath>
#include <limits>

namespace vehicle {

void CarNitro::Nitro::Update(float stepLength) {
  if (!burning) return;
  // A full bottle lasts 2.5 s.
  value -= 0.4f * stepLength;
  if (value < 0.0f) {
    burning = false;
    value = 0.0f;
  }
}

void CarNitro::Nitro::Add(float v) {
  value += v;
  if (value >= 1.0f) {
    value = 1.0f;
    // A refill that tops up a burning bottle also puts it out, and the excess is dropped.
    burning = false;
  }
}

void CarNitro::SetNitroUpgrade(float val) {
  nitros.clear();
  if (val == 0.0f || !std::isfinite(val)) return;
  const int n = static_cast<int>(std::trunc(std::fmax(-1e6f, std::fmin(val, 1e6f))));
  // Every 6 points fill one bottle, and a remainder above 2 fills the last: 16 gives three full
  // ones, 7 gives one full and one empty. The cap of 2 here limits the row to three.
  const int full = n < 18 ? n / 6 : 2;
  for (int i = 0; i < full; ++i) nitros.emplace_back(true);
  nitros.emplace_back(n % 6 > 2);
}

void CarNitro::Update(float stepLength) {
  burning = false;
  for (auto& b : nitros) {
    b.Update(stepLength);
    if (b.burning) burning = true;
  }
  // The window is measured on the total charge: one full bottle before a burning one puts it at
  // 1.3, from 1.2 to 1.4.
  superVal = 0.0f;
  superLength = 0.0f;
  for (const auto& b : nitros) {
    if (b.burning) {
      superVal += b.superVal;
      superLength = b.superLength;
      break;
    }
    superVal += b.value;
  }
}

void CarNitro::Burn() {
  for (auto it = nitros.rbegin(); it != nitros.rend(); ++it) {
    if (it->burning || !(it->value > 0.0f)) continue;
    // A window below 1 belongs to the first bottle, which has none before it to chain, so the
    // level restarts at 0.
    if (superVal < 1.0f || !(std::fabs(GetValue() - superVal) < superLength * 0.5f))
      burninLevel = 0;
    else
      burninLevel += 1;
    it->Burn();
    burning = true;
    return;
  }
}

void CarNitro::AddNitro(float v) {
  for (auto& b : nitros)
    if (b.value < 1.0f) {
      b.Add(v);
      return;
    }
}

void CarNitro::Full() {
  for (auto& b : nitros) b.value = 1.0f;
}

float CarNitro::GetValue() const {
  float sum = 0.0f;
  for (const auto& b : nitros) sum += b.value;
  return sum;
}

float CarNitro::GetPercent() const {
  return nitros.empty() ? 0.0f : GetValue() / static_cast<float>(nitros.size());
}

float CarNitro::GetSuperPos() const {
  return nitros.empty() ? 0.0f : superVal / static_cast<float>(nitros.size());
}

float CarNitro::GetSuperLength() const {
  if (superVal < 1.0f || nitros.empty()) return 0.0f;
  return superLength / static_cast<float>(nitros.size());
}

bool CarNitro::IsInSuperArea() const {
  return superVal >= 1.0f && std::fabs(GetValue() - superVal) < superLength * 0.5f;
}

}  // namespace vehicle
