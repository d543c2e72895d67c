/*
 * Runs the pause page for both kinds of race and turns its buttons into calls on the director, the
 * hooks and the scene loader. The offline view captures the current car, and OnFrame then keeps
 * the camera's parent on it, also for a while after closing. Continue and Back resume the same
 * race; Restart (once fuel is paid), Garage and Leave end it through the director before loading a
 * scene.
 */
#include "race/pause_menu.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text_mesh.h"
#include "engine/time.h"
#include "race/main_camera.h"
#include "race/online_game_manager.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/fade_manager.h"
#include "ui/loading_manager.h"
#include "ui/push_btn.h"
#include "vehicle/car.h"

namespace race {

namespace {

void SetShown(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

void SetCinematic(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFadeCinematic(on);
}

void EndRace() {
  if (UniversalGameMnager* d = UniversalGameMnager::p()) d->SetGameEnd();
}

}  // namespace

void PauseMenu::ShowPauseOnline() {
  Show();
  SetShown(viewOnline.get(), true);
  SetShown(viewOffline.get(), false);
}

void PauseMenu::ShowPauseOffline() {
  Show();
  SetShown(viewOffline.get(), true);
  SetShown(viewOnline.get(), false);
  curentCar = UniversalGameMnager::GetCurrentCar();
  if (vehicle::Car* car = curentCar.get()) {
    curentCarPos = car->transform().position();
    curentCarRot = car->transform().rotation();
    if (engine::Object* parent = camParent.get()) parent->transform().SetPositionAndRotation(curentCarPos, curentCarRot);
  }
  if (MainCamera* main = MainCamera::p()) main->SetCamera(camera.get(), kBlendIn);
  followTime = kFollowAfterClose;
  const UniversalGameMnager* d = UniversalGameMnager::p();
  if (d && d->gameProperty.type == GameProperty::GameType::offlineRace) FillMissions();
}

// Needs a live director; ShowPauseOffline checks for one before calling.
void PauseMenu::FillMissions() {
  SetShown(missionsRoot.get(), true);
  const GameProperty& gp = UniversalGameMnager::p()->gameProperty;
  const auto level = RaceHooks::GetGameLevelData(gp.chapter, gp.level);
  if (!level) {
    engine::Log::Warning("PauseMenu: no record of chapter " + std::to_string(gp.chapter) + " level " +
                         std::to_string(gp.level) + "; its missions are not shown");
    return;
  }
  // With positionStars 2, boxes 0 and 1 are ticked and 2 to 4 cleared; the mission loop then sets
  // 3 and 4 from their own done flags.
  for (size_t i = 0; i < stars.size() && i < 5; ++i)
    if (ui::CheckBox* s = stars[i].get()) s->SetValue(static_cast<int>(i) < level->positionStars);
  ui::CustomTextMesh* texts[2] = {missionTxt0.get(), missionTxt1.get()};
  for (size_t m = 0; m < 2; ++m) {
    const bool has = m < level->missions.size();
    const size_t starIndex = 3 + m;
    ui::CheckBox* box = starIndex < stars.size() ? stars[starIndex].get() : nullptr;
    if (box) box->SetValue(has && level->missions[m].done);
    ui::CustomTextMesh* text = texts[m];
    if (!text) continue;
    // Set before measuring, because the box's place below depends on the width of the new text.
    text->SetText(has ? level->missions[m].text : std::string());
    if (!box) continue;
    const engine::TextMesh* mesh = text->GetTextMesh();
    const float width = mesh ? mesh->bounds().size().x : 0.0f;
    engine::Vector3 at = box->transform().position();
    // Puts the box 0.6 past the right edge, taking the text's position as its centre: at x 2 and
    // width 3 that is 2 + 1.5 + 0.6 = 4.1.
    at.x = text->transform().position().x + width * 0.5f + 0.6f;
    box->transform().set_position(at);
  }
}

void PauseMenu::Init() {
  ui::Page::Init();
  SetCinematic(true);
}

void PauseMenu::Continue() {
  if (UniversalGameMnager* d = UniversalGameMnager::p()) d->UnPause();
}

void PauseMenu::Restart() {
  if (RaceHooks::GetFuel() <= 0) {
    RaceHooks::ShowCarService(this);
    return;
  }
  // Fuel is spent before the race is ended, so a refusal here leaves the paused race in place
  // behind the service page.
  if (!RaceHooks::DecreaseFuel(1)) {
    RaceHooks::ShowCarService(this);
    return;
  }
  EndRace();
  ui::LoadingManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void PauseMenu::Settings() {
  engine::Log::Info("Settings");
  SetCinematic(false);
  Hide();
  if (ui::Page* s = settingsMenu.get()) s->Show(this);
}

void PauseMenu::Garage() {
  EndRace();
  ui::LoadingManager::LoadScene("Menu");
}

void PauseMenu::Leave() {
  EndRace();
  if (OnlineGameManager* online = OnlineGameManager::p()) online->LeaveAndLose();
  ui::LoadingManager::LoadScene("Menu");
}

// Defers the work to a routine: 0.1 s later the race resumes, and then the base page's own Back
// runs.
void PauseMenu::Back() { StartRoutine(BackLater(), "BackLater"); }

engine::Routine PauseMenu::BackLater() {
  co_await engine::WaitSeconds(0.1);
  if (UniversalGameMnager* d = UniversalGameMnager::p()) d->UnPause();
  ui::Page::Back();
}

void PauseMenu::OnFrame() {
  // The timer runs down only while the page is hidden: opening offline sets 3 s, which stay whole
  // however long the pause lasts, and at 0.02 s a frame the following goes on for about 150 frames
  // after closing.
  if (!visible) followTime = std::max(0.0f, followTime - engine::Time::deltaTime());
  if (followTime > 0.0f)
    if (vehicle::Car* car = curentCar.get())
      if (engine::Object* parent = camParent.get())
        parent->transform().SetPositionAndRotation(car->transform().position(), car->transform().rotation());
  ui::Page::OnFrame();
}

const engine::MethodTable& PauseMenu::methods() const {
  // Built once, on the first call, on top of the base page's table; a new handler to be found by
  // name needs its entry here.
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("Continue", &PauseMenu::Continue)
                                               .Add("Restart", &PauseMenu::Restart)
                                               .Add("Settings", &PauseMenu::Settings)
                                               .Add("Garage", &PauseMenu::Garage)
                                               .Add("Leave", &PauseMenu::Leave);
  return table;
}

}  // namespace race
