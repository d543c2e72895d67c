#include "frontend/first_menu.h"

#include "engine/input.h"
#include "engine/loop.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "frontend/header_menu.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"
#include "ui/detail/scene_static.h"
#include "ui/fade_manager.h"
#include "ui/loading_manager.h"
#include "ui/main_menu_camera.h"
#include "ui/shadow_text.h"
#include "ui/toast_manager.h"
#include "ui/tutorial_window.h"

namespace frontend {

namespace {
struct HubStatics {
  bool returninFromGame = false;
  std::string returnPage;
};
HubStatics& Statics() { return engine::State<HubStatics>(); }
}  // namespace

FirstMenu* FirstMenu::p() { return ui::detail::StaticRef<FirstMenu>().get(); }
bool& FirstMenu::returninFromGame() { return Statics().returninFromGame; }
std::string& FirstMenu::returnPage() { return Statics().returnPage; }

void FirstMenu::Init() {
  ui::detail::StaticRef<FirstMenu>() = this;
  ui::MainMenuCamera::SetActive(true);
  HeaderMenu::SetProfileView(true, false, false);
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), firstShow ? 2.0f : 5.0f, 15.0f);
  firstShow = false;
  if (MenuManager* m = MenuManager::p()) m->ShowMyCar();
  UpdateUI();
  if (engine::Object* o = garageObj.get()) o->SetActive(true);
  if (engine::Object* o = shopObj.get()) o->SetActive(false);
  isActive = true;
  showHeaderProfileTimer = 0.0f;
}

void FirstMenu::OnHideMenu() {
  HeaderMenu::SetProfileView(false, false, false);
  if (ui::Page* orbit = orbitMenu.get(); orbit && ui::Page::currentPage() != orbit) orbit->Hide();
}

void FirstMenu::UpdateUI() {
  MenuManager* m = MenuManager::p();
  if (!m || !m->currentCar) return;
  const int count = static_cast<int>(m->myCarsData.size());
  if (engine::Object* next = nextBtn.get()) next->SetActive(m->currentCarIndex < count - 1);
  if (engine::Object* prev = prevBtn.get()) prev->SetActive(m->currentCarIndex > 0);
  UpdateBadgets();
}

void FirstMenu::UpdateBadgets() {
  if (ui::ShadowText* inbox = inboxCountTxt.get()) {
    const int unread = Zandrel::GameNetwork::GetUnreadInboxCount();
    if (engine::Transform* parent = inbox->gameObject().transform().parent())
      parent->gameObject().SetActive(unread > 0);
    if (unread > 0) inbox->SetText(std::to_string(unread));
  }
  MenuHooks::UpdateInviteBadges();
}

bool FirstMenu::Open(ui::Page* page) {
  if (!page) return false;
  Hide();
  page->Show(this);
  isActive = false;
  return true;
}

void FirstMenu::NextCar() {
  if (!isActive) return;
  if (MenuManager* m = MenuManager::p()) m->NextMyCars();
  UpdateUI();
}

void FirstMenu::PrevCar() {
  if (!isActive) return;
  if (MenuManager* m = MenuManager::p()) m->PrevMyCars();
  UpdateUI();
}

void FirstMenu::ShowSettings() {
  if (isActive) Open(settingsMenu.get());
}

void FirstMenu::ShowStory() { Open(storyMenu.get()); }

void FirstMenu::ShowInbox() {
  if (isActive) Open(inboxMenu.get());
}

void FirstMenu::ShowClub() {
  if (!isActive) return;
  if (Zandrel::GameNetwork::GetLevel() < clubUnlockLvl) {
    ui::ToastManager::Show("بخش کلوب در سطح " + std::to_string(clubUnlockLvl) + " باز خواهد شد");
    return;
  }
  Open(clubMenu.get());
}

void FirstMenu::ShowCarShop() {
  if (!isActive) return;
  ui::LoadingManager::LoadScene("AutoShow");
  isActive = false;
}

void FirstMenu::OnFrame() {
  if (engine::Input::GetKeyDown("escape") && currentPage() == this && isActive) {
    if (ui::TutorialWindow* exit = exitWindow.get()) {
      if (exitWindowShowing) {
        exit->Hide(true);
        exitWindowShowing = false;
      } else {
        exit->Show();
        exitWindowShowing = true;
      }
    }
  }
  if (showHeaderProfileTimer >= 0.0f) {
    showHeaderProfileTimer += engine::Time::deltaTime();
    if (showHeaderProfileTimer > 4.0f) {
      HeaderMenu::SetProfileView(true, false, false);
      showHeaderProfileTimer = -1.0f;
    }
  }
}

void FirstMenu::ExitNo() {
  if (ui::TutorialWindow* exit = exitWindow.get()) exit->Hide(true);
  exitWindowShowing = false;
}

void FirstMenu::ExitYes() { StartRoutine(ExitSequence(), "ExitSequence"); }

engine::Routine FirstMenu::ExitSequence() {
  if (ui::TutorialWindow* exit = exitWindow.get()) exit->Hide(true);
  exitWindowShowing = false;
  ui::FadeManager::SetFade(true);
  co_await engine::WaitSeconds(0.5);
  engine::Application::Quit();
}

const engine::MethodTable& FirstMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("NextCar", &FirstMenu::NextCar)
                                               .Add("PrevCar", &FirstMenu::PrevCar)
                                               .Add("ShowSettings", &FirstMenu::ShowSettings)
                                               .Add("ShowStory", &FirstMenu::ShowStory)
                                               .Add("ShowClub", &FirstMenu::ShowClub)
                                               .Add("ShowInbox", &FirstMenu::ShowInbox)
                                               .Add("ShowCarShop", &FirstMenu::ShowCarShop)
                                               .Add("ExitYes", &FirstMenu::ExitYes)
                                               .Add("ExitNo", &FirstMenu::ExitNo);
  return table;
}

}  // namespace frontend
