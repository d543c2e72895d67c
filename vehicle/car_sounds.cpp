#include "vehicle/car_sounds.h"

void CarSounds::TurnOf() {
  working = false;
  for (engine::AudioSource* s : {driftAudioSource, airAudioSource, audioSource})
    if (s) s->set_enabled(false);
}
