#pragma once
// The race screen's pieces over a small headless race: a director on the oval, the local car
// and one opponent on the grid, both held still so the test sets what the screen reads.
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/text_mesh.h"
#include "race_fixture.h"
#include "ui/custom_text_mesh.h"
#include "ui/shadow_text.h"

namespace race_test {

// Sets the platform for one test and puts the previous one back.
class PlatformScope {
 public:
  explicit PlatformScope(const std::string& p) : saved_(engine::Application::platform) {
    engine::Application::platform = p;
  }
  ~PlatformScope() { engine::Application::platform = saved_; }

 private:
  std::string saved_;
};

inline engine::Object* Child(engine::Object* parent, const std::string& name) {
  engine::Object* o = engine::Object::Create(name);
  o->transform().SetParent(&parent->transform(), false);
  return o;
}

inline ui::ShadowText* ShadowTextAt(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  o->AddComponent<engine::TextMesh>();
  return o->AddComponent<ui::ShadowText>();
}

inline ui::CustomTextMesh* CustomTextAt(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  o->AddComponent<engine::TextMesh>();
  return o->AddComponent<ui::CustomTextMesh>();
}

// What a text shows on screen.
inline std::string Shown(const engine::Component* text) {
  const auto* mesh = text ? text->GetComponent<engine::TextMesh>() : nullptr;
  return mesh ? mesh->text : std::string("<no mesh>");
}

class ScreenWorld : public RaceWorld {
 protected:
  void SetUp() override {
    RaceWorld::SetUp();
    Director(TestRace());
    me = GridCar(0, true);
    other = GridCar(1, false);
    for (vehicle::Car* car : {me, other}) {
      car->canMove = true;
      car->Pause();  // the car's own model leaves speed and steps alone
    }
  }
  race::GamePlayer& Racer(int slot) { return *director->players.at(slot); }

  vehicle::Car* me = nullptr;
  vehicle::Car* other = nullptr;
};

}  // namespace race_test
