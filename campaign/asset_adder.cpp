/*
 * Plays the reward fly-in from coroutines and fixed time steps. The Play calls end in AddAsset,
 * which notes whether the profile strip is showing, plays a sound and starts Sequence; that
 * creates the counter and then the icons one at a time. Once created, icons and counter run alone:
 * each counts its own time and destroys its own object. The current adder is kept in per-run
 * state, and the static calls do nothing while it is null.
 */
#include "campaign/asset_adder.h"

#include <algorithm>
#include <cmath>

#include "core/util_old.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "frontend/header_menu.h"
#include "ui/menu_sound_manager.h"

namespace campaign {

using engine::Vector3;

namespace {
struct AdderState {
  AssetAdder* instance = nullptr;
};
AdderState& State() { return engine::State<AdderState>(); }

constexpr Vector3 kForward{0.0f, 0.0f, 1.0f};

bool ProfileStripShown() {
  frontend::HeaderMenu* header = frontend::HeaderMenu::instance();
  return header && header->profileView && header->profileView->activeSelf();
}
}  // namespace

// Three phases by age: up to 1 s the icon springs out to targetPos0, up to 1.6 s it heads for the
// target while shrinking, and up to 3 s it shrinks to nothing. The same two buffers go to the
// springs of all phases, so the motion carries over from one to the next.
void AddedItemAnimator::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  time += dt;
  auto& t = transform();
  // Read anew each step, so a moving target is followed; without a target the goal is the icon's
  // own position.
  const Vector3 end = targetPosTrans ? targetPosTrans->transform().position() - 5.0f * kForward : t.position();
  using Velmo::Core::Util_old;
  if (time < 1.0f) {
    t.set_localScale(Util_old::SpringPosition(t.localScale(), Vector3(0.75f * rootScale), bufferScale, 8, 25));
    t.set_position(Util_old::SpringPosition(t.position(), targetPos0, bufferPos, 8, 25));
  } else if (time < 1.6f) {
    t.set_localScale(Util_old::SpringPosition(t.localScale(), Vector3(0.2f * rootScale), bufferScale, 10, 5));
    t.set_position(Util_old::SpringPosition(t.position(), end, bufferPos, 10, 5));
  } else if (time < 3.0f) {
    t.set_localScale(Util_old::SpringPosition(t.localScale(), Vector3(0.0f), bufferScale, 10, 50));
    t.set_position(Util_old::SpringPosition(t.position(), end, bufferPos, 10, 50));
  } else {
    engine::Object::Destroy(&gameObject());
  }
}

void AssetAddedCounter::SetCount(int count) {
  counterTarget = count;
  counting = true;
  text = "+ " + std::to_string(static_cast<int>(counterLerp));
}

void AssetAddedCounter::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  time += dt;
  if (counting) {
    // Each step closes a share of the gap: at a 0.02 s step that is a fifth, so a count of 100
    // runs 20, 36, 48 and on. The cap at 1 stops a long step from overshooting, and the snap below
    // 0.5 ends an approach that would otherwise only creep nearer.
    counterLerp += (static_cast<float>(counterTarget) - counterLerp) * std::min(1.0f, dt * 10.0f);
    if (std::fabs(counterLerp - static_cast<float>(counterTarget)) < 0.5f) {
      counterLerp = static_cast<float>(counterTarget);
      counting = false;
    }
    text = "+ " + std::to_string(static_cast<int64_t>(counterLerp));
  }
  if (time > 5.0f) engine::Object::Destroy(&gameObject());
}

void CoinPackAnimate::LateUpdate() {
  const float n = static_cast<float>(renderers.size());
  for (size_t k = 0; k < renderers.size(); ++k) {
    engine::SpriteRenderer* r = renderers[k].get();
    if (!r) continue;
    // With 4 sprites and progress 0.6 the values are 2.4, 1.4, 0.4 and -0.6: two sprites are
    // opaque, the third has alpha 0.4 and the last is off.
    const float reveal = progress * n - static_cast<float>(k);
    r->set_enabled(reveal > 0.0f);
    r->color.a = std::clamp(reveal, 0.0f, 1.0f);
  }
}

AssetAdder* AssetAdder::p() { return State().instance; }

void AssetAdder::Play(AddingAssetType type, int count) {
  if (AssetAdder* adder = p()) adder->AddAsset(type, count);
}

void AssetAdder::Play(AddingAssetType type, int count, float delay) {
  if (AssetAdder* adder = p()) adder->StartRoutine(adder->Later(type, count, delay), "FlyInLater");
}

engine::Routine AssetAdder::Later(AddingAssetType type, int count, float delay) {
  co_await engine::WaitSeconds(delay);
  AddAsset(type, count);
}

void AssetAdder::Play(const std::string& type, int count) {
  if (type == "coin") Play(AddingAssetType::coin, count);
  if (type == "gem") Play(AddingAssetType::gem, count);
  if (type == "xp") Play(AddingAssetType::xp, count);
}

void AssetAdder::Awake() { State().instance = this; }

void AssetAdder::OnDestroy() {
  // An adder that has already been replaced must not clear its successor.
  if (State().instance == this) State().instance = nullptr;
}

void AssetAdder::AddAsset(AddingAssetType type, int count) {
  // Taken before the xp case opens the strip, so that Sequence can put the old state back.
  headerLastActive = ProfileStripShown();
  auto* sound = ui::MenuSoundManager::p();
  engine::Object* end = posCoinGem.get();
  switch (type) {
    case AddingAssetType::xp:
      if (sound) sound->PlayFx(8);
      frontend::HeaderMenu::SetProfileView(true, !headerLastActive, true);
      end = posXp.get();
      break;
    case AddingAssetType::gem:
      if (sound) sound->PlayFx(5);
      break;
    case AddingAssetType::coin:
      if (sound) sound->PlayFx(9);
      break;
  }
  ++effectsStarted_;
  StartRoutine(Sequence(type, count, transform().position(), engine::Ref<engine::Object>(end)), "FlyIn");
}

engine::Routine AssetAdder::Sequence(AddingAssetType type, int count, Vector3 start, engine::Ref<engine::Object> end) {
  const float s = transform().localScale().x;
  engine::Object* counter = engine::Object::Create("AssetAddedCounter");
  if (root) counter->transform().SetParent(&root->transform(), false);
  counter->transform().set_position(transform().position());
  counter->transform().set_localScale(Vector3(1.0f));
  counter->AddComponent<AssetAddedCounter>()->SetCount(count);
  // Indexed by the enum's value, so the order must match AddingAssetType.
  const char* names[] = {"CoinIcon", "GemIcon", "XpIcon"};
  float t = 0.0f;
  for (int i = 0; i < kIcons; ++i) {
    engine::Object* icon = engine::Object::Create(names[static_cast<int>(type)]);
    icon->transform().set_position(start);
    icon->transform().set_localScale(Vector3(0.0f));
    auto* anim = icon->AddComponent<AddedItemAnimator>();
    anim->rootScale = s;
    anim->SetPos0(transform().position() + 2.0f * s * engine::Random::insideUnitSphere() - 6.5f * kForward);
    anim->SetPos1Trans(end.get());
    t += 0.0001f;
    // The waits run 0.0499 s, 0.0498 s and so on down to 0.049 s, about 0.49 s for the ten icons.
    co_await engine::WaitSeconds(0.05f - t);
  }
  co_await engine::WaitSeconds(2.5f);
  frontend::HeaderMenu::SetProfileView(headerLastActive, false, true);
}

}  // namespace campaign
