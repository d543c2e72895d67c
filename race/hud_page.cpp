/*
 * Keeps the race screen's displays up to date and interrupts an offline race for the nitro
 * lessons. A lesson pauses the cars, waits a second, then takes a touch on the right half of the
 * screen as its end and fires the nitro. The clock and the place display run on their own, each
 * limiting how often it redraws, and take their numbers from the racers or the network session.
 * Views left unset are skipped.
 */
#include "race/hud_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input.h"
#include "engine/loop.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "race/game_player.h"
#include "race/online_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/shadow_text.h"
#include "ui/tutorial_window.h"
#include "vehicle/car.h"

namespace race {

namespace {

struct HudState {
  engine::Ref<HUDPage> current;
};

std::string Padded(long long v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", digits, v);
  return buf;
}

void SetShown(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

// No lessons in the tutorial race, nor while the AI drives the player's car: no one would fire.
bool NoLessons() {
  const UniversalGameMnager* d = UniversalGameMnager::p();
  return d && (d->isTutorial || d->gameProperty.type == GameProperty::GameType::tutorial ||
               d->gameProperty.aiDrivesPlayer);
}

void PauseCars(bool pause) {
  const UniversalGameMnager* d = UniversalGameMnager::p();
  if (!d) return;
  for (const auto& racer : d->players)
    if (vehicle::Car* car = racer->currentCar.get()) pause ? car->Pause() : car->UnPause();
}

}  // namespace

// The time is cut, not rounded: 125.25 s gives 125 whole seconds and 25 hundredths, so big is
// 02':05" and small is :25. A negative, infinite or NaN time gives zero.
ClockText FormatClock(float seconds) {
  // A clock past any race's length (or not a number) is shown as its limit, not as garbage.
  const double t = std::isfinite(seconds) ? std::clamp<double>(seconds, 0.0, 1e7) : 0.0;
  const auto s = static_cast<long long>(t);
  const auto hundredths = static_cast<long long>((t - static_cast<double>(s)) * 100.0);
  return {Padded(s / 60, 2) + "':" + Padded(s % 60, 2) + "\"", ":" + Padded(hundredths, 2)};
}

// --- HUDPage ---

HUDPage* HUDPage::p() { return engine::State<HudState>().current.get(); }

void HUDPage::Awake() { engine::State<HudState>().current = this; }

void HUDPage::OnDestroy() {
  auto& s = engine::State<HudState>();
  // The slot is cleared only by the page that holds it, so a page destroyed late does not wipe out
  // a newer one.
  if (s.current == this) s.current = nullptr;
}

void HUDPage::Init() {
  ui::Page::Init();
  hasShownNitro2Tutroial = Zandrel::GameNetwork::GetBoolean(kLesson2Key, false);
  hasShownNitro3Tutroial = Zandrel::GameNetwork::GetBoolean(kLesson3Key, false);
  isOffline = !UniversalGameMnager::IsOnline();
}

bool HUDPage::ScreenTouchedRight() const {
  const int half = engine::Screen::width() / 2;
  if (engine::Application::platform == "Editor")
    return engine::Input::GetMouseButton(0) && engine::Input::mousePosition().x > static_cast<float>(half);
  return engine::Input::touchCount() > 0 && engine::Input::GetTouchPosition(0).x > static_cast<float>(half);
}

void HUDPage::OnFrame() {
  ui::Page::OnFrame();
  if (NoLessons()) return;
  if (showinTutroial) {
    if (!ScreenTouchedRight()) return;
    // EndLesson comes first because it lets the cars go again; the burn then starts on a running
    // car.
    EndLesson();
    if (vehicle::Car* car = UniversalGameMnager::GetCurrentCar()) {
      car->GetCarNitro().Burn();
      car->NitroStart(car->GetCarNitro().burninLevel);
    }
    return;
  }
  if (!isOffline || (hasShownNitro2Tutroial && hasShownNitro3Tutroial)) return;
  vehicle::Car* car = UniversalGameMnager::GetCurrentCar();
  if (!car) return;
  nitro = &car->GetCarNitro();
  if (!nitro->IsBurning() || !nitro->IsInSuperArea()) return;
  const int bottles = nitro->GetNitroCount();
  if (bottles == 2 && !hasShownNitro2Tutroial) {
    // The flag is set before the lesson starts: showinTutroial stays false for another second, and
    // without the flag the next frame could start the same lesson again. It is saved at once too,
    // so a lesson cut short is not repeated.
    hasShownNitro2Tutroial = true;
    Zandrel::GameNetwork::SetBoolean(kLesson2Key, true);
    StartLesson(2);
  }
  if (bottles == 3 && !hasShownNitro3Tutroial) {
    hasShownNitro3Tutroial = true;
    Zandrel::GameNetwork::SetBoolean(kLesson3Key, true);
    StartLesson(3);
  }
}

void HUDPage::StartLesson(int level) {
  for (const auto& a : nitroArrows) SetShown(a.get(), false);
  if (level == 2 && !nitroArrows.empty()) SetShown(nitroArrows[0].get(), true);
  if (level == 3 && nitroArrows.size() > 1) SetShown(nitroArrows[1].get(), true);
  for (const auto& b : nitroBtns) {
    if (engine::Object* o = b.get()) {
      o->SetActive(false);
      // The collider stays off until EndLesson, so the button that LessonReady shows again takes
      // no hit itself; the touch is read by ScreenTouchedRight instead.
      if (auto* c = o->GetComponent<engine::SphereCollider>()) c->set_enabled(false);
    }
  }
  PauseCars(true);
  if (ui::TutorialMiniCircleWindow* w = nitroLvl2Tutorial.get()) w->Show();
  StopRoutine("LessonReady");
  StartRoutine(LessonReady(), "LessonReady");
}

engine::Routine HUDPage::LessonReady() {
  // Until this second is over OnFrame takes no touch as the end of the lesson, so the player has
  // time to see it.
  co_await engine::WaitSeconds(1.0);
  showinTutroial = true;
  for (const auto& b : nitroBtns) {
    if (engine::Object* o = b.get()) {
      o->SetActive(true);
      if (engine::Transform* glow = o->transform().Find("Glow")) glow->gameObject().SetActive(true);
    }
  }
}

void HUDPage::EndLesson() {
  showinTutroial = false;
  for (const auto& b : nitroBtns) {
    if (engine::Object* o = b.get()) {
      o->SetActive(true);
      if (auto* c = o->GetComponent<engine::SphereCollider>()) c->set_enabled(true);
      if (engine::Transform* glow = o->transform().Find("Glow")) glow->gameObject().SetActive(false);
    }
  }
  if (ui::TutorialMiniCircleWindow* w = nitroLvl2Tutorial.get()) w->Hide(false);
  PauseCars(false);
}

void HUDPage::Pause() {
  if (UniversalGameMnager* d = UniversalGameMnager::p()) d->Pause();
}

bool HUDPage::IsShowingChat() const {
  const ui::Page* chat = ingameChatMenu.get();
  return chat && chat->visible;
}

void HUDPage::ShowChat() {
  if (ui::Page* chat = ingameChatMenu.get()) chat->Show(this);
}

const engine::MethodTable& HUDPage::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("Pause", &HUDPage::Pause)
                                               .Add("ShowChat", &HUDPage::ShowChat);
  return table;
}

// --- HUDTimeOfGame ---

void HUDTimeOfGame::Start() {
  if (showing)
    Show(isOnline);
  else
    Hide();
}

void HUDTimeOfGame::Show(bool online) {
  SetShown(root.get(), true);
  showing = true;
  isOnline = online;
}

void HUDTimeOfGame::Hide() {
  SetShown(root.get(), false);
  showing = false;
}

void HUDTimeOfGame::Update() {
  if (!showing) return;
  if (++optimize < kRedrawEvery) return;
  optimize = 0;
  Redraw();
}

void HUDTimeOfGame::Redraw() {
  if (isOnline) {
    const auto session = Zandrel::GameNetwork::GetSession();
    const OnlineGameManager* online = OnlineGameManager::p();
    // The online time is the session clock less the race's start: 130 s less 65 s shows 01':05".
    // With no session the result can fall below zero, which FormatClock turns into zero.
    time = (session ? session->networkTime() : 0.0f) - (online ? online->startTime : 0.0f);
  } else {
    const GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
    time = me ? me->time : 0.0f;
  }
  const ClockText c = FormatClock(time);
  if (ui::ShadowText* t = timeBig.get()) t->SetText(c.big);
  if (ui::ShadowText* t = timeSmall.get()) t->SetText(c.small);
}

// --- HudPosLapViewer ---

void HudPosLapViewer::Start() { Init(); }

void HudPosLapViewer::Init() {
  const UniversalGameMnager* d = UniversalGameMnager::p();
  const int laps = UniversalGameMnager::_gameProperty() ? UniversalGameMnager::_gameProperty()->targetLaps
                                                         : (d ? d->gameProperty.targetLaps : 0);
  if (ui::ShadowText* t = totalLapTxt.get()) t->SetText("/" + std::to_string(laps));
  if (ui::ShadowText* t = totalPosTxt.get()) t->SetText("/" + std::to_string(d ? d->players.size() : 0));
}

void HudPosLapViewer::Update() {
  _time += engine::Time::deltaTime();
  // With five updates a second the threshold is 0.2 s; max keeps a count of zero or less from
  // breaking the division and gives one update a second.
  if (_time <= 1.0f / static_cast<float>(std::max(1, updatePerSecond))) return;
  _time = 0.0f;
  UpdateView();
}

void HudPosLapViewer::UpdateView() {
  if (!hasCar) {
    myCar = UniversalGameMnager::GetCurrentGamePlayer();
    if (!myCar) return;
    hasCar = true;
    // The totals are written again here because Start may have run before the racers were there to
    // count.
    Init();
  }
  const UniversalGameMnager* d = UniversalGameMnager::p();
  if (!d) return;
  // The stored lap counts from zero, so the first lap shows as 1.
  if (ui::ShadowText* t = lapTxt.get()) t->SetText(std::to_string(myCar->lap + 1));
  std::vector<const GamePlayer*> order;
  for (const auto& r : d->players) order.push_back(r.get());
  // Ascending progress puts the leader last, so the place is the size less the index: of four
  // racers, index 3 is place 1 and index 0 is place 4. On equal progress the one later in players
  // gets the better place.
  std::stable_sort(order.begin(), order.end(), [](const GamePlayer* a, const GamePlayer* b) {
    return a->GetTotalProgress() < b->GetTotalProgress();
  });
  const auto it = std::find(order.begin(), order.end(), myCar);
  if (it == order.end()) return;
  if (ui::ShadowText* t = posTxt.get()) t->SetText(std::to_string(order.size() - (it - order.begin())));
}

}  // namespace race
