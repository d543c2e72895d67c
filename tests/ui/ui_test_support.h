/*
 * Turns simulated pointer and key state into whole gestures by setting the input and then running
 * frames, so that components see each state in an update. Targets are world points, mapped to
 * screen points by the camera tagged UICamera, which is why MakeUICamera has to run before the
 * first gesture. HandlerLog collects, in call order, the handlers that widgets invoke on it, and a
 * test compares that list with the gesture it made.
 */
#pragma once
// Helpers for driving menus headless: a UI camera, pointer gestures in world units, and a
// receiver that records the handlers called on it by name.
#include <any>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "test_support.h"

namespace ui_test {

constexpr float kFrame = 1.0f / 60.0f;

// The tag is what PointAt searches for; a camera without it would leave each gesture aimed at the
// screen origin.
inline engine::Camera* MakeUICamera(float size = 5.0f) {
  engine::Object* o = engine::Object::Create("UICamera");
  o->set_tag("UICamera");
  o->transform().set_position({0, 0, -10});
  auto* cam = o->AddComponent<engine::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = size;
  cam->depth = 10;
  return cam;
}

// Looks the camera up on each call, so no pointer to it goes stale between tests. Without a camera
// the pointer goes to (0, 0, 0) instead of failing.
inline void PointAt(const engine::Vector3& world) {
  engine::Object* o = engine::Object::FindWithTag("UICamera");
  auto* cam = o ? o->GetComponent<engine::Camera>() : nullptr;
  engine::Input::SetMousePosition(cam ? cam->WorldToScreenPoint(world) : engine::Vector3(0.0f));
}

inline void Frames(int n = 1) { engine::Loop::RunFrames(n, kFrame); }
inline void Seconds(double s) { engine::Loop::RunSeconds(s, kFrame); }

// The pointer moves before the button goes down, so the single frame sees the press at its new
// place. The button stays down until Release.
inline void Press(const engine::Vector3& world) {
  PointAt(world);
  engine::Input::SetMouseButton(0, true);
  Frames();
}
// Leaves the button alone: this drags only after a Press, otherwise it just moves the pointer.
inline void DragTo(const engine::Vector3& world) {
  PointAt(world);
  Frames();
}
inline void Release() {
  engine::Input::SetMouseButton(0, false);
  Frames();
}
inline void Tap(const engine::Vector3& world) {
  Press(world);
  Release();
}
// No frame runs after the key goes up, so components notice that in the next frame the caller
// runs.
inline void TapKey(const std::string& key) {
  engine::Input::SetKey(key, true);
  Frames();
  engine::Input::SetKey(key, false);
}

// Records every handler called on its object by name.
class HandlerLog : public engine::Component {
 public:
  struct Call {
    std::string name;
    std::string arg;
    float time;
  };
  std::vector<Call> calls;
  void OnOk() { calls.push_back({"OnOk", "", engine::Time::time()}); }
  void OnText(std::string s) { calls.push_back({"OnText", s, engine::Time::time()}); }
  // std::to_string writes six decimals, 15 becoming "15.000000", so compare the number through
  // std::stof and not the text.
  void OnValue(float v) { calls.push_back({"OnValue", std::to_string(v), engine::Time::time()}); }
  void SetFocused() { calls.push_back({"SetFocused", "", engine::Time::time()}); }
  void SetUnFocused() { calls.push_back({"SetUnFocused", "", engine::Time::time()}); }
  void OnActiveCamera() { calls.push_back({"OnActiveCamera", "", engine::Time::time()}); }
  // A null next is logged as an empty arg.
  void OnDeactiveCamera(engine::Camera* next) {
    calls.push_back({"OnDeactiveCamera", next ? next->gameObject().name() : "", engine::Time::time()});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.name);
    return out;
  }
  // Lookup by name goes through this table, so a new handler has to be added here as well as
  // declared above.
  const engine::MethodTable& methods() const override {
    static const engine::MethodTable t = engine::MethodTable(&Component::methods())
                                             .Add("OnOk", &HandlerLog::OnOk)
                                             .Add("OnText", &HandlerLog::OnText)
                                             .Add("OnValue", &HandlerLog::OnValue)
                                             .Add("SetFocused", &HandlerLog::SetFocused)
                                             .Add("SetUnFocused", &HandlerLog::SetUnFocused)
                                             .Add("OnActiveCamera", &HandlerLog::OnActiveCamera)
                                             .Add("OnDeactiveCamera", &HandlerLog::OnDeactiveCamera);
    return t;
  }
};

inline HandlerLog* MakeReceiver(const std::string& name = "receiver") {
  return engine::Object::Create(name)->AddComponent<HandlerLog>();
}

inline engine::Object* Child(engine::Object* parent, const std::string& name) {
  engine::Object* o = engine::Object::Create(name);
  o->transform().SetParent(&parent->transform(), false);
  return o;
}

}  // namespace ui_test
