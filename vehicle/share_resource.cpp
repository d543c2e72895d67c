/*
 * Loads the run's shared tuning from two content records and falls back to built-in values
 * wherever a record fails. The first call to instance builds the per-run state, whose constructor
 * reads the AI curves and then the store record. Each entry is checked by itself, so one bad value
 * does not discard the good ones beside it.
 */
#include "vehicle/share_resource.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"

namespace vehicle {

namespace {

// The run's shared tuning, read from the content when the run first asks for it.
struct SharedTuning {
  ShareResource resource;
  SharedTuning() {
    resource.Load("ai/tuning");
    resource.LoadStore("ShareResource");
  }
};

}  // namespace

ShareResource& ShareResource::instance() { return engine::State<SharedTuning>().resource; }

void ShareResource::SetDefaults() {
  // Linear through zero up to full lock at 40 degrees.
  ai_roadAngleToSteer = engine::AnimationCurve({{-40, -1, 0, 0.025f}, {0, 0, 0.025f, 0.025f}, {40, 1, 0.025f, 0}});
  // Equal power gives a factor of 1.0, the midpoint between 0.8 and 1.2.
  ai_deltaPowerToMul = engine::AnimationCurve::Linear(-60, 0.8f, 60, 1.2f);
  // At distance 0 the factor is 1.075, halfway between 0.85 and 1.3, so the neutral point is not
  // exactly 1.
  aiDeltaDistanceToAdditiveGas = engine::AnimationCurve::Linear(-300, 0.85f, 300, 1.3f);
}

// True means only that the record was an object: entries rejected below keep the value they had,
// and an absent key is passed over without a warning.
bool ShareResource::LoadStore(const std::string& name) {
  const auto j = engine::Resources::LoadJson(name);
  if (!j || !j->is_object()) {
    engine::Log::Warning("Shared resource '" + name + "' is missing or unreadable; the defaults are used");
    return false;
  }
  const auto market = j->find("marketType");
  if (market != j->end()) {
    // The range is checked in 64 bits before narrowing, so a huge number cannot wrap round into a
    // valid enum value.
    if (market->is_number_integer() && market->get<int64_t>() >= 0 && market->get<int64_t>() <= 2)
      marketType = static_cast<MarketType>(market->get<int32_t>());
    else
      engine::Log::Warning("Shared resource '" + name + "': marketType " + market->dump() + " is not 0, 1 or 2");
  }
  constexpr size_t kMaxTitle = 256;
  const std::pair<const char*, std::string*> titles[] = {{"shareTitleCafe", &shareTitleCafe},
                                                         {"shareTitleMyket", &shareTitleMyket}};
  for (const auto& [key, out] : titles) {
    const auto it = j->find(key);
    // The limit counts bytes, not characters, so a title in a multi-byte script reaches it sooner.
    if (it != j->end() && it->is_string() && it->get_ref<const std::string&>().size() <= kMaxTitle)
      *out = *it;
    else if (it != j->end())
      engine::Log::Warning("Shared resource '" + name + "': " + key + " is not a short text");
  }
  if (const auto it = j->find("inputExpo"); it != j->end()) {
    engine::AnimationCurve read;
    if (read.FromJson(*it) && read.length() > 0)
      inputExpo = std::move(read);
    else
      engine::Log::Warning("Shared resource '" + name + "': curve inputExpo is unreadable");
  }
  return true;
}

bool ShareResource::Load(const std::string& name) {
  // Defaults go in first, so every early return and every skipped curve leaves a usable value
  // behind.
  SetDefaults();
  const auto j = engine::Resources::LoadJson(name);
  if (!j || !j->is_object()) {
    engine::Log::Error("AI tuning '" + name + "' is missing or unreadable; the built-in curves are used");
    return false;
  }
  const std::pair<const char*, engine::AnimationCurve*> curves[] = {
      {"ai_roadAngleToSteer", &ai_roadAngleToSteer},
      {"ai_deltaPowerToMul", &ai_deltaPowerToMul},
      {"aiDeltaDistanceToAdditiveGas", &aiDeltaDistanceToAdditiveGas}};
  for (const auto& [key, curve] : curves) {
    // Parsing goes into a temporary, so a curve that fails halfway cannot damage the default. A
    // curve with no keys counts as unreadable.
    engine::AnimationCurve read;
    const auto it = j->find(key);
    if (it == j->end() || !read.FromJson(*it) || read.length() == 0) {
      engine::Log::Warning("AI tuning '" + name + "': curve " + key +
                           " is missing or unreadable; the built-in one is used");
      continue;
    }
    *curve = std::move(read);
  }
  return true;
}

}  // namespace vehicle
