// Engine sound and car sounds of the local player's car.
#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/car_sounds.h"
#include "vehicle/detail/engine_sound.h"
#include "vehicle/sphere_collider.h"

using namespace engine;
using namespace vehicle;

namespace {

// Drives the engine and effect sounds of a car and compares mixer values, the play head, volumes
// and logged clips with what the throttle, speed and car events should give. SetUp builds one car
// and keeps pointers to its two sound components, which the tests call directly or reach through
// the car's events. Tests of formulas stop the engine's routine and write its fields by hand,
// while the others let the loop run. Settings come from a hook that reads the fixture's own copy,
// so a test that needs different ones changes that copy before it makes a car.
class CarAudioTest : public vehicle_test::CarWorld {
 protected:
  void SetUp() override {
    CarWorld::SetUp();
    // Set before MakeCar so the settings are there while the car is built. The lambda reads the
    // member at each call, so a later change to it reaches cars made afterwards.
    RaceServices::hooks().getSettings = [this] { return std::optional<CarSoundSettings>(sound); };
    car = MakeCar(CarFactory::Load("pejvak").Item);
    engineSound = car->GetComponent<EngineSound>();
    sounds = car->GetComponent<CarSounds>();
    Step();
  }
  float Mixer(const char* name) {
    // If GetFloat writes nothing, NAN stays and fails any EXPECT_NEAR, so a wrong parameter name
    // can't pass as 0.
    float v = NAN;
    engineSound->mainMixer->GetFloat(name, v);
    return v;
  }
  // Counts over the whole log, which keeps clips that have ended or been cut, so expected numbers
  // are totals since the car was made.
  int Shots(const std::string& clip) {
    int n = 0;
    for (const auto& s : sounds->audioSource->oneShotLog()) n += s.clip == clip;
    return n;
  }
  CarSoundSettings sound{true, true};
  Car* car = nullptr;
  EngineSound* engineSound = nullptr;
  CarSounds* sounds = nullptr;
};

TEST_F(CarAudioTest, MixerAndPitchFollowTheThrottleValue) {
  engineSound->CanWork(true);
  // With the routine stopped, the values written by hand below are the ones Update and LateUpdate
  // work from.
  engineSound->StopRoutine("AudioSim");
  struct Case {
    float spring, a, rpm, pos;
    bool nitro;
  } cases[] = {
      {0, 0, 0, 0.3f, false}, {0.5f, 0.3f, 0.5f, 0.9f, false}, {1, 1.2f, 1, 1.2f, true}, {-1, -2, 0.2f, 0.1f, false}};
  for (const auto& c : cases) {
    engineSound->rmpSpring_EnigneCenterFreq = c.spring;
    engineSound->accereation = c.a;
    engineSound->rpm = c.rpm;
    car->carNitro.burning = c.nitro;
    engineSound->Update();
    const float a = c.a;
    // InverseLerp clamps: spring + a = 0.8 gives 1.2 / 1.4 and about 1357, while sums of 2.2 and
    // -3 stop at 1500 and 500.
    EXPECT_NEAR(Mixer(EngineSound::kCenterFreq), 500 + 1000 * Mathf::InverseLerp(-0.4f, 1, c.spring + a), 1e-3f);
    // The nitro bonus comes on top of the clamped range: a = 1.2 gives about 4.093 + 0.4 = 4.493,
    // above the 4.35 end.
    EXPECT_NEAR(Mixer(EngineSound::kFrequencyGain),
                Mathf::Lerp(0.5f, 4.35f, Mathf::InverseLerp(-0.2f, 1.3f, a)) + (c.nitro ? 0.4f : 0.0f), 1e-4f);
    EXPECT_NEAR(Mixer(EngineSound::kOctave), Mathf::Lerp(2, 6, Mathf::InverseLerp(-0.3f, 1, a)), 1e-4f);
    EXPECT_NEAR(Mixer(EngineSound::kVolume), Mathf::Clamp(a, -1.0f, 1.0f), 1e-4f);
    // The play head's pitch from where it stands against the throttle value.
    AudioSource& src = *engineSound->audioSource;
    src.Play();
    src.set_time(c.pos);
    engineSound->pitchSign = 1;
    engineSound->rpmLerp = 1;  // turn-around point far ahead
    engineSound->LateUpdate();
    const float len = src.clip->length();
    // The second factor is not clamped: a = 1.2 gives 0.96 + 0.34 * 1.7 = 1.538, and a = -2 gives
    // 0.45. The first compares the head's place as a fraction of the clip with rpm.
    EXPECT_NEAR(src.pitch,
                Mathf::LerpUnclamped(0.9f, 1.1f, Mathf::InverseLerp(-1, 1, c.pos / len - c.rpm)) *
                    Mathf::LerpUnclamped(0.96f, 1.3f, a + 0.5f),
                1e-4f);
  }
  car->carNitro.burning = false;
}

TEST_F(CarAudioTest, ThePlayHeadSwingsAroundThePointTheRevsGive) {
  engineSound->CanWork(true);
  engineSound->StopRoutine("AudioSim");
  AudioSource& src = *engineSound->audioSource;
  const float len = src.clip->length();
  for (float revs : {0.0f, 1.0f}) {
    // Equal values and zero gasSpeed hold the revs still, so the point the head swings around does
    // not move during the run.
    engineSound->rpm = engineSound->rpmLerp = engineSound->targetGas = revs;
    engineSound->gasSpeed = 0;
    src.set_time(Mathf::Lerp(0.15f, 0.85f, revs) * len);
    src.Play();
    float lo = 1e9f, hi = -1e9f;
    int turns = 0;
    float sign = engineSound->pitchSign;
    for (int i = 0; i < 300; ++i) {
      Loop::Frame(1.0f / 60);
      lo = std::min(lo, src.time());
      hi = std::max(hi, src.time());
      // Counts sign changes between frames. More than 10 in 300 frames, or 5 s, shows that the
      // head keeps swinging and does not just rest near the centre.
      turns += engineSound->pitchSign != sign;
      sign = engineSound->pitchSign;
    }
    const float centre = Mathf::Lerp(0.15f, 0.85f, revs) * len;
    EXPECT_GT(turns, 10) << revs;
    EXPECT_GT(lo, centre - 0.15f) << revs;
    EXPECT_LT(hi, centre + 0.15f) << revs;
    EXPECT_TRUE(src.isPlaying());
  }
  // Run off the end with high revs: back in 0.2 s before the end, playing backward.
  engineSound->rpm = 0.9f;
  // Placing the head at the end with a forward pitch lets the source's own Update stop it. The
  // ASSERT matters because LateUpdate's recovery is tested only from a stopped source.
  src.set_time(len);
  src.pitch = 1;
  src.Update();
  ASSERT_FALSE(src.isPlaying());
  engineSound->LateUpdate();
  EXPECT_NEAR(src.time(), len - 0.2f, 1e-4f);
  EXPECT_LT(src.pitch, 0.0f);
}

TEST_F(CarAudioTest, SoundSettingOffKeepsTheEngineSilent) {
  // Must come before MakeCar, as this car is to be built with the setting already off.
  sound.carSoundStatus = false;
  Car* quiet = MakeCar(CarFactory::Load("pejvak").Item, {20, 0, 0});
  auto* es = quiet->GetComponent<EngineSound>();
  Step();
  es->CanWork(true);
  // The engine still counts as switched on; the silence comes from the disabled, muted source and
  // the zero mixer volume.
  EXPECT_TRUE(es->state);
  EXPECT_FALSE(es->audioSource->enabled());
  EXPECT_TRUE(es->audioSource->mute);
  // Starts at 1 so that the 0 checked below has to come from the mixer.
  float v = 1;
  ASSERT_TRUE(es->mainMixer->GetFloat(EngineSound::kVolume, v));
  EXPECT_EQ(v, 0.0f);
  const float rpm = es->rpm;
  Step(20);
  EXPECT_EQ(es->rpm, rpm);  // nothing evolves while the setting is off
}

TEST_F(CarAudioTest, ThrottleRoutinesFollowTheCar) {
  input->inputMove = 1;
  Loop::RunSeconds(1.0, 0.02f);  // well past the start: no contact is recent
  car->canMove = true;           // the car's gear logic switches the sound on
  Step(3);
  EXPECT_TRUE(engineSound->state);
  EXPECT_TRUE(engineSound->gasState);  // the rev blip on gas
  EXPECT_EQ(engineSound->targetGas, 1.0f);
  // A scrape cuts the revs; once it is over the next gas blips again.
  bool cut = false;
  for (int i = 0; i < 60; ++i) {
    car->frontCollider->ColliderStay(CustomCollisionData{});
    Step();
    // Remembers a cut seen at any step, since the target may have moved on by the end of the loop.
    // A gasSpeed of 20 marks the cut and 6 the blip that follows.
    cut = cut || (engineSound->targetGas == 0.0f && engineSound->gasSpeed == 20.0f);
  }
  EXPECT_TRUE(cut);
  bool reblip = false;
  for (int i = 0; i < 60 && !reblip; ++i) {
    Step();
    reblip = engineSound->gasState && engineSound->targetGas == 1.0f && engineSound->gasSpeed == 6.0f;
  }
  EXPECT_TRUE(reblip);
  // Gear-change dips above 120 km/h: at most one per 0.6 s.
  car->speed = 150 / 3.6f;
  std::vector<float> dips;
  float lastTarget = engineSound->targetGas;
  for (int i = 0; i < 300; ++i) {
    // Set again before every step, because the car's own driving would otherwise change the speed.
    car->speed = 150 / 3.6f;
    Step();
    // Records only the fall to 0, so a target that stays at 0 for several steps is one dip.
    if (engineSound->targetGas == 0.0f && lastTarget != 0.0f) dips.push_back(Time::fixedTime());
    lastTarget = engineSound->targetGas;
  }
  // With fewer than two dips the loop below would compare nothing and pass.
  ASSERT_GE(dips.size(), 2u);
  for (size_t i = 1; i < dips.size(); ++i) EXPECT_GE(dips[i] - dips[i - 1], 0.6f - 1e-3f);
  // Another control type: the routine ends; the value keeps heading to its last target.
  car->ctrlType = Car::CarCtrlType::aiInput;
  // Gives the routine a few steps to notice the new control type before the reference values are
  // taken.
  Step(3);
  const float target = engineSound->targetGas, speed = engineSound->gasSpeed;
  Step(30);
  EXPECT_EQ(engineSound->targetGas, target);
  EXPECT_EQ(engineSound->gasSpeed, speed);
}

TEST_F(CarAudioTest, EffectSoundsPlayOnTheCarsEvents) {
  sounds->Init();
  EXPECT_TRUE(sounds->working);
  EXPECT_TRUE(sounds->driftAudioSource->isPlaying());
  car->GearUp(1);
  car->GearDown(0);
  EXPECT_EQ(Shots("clips/gear_up"), 1);
  EXPECT_EQ(Shots("clips/gear_down"), 1);
  car->onNitroStart.Raise(0);
  EXPECT_TRUE(sounds->isNitro);
  EXPECT_EQ(Shots("clips/nitro"), 1);
  car->onNitroEnd.Raise(1.0f);
  EXPECT_FALSE(sounds->isNitro);
  EXPECT_EQ(Shots("clips/nitro_end"), 1);
  // The log still holds the cut nitro clip, while the list of sounding shots is down to one entry.
  EXPECT_EQ(sounds->audioSource->soundingOneShots().size(), 1u);  // the start was cut

  // Contacts of the front sphere: cars only while car collisions are on, unless static.
  Object* other = Object::Create("other");
  auto* dynamicSphere = other->AddComponent<Sphere_Collider>();
  dynamicSphere->isDynanic = true;
  CustomCollisionData hit;
  hit.collisionType = collision_type::toSphere;
  hit.otherPhysics = dynamicSphere;
  car->SetColliedOtherCars(false);
  sounds->OnCollid(hit);
  EXPECT_EQ(Shots("clips/crash"), 0);
  // The same sphere and the same hit now make a sound; only the flag differs.
  dynamicSphere->isDynanic = false;
  sounds->OnCollid(hit);
  EXPECT_EQ(Shots("clips/crash"), 1);
  hit.collisionType = collision_type::toLine;
  // A wall hit carries no other collider, so the handler must manage with a null here. It also
  // comes with no time passed since the last crash, and still counts.
  hit.otherPhysics = nullptr;
  sounds->OnCollid(hit);
  EXPECT_EQ(Shots("clips/crash"), 2);

  // The drift loop swells, then fades when the drift ends.
  car->onDriftStart.Raise();
  Loop::RunSeconds(2.0, 1.0f / 60);
  EXPECT_NEAR(sounds->driftAudioSource->volume, 0.45f, 0.05f);
  // The argument is the length of the drift, as the drift-end event passes it.
  car->onDriftEnd.Raise(10);
  Loop::RunSeconds(2.0, 1.0f / 60);
  EXPECT_LT(sounds->driftAudioSource->volume, 0.01f);

  // With the effect setting off nothing plays and the loops hold their volume.
  sounds->settings.fxSoundStatus = false;
  // A value that neither the swell, near 0.45, nor the fade, near 0, would settle at, so any
  // movement of the volume shows.
  sounds->driftAudioSource->volume = 0.33f;
  car->GearUp(2);
  car->onNitroStart.Raise(0);
  Loop::RunSeconds(0.5, 1.0f / 60);
  // Still the one from the start of the test; a played GearUp(2) would make it 2.
  EXPECT_EQ(Shots("clips/gear_up"), 1);
  EXPECT_EQ(sounds->driftAudioSource->volume, 0.33f);
  sounds->TurnOf();
  EXPECT_FALSE(sounds->audioSource->enabled());
}

TEST_F(CarAudioTest, WindFollowsTheSpeed) {
  sounds->Init();
  struct Case {
    float speed;
    bool nitro;
    float volume;
  } cases[] = {{2, false, 0},     {3, false, 0},     {36.5f, false, 0.25f},
               {70, false, 0.5f}, {90, false, 0.5f}, {90, true, 0.6f}};
  for (const auto& c : cases) {
    car->paused = true;
    car->speed = c.speed;
    car->nitroSpeed = 0;
    sounds->isNitro = c.nitro;
    // Long enough for the volume to settle from the previous case's level to within 0.001.
    Loop::RunSeconds(5.0, 1.0f / 60);
    EXPECT_NEAR(sounds->airAudioSource->volume, c.volume, 1e-3f) << c.speed;
  }
}

TEST_F(CarAudioTest, MissingClipsAreLoggedOnceAndTheCarDrivesOnSilent) {
  CarTuning tuning = CarFactory::Load("pejvak").Item;
  tuning.engineClip = "clips/no_such_engine";
  tuning.crashClip = "clips/no_such_crash";
  Car* a = MakeCar(tuning, {30, 0, 0});
  Car* b = MakeCar(tuning, {60, 0, 0});
  // Two cars share the missing clip names, yet each name is logged once, not once per car.
  EXPECT_EQ(log->Count("clips/no_such_engine"), 1u);
  EXPECT_EQ(log->Count("clips/no_such_crash"), 1u);
  auto* bs = b->GetComponent<CarSounds>();
  bs->Init();
  EXPECT_TRUE(bs->crash.empty());
  b->canMove = a->canMove = true;
  input->inputMove = 1;
  b->GetComponent<EngineSound>()->CanWork(true);
  Step(100);
  // Taken after the drive, so shots logged on the way don't hide whether the crash adds one.
  const size_t shots = bs->audioSource->oneShotLog().size();
  bs->OnCollid(CustomCollisionData{collision_type::toLine});
  EXPECT_EQ(bs->audioSource->oneShotLog().size(), shots);
  EXPECT_GT(b->speed, 5.0f);
  EXPECT_FALSE(b->GetComponent<EngineSound>()->audioSource->isPlaying());
}

}  // namespace
