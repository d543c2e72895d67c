// The controls: tilt, touch and keys give the car the same kind of input for the same gesture;
// the control-mode page stores the player's choice.
#include "engine/camera.h"
#include "engine/physics.h"
#include "network/game_network.h"
#include "race/input_manager.h"
#include "race/select_ctrl_mode_menu.h"
#include "screen_fixture.h"
#include "vehicle/share_resource.h"

using race::HudInputBtn;
using race::InputManager;
using race_test::Child;
using Scheme = vehicle::InputManager::InputType;

namespace {

// Holds one InputManager with its tilt view and touch view under a single root. A test picks a
// scheme, sets fingers, keys or tilt through engine::Input, steps the world and then reads
// inputMove, inputSteer, inputBrake and inputNitro. The manager polls its input, so nothing
// changes until a step has run.
class InputTest : public race_test::ScreenWorld {
 protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    engine::Object* camObj = engine::Object::Create("UICamera");
    // The buttons lie at z = 0, so the camera stands ten units back to have them in front of it.
    camObj->transform().set_position({0.0f, 0.0f, -10.0f});
    uiCam = camObj->AddComponent<engine::Camera>();
    uiCam->orthographic = true;
    engine::Object* root = engine::Object::Create("Controls");
    controls = root->AddComponent<InputManager>();
    controls->uiCamera = uiCam;
    controls->tiltModeView = Child(root, "Tilt");
    controls->touchModeView = Child(root, "Touch");
    controls->nitroBtnTilt = Button(controls->tiltModeView.get(), {6.0f, -3.0f});
    controls->brakeBtnTilt = Button(controls->tiltModeView.get(), {-6.0f, -3.0f});
    controls->nitroBtnTouch = Button(controls->touchModeView.get(), {6.0f, -1.6f});
    controls->brakeBtnTouch = Button(controls->touchModeView.get(), {4.0f, -1.6f});
    controls->rightBtn = Button(controls->touchModeView.get(), {-4.0f, -3.0f});
    controls->leftBtn = Button(controls->touchModeView.get(), {-6.5f, -3.0f});
    Step();  // the controls start
  }
  // Places a button by its offset from the view. The tag, the collider and the HudInputBtn go on
  // the same object, and the renderer is linked by hand because the nitro test reads its colour.
  HudInputBtn* Button(engine::Object* view, engine::Vector2 at) {
    engine::Object* o = Child(view, "Button");
    o->transform().set_localPosition({at.x, at.y, 0.0f});
    o->set_tag(HudInputBtn::kTag);
    o->AddComponent<engine::BoxCollider>();
    auto* b = o->AddComponent<HudInputBtn>();
    b->renderer = o->AddComponent<engine::SpriteRenderer>();
    return b;
  }
  // The scheme and its view, as a player's settings would give them.
  void UseScheme(Scheme scheme) {
    // Init comes first: it restarts the second in which nitro is not read, and the scheme written
    // after it is the one that stays.
    controls->Init();
    controls->inputType = scheme;
    controls->touchModeView->SetActive(scheme == Scheme::touch);
    controls->tiltModeView->SetActive(scheme == Scheme::tilt);
  }
  // Touches are given in screen points, so the button's world position goes through the same
  // camera that the controls hold.
  engine::Vector3 At(const HudInputBtn* b) const { return uiCam->WorldToScreenPoint(b->transform().position()); }

  engine::Camera* uiCam = nullptr;
  InputManager* controls = nullptr;
};

// One gesture in the terms of all devices at once. The loop below picks the parts that the row's
// scheme can feel, so a single list serves tilt, touch and desktop.
struct Gesture {
  const char* name;
  float tilt;            // accelerometer x
  bool right, left;      // a finger on a steering button (touch) or its key (desktop)
  bool brake, nitro;     // a finger on the button (tilt and touch) or its key (desktop)
};

struct Reading {
  float move, steer, brake;
  bool nitro;
};

TEST_F(InputTest, EverySchemeTurnsTheSameGestureIntoTheSameDrivingInput) {
  // The tilt rows on Android take their expected steering from the game's own response curve, so
  // retuning the curve does not break the test. A tilt of 0.8 gives 0.8 x 1.4 = 1.12, which is
  // held to 1 before the curve is read.
  const float fullLock = vehicle::ShareResource::instance().inputExpo.Evaluate(1.0f);
  const float straight = vehicle::ShareResource::instance().inputExpo.Evaluate(0.0f);
  const float leftLock = vehicle::ShareResource::instance().inputExpo.Evaluate(-1.0f);
  const Gesture gestures[] = {
      {"nothing", 0.0f, false, false, false, false},
      {"steer right", 0.8f, true, false, false, false},  // 0.8 x 1.4 is past full lock
      {"steer left", -0.8f, false, true, false, false},
      {"brake", 0.0f, false, false, true, false},
      {"nitro", 0.0f, false, false, false, true},
  };
  // The readings are matched to the gestures by position. A new gesture needs a new reading at the
  // same place in each row and a larger array, or the loop would read past its end.
  struct Row {
    const char* platform;
    Scheme scheme;
    Reading expected[5];  // by gesture
  };
  const Row rows[] = {
      {"Android",
       Scheme::tilt,
       {{1, straight, 0, false}, {1, fullLock, 0, false}, {1, leftLock, 0, false}, {1, straight, 1, false},
        {1, straight, 0, true}}},
      {"Android",
       Scheme::touch,
       {{1, 0, 0, false}, {1, 0.7f, 0, false}, {1, -0.7f, 0, false}, {1, 0, 1, false}, {1, 0, 0, true}}},
      {"Editor",
       Scheme::tilt,
       {{0, 0, 0, false}, {0, 0.8f, 0, false}, {0, -0.8f, 0, false}, {0, 0, 1, false}, {0, 0, 0, true}}},
  };
  me->GetCarNitro().nitros.assign(1, vehicle::CarNitro::Nitro(true));
  for (const Row& row : rows) {
    // The scope lives for one pass of the loop, so the platform name covers UseScheme and all the
    // gestures of the row.
    race_test::PlatformScope platform(row.platform);
    UseScheme(row.scheme);
    for (size_t g = 0; g < std::size(gestures); ++g) {
      const Gesture& in = gestures[g];
      SCOPED_TRACE(std::string(row.platform) + " " + (row.scheme == Scheme::touch ? "touch" : "tilt") + ": " + in.name);
      const bool touch = row.scheme == Scheme::touch;
      // Both views have their own nitro and brake buttons, and UseScheme leaves just one view
      // active, so the finger must aim at the button of that view.
      HudInputBtn* nitroBtn = touch ? controls->nitroBtnTouch.get() : controls->nitroBtnTilt.get();
      HudInputBtn* brakeBtn = touch ? controls->brakeBtnTouch.get() : controls->brakeBtnTilt.get();
      std::vector<engine::Vector3> fingers;
      // Steering buttons exist in the touch view alone; in the other rows the same gesture arrives
      // as tilt or as a key.
      if (touch && in.right) fingers.push_back(At(controls->rightBtn.get()));
      if (touch && in.left) fingers.push_back(At(controls->leftBtn.get()));
      if (in.brake) fingers.push_back(At(brakeBtn));
      if (in.nitro) fingers.push_back(At(nitroBtn));
      engine::Input::SetTouches(fingers);
      // Touch rows get a level device, so their steering can come from the fingers alone.
      engine::Input::SetAcceleration({touch ? 0.0f : in.tilt, 0.0f, -1.0f});
      engine::Input::SetKey("d", in.right);
      engine::Input::SetKey("a", in.left);
      engine::Input::SetKey("space", in.brake);
      engine::Input::SetKey("n", in.nitro);
      Step(100);  // two seconds: past the first second, in which nitro is not read
      const Reading& want = row.expected[g];
      EXPECT_FLOAT_EQ(controls->inputMove, want.move);
      // Touch steering approaches its goal without landing exactly on it, hence a tolerance here
      // and exact checks for move and brake.
      EXPECT_NEAR(controls->inputSteer, want.steer, 0.005f);
      EXPECT_FLOAT_EQ(controls->inputBrake, want.brake);
      EXPECT_EQ(controls->inputNitro, want.nitro);
      EXPECT_LE(std::fabs(controls->inputSteer), 1.0f);
      // Let go: touch steering eases back to the centre before the next gesture.
      engine::Input::SetTouches({});
      for (const char* k : {"d", "a", "space", "n"}) engine::Input::SetKey(k, false);
      // One second is ample: at a factor of 0.2 a step, 0.7 shrinks by 0.8 to the power of 50, to
      // about 0.00001.
      Step(50);
    }
  }
  engine::Input::SetAcceleration({0.0f, 0.0f, -1.0f});
}

TEST_F(InputTest, TouchSteeringEasesTowardSevenTenthsAndASecondFingerFreezesIt) {
  race_test::PlatformScope phone("Android");
  UseScheme(Scheme::touch);
  engine::Input::SetTouches({At(controls->rightBtn.get())});
  Step(10);
  // Ten steps at a factor of 0.2 leave 0.8 to the power of 10, about 0.11, of the way to go, so
  // the wheel stands near 0.62: moving, but short of 0.7.
  const float early = controls->inputSteer;
  EXPECT_GT(early, 0.3f);
  EXPECT_LT(early, 0.7f);
  // The first finger stays on the steering button. Without the freeze, 20 more steps would carry
  // the steering on to almost 0.7.
  engine::Input::SetTouches({At(controls->rightBtn.get()), At(controls->brakeBtnTouch.get())});
  Step(20);
  EXPECT_NEAR(controls->inputSteer, early, 1e-6f);  // braking with a second finger holds the wheel
  EXPECT_FLOAT_EQ(controls->inputBrake, 1.0f);
  engine::Input::SetTouches({});
  Step(25);  // half a second at the factor 10 x step
  EXPECT_LT(std::fabs(controls->inputSteer), 0.01f);
}

TEST_F(InputTest, NitroIsIgnoredForASecondAfterInitAndItsButtonDimsBelowAFullBottle) {
  race_test::PlatformScope phone("Android");
  // Both bottles start as not full and the first is put just under 1, which shows that 0.99 does
  // not count as full.
  me->GetCarNitro().nitros.assign(2, vehicle::CarNitro::Nitro(false));
  me->GetCarNitro().nitros[0].value = 0.99f;
  controls->Init();
  engine::Input::SetTouches({At(controls->nitroBtnTilt.get())});
  Step(45);  // 0.9 s
  EXPECT_FALSE(controls->inputNitro);
  // The button feels the finger although the nitro input stays off, so the touch and the
  // permission to use nitro are separate states.
  EXPECT_TRUE(controls->nitroBtnTilt->isTouched);
  EXPECT_FALSE(controls->nitroBtnTilt->vis);
  EXPECT_FLOAT_EQ(controls->nitroBtnTilt->renderer->color.a, 0.3f);
  me->GetCarNitro().nitros[0].value = 1.0f;
  // Now 55 steps, or 1.1 s, have passed since Init and one bottle is full. The finger was never
  // lifted, so a held button takes effect without a new press.
  Step(10);
  EXPECT_TRUE(controls->inputNitro);
  EXPECT_TRUE(controls->nitroBtnTilt->vis);
  EXPECT_FLOAT_EQ(controls->nitroBtnTilt->renderer->color.a, 1.0f);
  engine::Input::SetTouches({});
}

// No PlatformScope is set here. The values written by hand must outlast ten updates of the
// controls, or a scripted driver would be overruled on the next step.
TEST_F(InputTest, AHeadlessRunLeavesTheInputsToItsDriver) {
  controls->inputMove = 0.25f;
  controls->inputSteer = -0.5f;
  Step(10);
  EXPECT_FLOAT_EQ(controls->inputMove, 0.25f);
  EXPECT_FLOAT_EQ(controls->inputSteer, -0.5f);
}

TEST_F(InputTest, TheControlModePageStoresTheChoiceAndContinuesByItself) {
  engine::Object* pageObj = engine::Object::Create("SelectControl");
  auto* page = pageObj->AddComponent<race::SelectCtrlModeMenu>();
  page->continueBtn = Child(pageObj, "Continue");
  page->tiltMode = Child(pageObj, "TiltOption");
  page->touchMode = Child(pageObj, "TouchOption");
  page->touchMode->transform().set_localPosition({3.0f, 0.0f, 0.0f});
  page->selector = Child(pageObj, "Mark");
  // The cars are released first, so the pause seen after Show is the work of the page.
  for (vehicle::Car* car : {me, other}) car->UnPause();
  Step();
  page->Show();
  Step();
  EXPECT_TRUE(me->paused && other->paused);
  EXPECT_FALSE(page->continueBtn->activeSelf());
  Step(50);
  EXPECT_FALSE(page->continueBtn->activeSelf());
  Step(51);  // two seconds after the show
  EXPECT_TRUE(page->continueBtn->activeSelf());

  page->SelectTouchMode();
  // The default of -1 tells a missing setting from a stored 0, which stands for tilt.
  EXPECT_EQ(Zandrel::GameNetwork::GetInteger(race::SelectCtrlModeMenu::kSettingKey, -1), 1);
  Step(100);
  EXPECT_GT(page->selector->transform().localPosition().x, 1.0f);  // the mark springs to the choice
  EXPECT_GT(page->touchMode->transform().localScale().x, page->tiltMode->transform().localScale().x);
  // With the 100 steps above this makes 490, or 9.8 s. The next 15 bring it to 10.1 s, so the page
  // closes by itself about ten seconds after the choice.
  Step(390);  // 9.8 s after the choice
  EXPECT_TRUE(page->visible);
  EXPECT_TRUE(me->paused);
  Step(15);
  EXPECT_FALSE(page->visible);
  EXPECT_FALSE(me->paused || other->paused);

  page->Show();
  Step();
  page->SelectTiltMode();
  EXPECT_EQ(Zandrel::GameNetwork::GetInteger(race::SelectCtrlModeMenu::kSettingKey, -1), 0);
  // The second round leaves by the button's own call: the page is gone a step later, without the
  // ten-second wait.
  page->Continue();
  Step();
  EXPECT_FALSE(page->visible);
  EXPECT_FALSE(me->paused);
}

}  // namespace
