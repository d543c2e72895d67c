/*
 * Plays one-shot effects and fades between two music sources, one for the menu and one for the
 * race. The play methods only choose the track and start it; Update moves both volumes every frame
 * from isMenu, playMusic, the music setting and fxTime, the remaining seconds of counted effects.
 * Until the settings have been taken, Update leaves the volumes alone. A single instance survives
 * scene loads, and p() returns it.
 */
#include "ui/menu_sound_manager.h"

#include "engine/loop.h"
#include "engine/random.h"
#include "engine/time.h"
#include "ui/detail/scene_static.h"

namespace ui {

namespace {
engine::Ref<MenuSoundManager>& Instance() { return detail::StaticRef<MenuSoundManager>(); }

// A negative index picks at random, and an index past the end gives null, as an empty list does:
// with three clips, 2 is the last valid index and 3 plays nothing. Callers must accept null.
std::shared_ptr<engine::AudioClip> Pick(const std::vector<std::shared_ptr<engine::AudioClip>>& list, int index) {
  if (list.empty()) return nullptr;
  if (index < 0) return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  if (index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)];
}
}  // namespace

MenuSoundManager* MenuSoundManager::p() { return Instance().get(); }

void MenuSoundManager::Awake() {
  if (MenuSoundManager* other = p(); other && other != this) {
    engine::Object::Destroy(&gameObject());
    return;
  }
  engine::Object::DontDestroyOnLoad(&gameObject());
  Instance() = this;
}

// A duplicate destroyed by Awake also ends up here, so the registration is cleared only by the
// instance that holds it.
void MenuSoundManager::OnDestroy() {
  if (p() == this) Instance() = nullptr;
}

void MenuSoundManager::Start() { TakeSettings(); }

// Latches once the source has settings to give. Later calls change nothing, and setting() then
// reads the source afresh, so a switch flipped by the player takes effect at once.
void MenuSoundManager::TakeSettings() {
  if (!settingsTaken_ && UiSettingsSource::Get()) settingsTaken_ = true;
}

std::optional<UiSettings> MenuSoundManager::setting() const {
  return settingsTaken_ ? UiSettingsSource::Get() : std::nullopt;
}

// Effects other than the click stay silent while the settings are unknown.
bool MenuSoundManager::FxOn() const {
  const auto s = setting();
  return s && s->fxSoundStatus;
}

// Adds the clip's length to fxTime, which keeps the music lowered. Lengths add up even when clips
// overlap: a 2 s and a 3 s clip started together count as 5 s.
void MenuSoundManager::PlayCounted(const std::shared_ptr<engine::AudioClip>& clip, float volume) {
  if (!clip || !FxOn()) return;
  if (auto* fx = fxAudio.get()) fx->PlayOneShot(clip, volume);
  fxTime += clip->length();
}

// Unlike the other effects, a click is heard while the settings are still unknown, and it does not
// count towards lowering the music.
void MenuSoundManager::PlayClick(int index) {
  const auto s = setting();
  if (s && !s->fxSoundStatus) return;
  if (auto clip = Pick(clickSounds, index))
    if (auto* fx = fxAudio.get()) fx->PlayOneShot(clip);
}

void MenuSoundManager::PlayScrol() { PlayCounted(scrolSound, 0.5f); }
void MenuSoundManager::PlayFx(int index) { PlayCounted(Pick(fxSounds, index)); }
void MenuSoundManager::PlayEngineStart(int index) { PlayCounted(Pick(engineStartSounds, index)); }
void MenuSoundManager::PlayPainCar() { PlayCounted(paintCarSound); }
void MenuSoundManager::PlayBuyPainCar() { PlayCounted(buyAndPaintCar); }
void MenuSoundManager::PlayWin() { PlayCounted(winSound); }
void MenuSoundManager::PlayLose() { PlayCounted(LoseSound); }

void MenuSoundManager::PlayCountDown() {
  if (countDownSound && FxOn())
    if (auto* fx = fxAudio.get()) fx->PlayOneShot(countDownSound);
}

// Returns when the menu track is already chosen, so going from one menu page to another does not
// restart the music.
void MenuSoundManager::PlayMenuMusic() {
  if (isMenu) return;
  TakeSettings();
  playMusic = isMenu = true;
  if (auto* m = menuAudio.get()) {
    m->set_enabled(true);
    m->Stop();
    m->Play();
  }
}

void MenuSoundManager::PlayRandomGameMusic() {
  TakeSettings();
  playMusic = true;
  isMenu = false;
  if (auto* g = gameAudio.get()) {
    g->clip = Pick(gameMusics, -1);
    g->set_enabled(true);
    g->Stop();
    g->Play();
  }
}

void MenuSoundManager::Update() {
  const auto s = setting();
  if (!s) return;
  const float dt = engine::Time::deltaTime();
  fxTime = std::max(fxTime - dt, 0.0f);
  engine::AudioSource* current = isMenu ? menuAudio.get() : gameAudio.get();
  engine::AudioSource* other = isMenu ? gameAudio.get() : menuAudio.get();
  float target = 0.0f;
  // With the default maximum of 0.6, the music aims for 0.36 during effects. It starts to rise
  // again when less than 0.3 s of counted effect time is left.
  if (s->musicStatus && playMusic) target = MaxMusicVolume * (fxTime >= 0.3f ? 0.6f : 1.0f);
  // The share of the gap closed in this frame, capped at 1 so that a long frame cannot overshoot.
  // At dt = 0.05 it is 0.2, which takes a volume of 0.6 aiming for 0.36 to 0.552.
  const float k = std::min(dt * 4.0f, 1.0f);
  if (current) current->volume += (target - current->volume) * k;
  if (other && other != current) other->volume += (0.0f - other->volume) * k;
}

const engine::MethodTable& MenuSoundManager::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("PlayClick", &MenuSoundManager::PlayClick)
                                               .Add("PlayFx", &MenuSoundManager::PlayFx)
                                               .Add("PlayMenuMusic", &MenuSoundManager::PlayMenuMusic)
                                               .Add("PlayRandomGameMusic", &MenuSoundManager::PlayRandomGameMusic);
  return table;
}

}  // namespace ui
