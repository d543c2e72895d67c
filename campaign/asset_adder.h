#pragma once
// The reward fly-in: ten currency icons pop out around the anchor and fly to the header while
// a "+ N" counter counts up. It changes no balance: the caller pays through the facade.
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/sprite.h"

namespace campaign {

class AddedItemAnimator : public engine::Component {
 public:
  float time = 0.0f;
  engine::Vector3 targetPos0{};
  engine::Ref<engine::Object> targetPosTrans;
  float rootScale = 1.0f;
  engine::Vector3 bufferScale{}, bufferPos{};

  void SetPos0(const engine::Vector3& p) { targetPos0 = p; }
  void SetPos1Trans(engine::Object* target) { targetPosTrans = target; }
  void FixedUpdate() override;
};

class AssetAddedCounter : public engine::Component {
 public:
  std::string text;  // what the shadowed text shows
  int counterTarget = 0;
  float counterLerp = 0.0f;
  bool counting = false;
  float time = 0.0f;

  void SetCount(int count);
  void FixedUpdate() override;
};

// Reveals a pack icon's sprites one after another as `progress` (driven by the icon's
// animation) runs from 0 to 1.
class CoinPackAnimate : public engine::Component {
 public:
  float progress = 0.0f;
  std::vector<engine::Ref<engine::SpriteRenderer>> renderers;  // in reveal order
  void LateUpdate() override;
};

class AssetAdder : public engine::Component {
 public:
  enum class AddingAssetType { coin = 0, gem = 1, xp = 2 };
  static constexpr int kIcons = 10;

  // Scene data: where icons and counters start, and where they end (none: they stay put).
  engine::Ref<engine::Object> root, posCoinGem, posXp;
  bool headerLastActive = false;

  static AssetAdder* p();
  // The scene's fly-in, when it has one; nothing otherwise.
  static void Play(AddingAssetType type, int count);
  // The same after `delay` seconds of game time, when the scene still has its fly-in then.
  static void Play(AddingAssetType type, int count, float delay);
  // "coin", "gem" or "xp"; other names play nothing.
  static void Play(const std::string& type, int count);

  void AddAsset(AddingAssetType type, int count);
  // Effects started in this run, for the screens that wait on them.
  int effectsStarted() const { return effectsStarted_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine Later(AddingAssetType type, int count, float delay);
  engine::Routine Sequence(AddingAssetType type, int count, engine::Vector3 start, engine::Ref<engine::Object> end);
  int effectsStarted_ = 0;
};

}  // namespace campaign
