#pragma once
// MenuSoundManager: the one sound manager of the run. Music (menu or a random race track,
// cross-faded) follows the music switch, effects the effects switch; the music is lowered
// while effects are sounding.
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "ui/ui_settings.h"

namespace ui {

class MenuSoundManager : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::AudioSource> menuAudio, gameAudio, fxAudio;
  std::shared_ptr<engine::AudioClip> menuMusic;
  std::vector<std::shared_ptr<engine::AudioClip>> gameMusics, clickSounds, fxSounds, engineStartSounds;
  std::shared_ptr<engine::AudioClip> scrolSound, paintCarSound, buyAndPaintCar, countDownSound, winSound, LoseSound;

  bool playMusic = true;
  bool isMenu = false;
  float MaxMusicVolume = 0.6f;
  float fxTime = 0.0f;

  static MenuSoundManager* p();

  void PlayClick(int index);
  void PlayScrol();
  void PlayFx(int index);
  void PlayEngineStart(int index);
  void PlayPainCar();
  void PlayBuyPainCar();
  void PlayWin();
  void PlayLose();
  void PlayCountDown();
  void PlayMenuMusic();
  void PlayRandomGameMusic();

  // The settings, once taken (at start or by the first music request); read live after that.
  std::optional<UiSettings> setting() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  void TakeSettings();
  bool FxOn() const;
  void PlayCounted(const std::shared_ptr<engine::AudioClip>& clip, float volume = 1.0f);
  bool settingsTaken_ = false;
};

}  // namespace ui
