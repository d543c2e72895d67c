#pragma once
// Page: base of every menu and race screen. A page is shown and hidden through its root view,
// holds one back link, and takes the back key only while it is visible (from the end of the
// frame in which it was shown), current, and while no modal window has switched the key off.
#include <memory>
#include <optional>
#include <string>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/sprite.h"

namespace ui {

class Page : public engine::Component {
 public:
  // Scene data.
  bool visible = false;
  engine::Ref<engine::Object> rootView;
  engine::Ref<engine::Camera> camera;
  engine::Ref<Page> backPage;

  static Page* currentPage();
  static bool backWork();
  static void set_backWork(bool on);

  void Show();
  void Show(Page* back);
  void Hide();
  virtual void Back();
  void SetBackPage(Page* page) { backPage = page; }

  virtual void Init() {}
  virtual void OnHideMenu() {}
  virtual void OnFrame();

  // The first sprite of that name under "MenuSprites/Buttons"; none when there is none.
  static std::shared_ptr<const engine::Sprite> GetSpriteByName(const std::string& name);

  void Start() override;  // OnCreate: Show when the scene marks it visible, else Hide
  void Update() override { OnFrame(); }

  const engine::MethodTable& methods() const override;

 private:
  // Changes `visible` at the end of the frame; of several requests in one frame the last wins,
  // so a page shown and hidden again (or the reverse) in one frame ends as it was left.
  void ScheduleVisible(bool value);
  friend engine::Routine ApplyVisibleAtEndOfFrame(engine::Ref<Page> page, bool value);
  std::optional<bool> pendingVisible_;
};

}  // namespace ui
