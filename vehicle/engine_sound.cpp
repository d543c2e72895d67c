/*
 * Switches a car's engine noise on and off: Awake leaves the audio source and the component
 * disabled, and CanWork later enables both or silences the mixer's engine volume.
 */
#include "vehicle/engine_sound.h"

#include "vehicle/car.h"

void EngineSound::Awake() {
  audioSource = GetComponent<engine::AudioSource>();
  settings = RaceServices::GetSettings().value_or(CarSoundSettings{});
  car = GetComponent<Car>();
  if (audioSource) audioSource->set_enabled(false);
  set_enabled(false);
}

void EngineSound::CanWork(bool on) {
  if (on == state) return;
  state = on;
  StopRoutine("AudioSim");
  if (on && settings.carSoundStatus) {
    if (audioSource) {
      audioSource->set_enabled(true);
      audioSource->mute = false;
    }
  } else {
    if (audioSource) {
      audioSource->set_enabled(false);
      audioSource->mute = true;
    }
    if (mainMixer) mainMixer->SetFloat("EngineVolume", 0.0f);
  }
  // Follows the request alone, so with carSoundStatus off the component runs while its source
  // stays disabled.
  set_enabled(state);
}
