#include "vehicle/share_resource.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/loop.h"
#include "engine/resources.h"

ShareResource& ShareResource::instance() {
  static ShareResource* shared = [] {
    static ShareResource s;
    s.Load("ai/tuning");
    engine::Runtime::AddResetHook([] { s.Load("ai/tuning"); });
    return &s;
  }();
  return *shared;
}

void ShareResource::SetDefaults() {
  // Linear through zero up to full lock at 40 degrees.
  ai_roadAngleToSteer = engine::AnimationCurve({{-40, -1, 0, 0.025f}, {0, 0, 0.025f, 0.025f}, {40, 1, 0.025f, 0}});
  ai_deltaPowerToMul = engine::AnimationCurve::Linear(-60, 0.8f, 60, 1.2f);
  aiDeltaDistanceToAdditiveGas = engine::AnimationCurve::Linear(-300, 0.85f, 300, 1.3f);
}

bool ShareResource::Load(const std::string& name) {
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
    engine::AnimationCurve read;
    const auto it = j->find(key);
    if (it == j->end() || !read.FromJson(*it) || read.length() == 0) {
      engine::Log::Warning("AI tuning '" + name + "': curve " + key + " is missing or unreadable; the built-in one is used");
      continue;
    }
    *curve = std::move(read);
  }
  return true;
}
