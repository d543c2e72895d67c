#pragma once
// The race's banner queue: banners made from templates are queued and shown one at a time,
// each for the length of its animation (counted in physics steps).
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/object_template.h"

namespace engine {
class Animation;
}  // namespace engine

namespace ui {

class CustomTextMesh;

class Notif : public engine::Component {
 public:
  bool showing = false;
  engine::Ref<engine::Object> root;
  std::string title, desc;
  engine::Ref<CustomTextMesh> titleTXT, descTXT;
  std::string animationName = "NotifAnim";
  float time = 0.0f;
  float destroyTime = 0.0f;
  engine::Ref<engine::Animation> anim;
  bool inited = false;

  virtual void Init();
  void SetData(const std::string& t, const std::string& d);
  void Show();
  void DestroyNotif();

  void FixedUpdate() override;
};

class NotifFlagDone : public Notif {
 public:
  std::vector<engine::Ref<engine::Object>> flags;
  engine::Color flagDoneColor = engine::Color::white();
  void ShowFlags(int count);
};

class NotifMissionDone : public Notif {
 public:
  engine::Ref<engine::Object> tik;
  void Init() override;
};

class NotifManager : public engine::Component {
 public:
  engine::ObjectTemplate defaultNotif, perfectStart, goodStart, missionDone, nitroAdded, notifFlagDone;
  engine::Ref<engine::Object> root;
  std::vector<engine::Ref<Notif>> notifs;
  int flagCount = 0;

  static NotifManager* p();
  static void ShowNotif(const std::string& title, const std::string& text);
  static void ShowPerfectStart();
  static void ShowGoodStart();
  static void ShowNitroAddedDriftNotif();
  // The mission's text (the mission record belongs to the campaign).
  static void ShowMissionDoneNotif(const std::string& missionText);
  static void ShowFlagAdded();
  static void RemoveMe(Notif* banner);

  void Awake() override;
  void FixedUpdate() override;

 private:
  Notif* Queue(const engine::ObjectTemplate& from);
};

}  // namespace ui
