/*
 * Keeps the player's fuel and runs the page that sells it. Fuel is a stored integer between 0 and
 * the maximum; a repeating timer adds one unit per interval, and a second timer, while it runs,
 * makes fuel endless. The static functions hold these rules and work without a page, so a race can
 * use them. The page shows their results through UpdateUI and sells fuel for gems through Pay, or
 * gives a unit for a video. Leaving the app plans reminders and coming back cancels them.
 */
#include "garage/service_car_page.h"

#include <algorithm>

#include "core/ctime.h"
#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "garage/garage_hooks.h"
#include "network/game_network.h"
#include "network/online_timer.h"
#include "platform/analytics.h"
#include "ui/btn.h"
#include "ui/detail/scene_static.h"
#include "ui/local_notification_manager.h"
#include "ui/main_menu_camera.h"
#include "ui/shadow_text.h"
#include "ui/toast_manager.h"
#include "ui/video_ad.h"

namespace garage {

using Zandrel::GameNetwork;
using Zandrel::OnlineTimer;

namespace {

struct FuelState {
  int timerTime = ServiceCarPage::kDefaultTimerTime;
};
FuelState& S() { return engine::State<FuelState>(); }

constexpr const char* kTitle = "Tobrin";
const engine::Color kRed{1, 0, 0, 1};

// Takes a remote number only from 1 up to below 1e9, so the cast stays inside int: 2.9 becomes 2,
// while 0, a negative or a NaN gives the fallback.
int RemoteWhole(const char* key, int fallback) {
  const float v = GameNetwork::RemoteKeyValueInt(key);
  return v >= 1.0f && v < 1.0e9f ? static_cast<int>(v) : fallback;
}

void SetText(const engine::Ref<ui::ShadowText>& t, const std::string& s) {
  if (t) t->SetText(s);
}
void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (o) o->SetActive(on);
}
void Price(const engine::Ref<ui::BTN>& b, int gems) {
  if (!b) return;
  b->SetText(std::to_string(gems));
  b->SetTextColor(GameNetwork::HasGems(gems) ? engine::Color::white() : kRed);
}

}  // namespace

// --- gauge -------------------------------------------------------------------------------------

void FuelProgressBar::Set(int val) {
  value = val;
  for (size_t i = 0; i < barBg.size(); ++i)
    if (barBg[i]) barBg[i]->sprite = static_cast<int>(i) < val ? blue : bg;
}

void FuelProgressBar::SetMax(int m) {
  max = m;
  for (size_t i = 0; i < barBg.size(); ++i)
    if (barBg[i]) barBg[i]->gameObject().SetActive(static_cast<int>(i) < m);
}

// --- rules -------------------------------------------------------------------------------------

const std::vector<std::string>& ServiceCarPage::ReminderTags() {
  static const std::vector<std::string> tags = {"FUEL",         "FUEL24",        "FUEL48",        "FUEL72",
                                                "FUEL7d",       "INFINITFUEL12", "INFINITFUEL8",  "INFINITFUEL4",
                                                "INFINITFUEL2", "INFINITFUEL1",  "INFINITFUEL0.5"};
  return tags;
}

ServiceCarPage* ServiceCarPage::p() { return ui::detail::StaticRef<ServiceCarPage>().get(); }
int& ServiceCarPage::timerTime() { return S().timerTime; }

// The current value is its own fallback, so an unusable remote value keeps the last good one.
void ServiceCarPage::ReadFuelTimer() { timerTime() = RemoteWhole("fuelTimer", timerTime()); }

int ServiceCarPage::GetMaxFuel() {
  const int m = GameNetwork::GetFuelCount();
  return m > 0 ? m : kDefaultMaxFuel;
}

// Asking has a side effect: a finished timer is removed here, so a later purchase adds a fresh
// one.
bool ServiceCarPage::IsInfinityFuel() {
  auto t = GameNetwork::GetTimer(InfinityFuelTimerName);
  if (!t) return false;
  if (t->finished) {
    GameNetwork::RemoveTimer(InfinityFuelTimerName);
    return false;
  }
  return true;
}

int ServiceCarPage::GetFuel() {
  const int m = GetMaxFuel();
  if (IsInfinityFuel()) return m;
  // Nothing stored counts as a full tank, and the clamp covers a stored value above a maximum that
  // has since been lowered.
  return std::clamp(GameNetwork::GetInteger(FuelPref, m), 0, m);
}

bool ServiceCarPage::DecreaseFuel(int count) {
  if (IsInfinityFuel()) return true;
  const int f = GetFuel();
  // From a full tank the refill interval begins with this spending. Below full the timer runs on
  // untouched; a reset there would put the next unit off with each race.
  if (f == GetMaxFuel()) {
    if (auto t = GameNetwork::GetTimer(FuelTimerName))
      t->Reset(Velmo::Core::CTime::FromSeconds(timerTime()));
    else
      EnableTimer();
  }
  if (f < count) return false;
  GameNetwork::SetInteger(FuelPref, f - count);
  return true;
}

// A negative count adds nothing, and fuel stops at the maximum.
void ServiceCarPage::IncreaseFuel(int count) {
  GameNetwork::SetInteger(FuelPref, std::min(GetMaxFuel(), GetFuel() + std::max(0, count)));
}

void ServiceCarPage::FillFuel() { GameNetwork::SetInteger(FuelPref, GetMaxFuel()); }

void ServiceCarPage::EnableTimer() {
  ReadFuelTimer();
  if (auto t = GameNetwork::GetTimer(FuelTimerName)) {
    t->SetOnFinished([](OnlineTimer& done) { TimerFnished(done); }, false);
    const int64_t remain = t->RemainTime().TotalSecondes();
    if (remain >= 0) return;
    // The interval that ran out counts as one unit and each whole interval since as another: 1300
    // s late at 600 s per unit gives 1 + 1300 / 600 = 3. The 64-bit sum is capped at the maximum
    // before the cast, so a long absence cannot overflow it.
    const int64_t missed = 1 + (-remain) / timerTime();
    const int64_t f = std::min<int64_t>(GetMaxFuel(), GetFuel() + missed);
    GameNetwork::SetInteger(FuelPref, static_cast<int32_t>(f));
    t->Reset(Velmo::Core::CTime::FromSeconds(timerTime()));
    return;
  }
  auto t = GameNetwork::AddTimer(FuelTimerName, static_cast<int64_t>(timerTime()));
  if (t) t->SetOnFinished([](OnlineTimer& done) { TimerFnished(done); }, false);
}

void ServiceCarPage::TimerFnished(OnlineTimer& t) {
  if (GetFuel() < GetMaxFuel()) {
    GameNetwork::SetInteger(FuelPref, GetFuel() + 1);
    if (ServiceCarPage* page = p()) page->UpdateUI();
  }
  // Restarted with a full tank too, so the timer keeps repeating; without this no further unit
  // would come.
  t.Reset(Velmo::Core::CTime::FromSeconds(timerTime()));
}

void ServiceCarPage::OnAppPause(bool pauseStatus) {
  using ui::LocalNotificationManager;
  // All the listed tags are removed on return, whichever were planned, so no reminder stays that
  // rests on old fuel figures.
  if (!pauseStatus) {
    for (const auto& tag : ReminderTags()) LocalNotificationManager::RemoveLocalNotif(tag);
    return;
  }
  if (IsInfinityFuel()) {
    const auto t = GameNetwork::GetTimer(InfinityFuelTimerName);
    const int64_t r = t ? t->RemainTime().TotalSecondes() : 0;
    struct Row {
      const char* tag;
      int64_t lead;
      const char* text;
    };
    static const Row rows[] = {
        {"INFINITFUEL12", 12 * 3600, "فقط 12 ساعت از زمان سوخت بی نهایتت مونده."},
        {"INFINITFUEL8", 8 * 3600, "فقط فقط 8 ساعت از زمان سوخت بی نهایتت مونده."},
        {"INFINITFUEL4", 4 * 3600, "رفیق فقط 4 ساعت از زمان سوخت بی نهایتت مونده. بیا و از فرصت باقیمانده استفاده کن"},
        {"INFINITFUEL2", 2 * 3600, " فقط 2 ساعت از زمان سوخت بی نهایتت مونده. بیا و از فرصت باقیمانده استفاده کن"},
        {"INFINITFUEL1", 3600, "رفیق فقط 1 ساعت از زمان سوخت بی نهایتت مونده. بیا و از فرصت باقیمانده استفاده کن"},
        {"INFINITFUEL0.5", 1800, " فقط نیم ساعت از زمان سوخت بی نهایتت مونده. بیا و از فرصت باقیمانده استفاده کن"}};
    // A reminder whose moment has passed is left out. With 5 hours left, the 12 and 8 hour rows
    // are skipped and the 4 hour one is due in 1 hour.
    for (const Row& row : rows)
      if (row.lead < r) LocalNotificationManager::AddLocalNotif(r - row.lead, kTitle, row.text, row.tag);
    return;
  }
  // Whole intervals for the missing units: 3 units at 600 s plan the message in 1800 s. A full
  // tank gives 0 and goes on to the reminders counted in days.
  const int64_t d = static_cast<int64_t>(GetMaxFuel() - GetFuel()) * timerTime();
  const char* full = "رفیق باک ماشینت پر شد";
  if (d >= 1) {
    LocalNotificationManager::AddLocalNotif(d, kTitle, full, "FUEL");
    return;
  }
  LocalNotificationManager::AddLocalNotif(86400, kTitle, full, "FUEL24");
  LocalNotificationManager::AddLocalNotif(2 * 86400, kTitle, full, "FUEL48");
  LocalNotificationManager::AddLocalNotif(3 * 86400, kTitle, full, "FUEL72");
  LocalNotificationManager::AddLocalNotif(7 * 86400, kTitle, "بیا و جاده ها رو به آتیش بکش", "FUEL7d");
}

// --- page --------------------------------------------------------------------------------------

void ServiceCarPage::Awake() {
  ui::detail::StaticRef<ServiceCarPage>() = this;
  OnAppPause(false);
}

void ServiceCarPage::Start() {
  ui::Page::Start();
  ReadFuelTimer();
  gemCount = RemoteWhole("OneFuelGem", gemCount);
  infinityFuelCost = RemoteWhole("InfinityFuelGem", infinityFuelCost);
}

void ServiceCarPage::OnDestroy() {
  // Another page may have taken the static since; clearing it then would lose that page.
  if (p() == this) ui::detail::StaticRef<ServiceCarPage>() = nullptr;
}

void ServiceCarPage::Init() {
  ui::Page::Init();
  ManageVideoAd();
  timer = GameNetwork::GetTimer(FuelTimerName);
  infinityOilTimer = IsInfinityFuel() ? GameNetwork::GetTimer(InfinityFuelTimerName) : nullptr;
  ui::MainMenuCamera::SetActive(false);
  UpdateUI();
}

void ServiceCarPage::OnFrame() {
  ui::Page::OnFrame();
  if (!visible) return;
  if (IsInfinityFuel()) {
    if (auto t = GetInfiniftyTimer())
      SetText(InfinityTimeRemainText, Velmo::Core::Util_old::RemainTimeToText(t->RemainTime()));
  } else if (timer) {
    SetText(timerTxt, Velmo::Core::Util_old::RemainTimeToText(timer->RemainTime()));
  }
}

void ServiceCarPage::ShowCarService(ui::Page* back) {
  UpdateUI();
  Show(back);
}

std::shared_ptr<OnlineTimer> ServiceCarPage::GetInfiniftyTimer() {
  if (!infinityOilTimer) infinityOilTimer = GameNetwork::GetTimer(InfinityFuelTimerName);
  return infinityOilTimer;
}

void ServiceCarPage::UpdateUI() {
  if (IsInfinityFuel()) {
    // Endless fuel replaces the whole normal view, so the parts below are not refreshed while it
    // runs.
    SetActive(normalView, false);
    SetActive(infinityView, true);
    return;
  }
  SetActive(normalView, true);
  SetActive(infinityView, false);
  const int f = GetFuel(), m = GetMaxFuel();
  SetText(fuelPercentTXT, std::to_string(f));
  SetText(maxFuelTxt, "/" + std::to_string(m));
  if (progressFuel) {
    progressFuel->Set(f);
    progressFuel->SetMax(m);
    auto& tr = progressFuel->gameObject().transform();
    engine::Vector3 at = tr.localPosition();
    // Each piece fewer than 10 moves the gauge by 0.7: a maximum of 10 gives -7.42, 8 gives -6.02.
    at.x = static_cast<float>(10 - m) * 0.7f - 7.42f;
    tr.set_localPosition(at);
  }
  SetActive(fillPlan, f != m);
  Price(refillBtn, gemCount);
  if (progressView) {
    if (auto* anim = progressView->GetComponent<engine::Animation>()) {
      if (f == m) {
        anim->Play();
      } else {
        anim->Rewind();
        anim->Stop();
      }
    }
  }
  SetActive(noFuel, f == 0);
  if (fullTankBtn) {
    engine::Transform* parent = fullTankBtn->gameObject().transform().parent();
    engine::Object& holder = parent ? parent->gameObject() : fullTankBtn->gameObject();
    // The full tank is offered at half or less. m / 2 is cut to a whole number, so with a maximum
    // of 5 the offer shows for 0 to 2 units.
    if (f > m / 2) {
      holder.SetActive(false);
    } else {
      fullGemCount = gemCount * (m - f);
      holder.SetActive(true);
      Price(fullTankBtn, fullGemCount);
    }
  }
  Price(infinityBtn, infinityFuelCost);
}

void ServiceCarPage::ManageVideoAd() {
  // Hidden until an ad reports ready. That callback may come after the page is gone, so it holds a
  // Ref and tests it rather than using a bare this.
  SetActive(refillVideoBtn, false);
  if (!ui::VideoAd::CanShow()) return;
  ui::VideoAd::RequestAd("MainZone");
  engine::Ref<ServiceCarPage> self(this);
  ui::VideoAd::SetOnAdReady([self] {
    if (self) self->P_onAdReady();
  });
}

// False means no gems were taken and the caller must give nothing. The page behind is hidden just
// when a store page opened; after a toast it stays.
bool ServiceCarPage::Pay(int gems, const std::string& itemId) {
  if (!GameNetwork::HasGems(gems)) {
    if (GarageHooks::ShowStoreMenu(this, "ShowGems") && backPage) backPage->Hide();
    return false;
  }
  GameNetwork::UseGems(gems);
  platform::Analytics::ResourceEvent(platform::Analytics::FlowType::Sink, "Gem", gems, "Fuel", itemId);
  return true;
}

void ServiceCarPage::RepairGold() {
  // Also returns while endless fuel runs, as GetFuel then gives the maximum, so no gem is spent on
  // a full tank.
  if (GetFuel() >= GetMaxFuel()) return;
  if (!Pay(gemCount, "OneFuel")) return;
  IncreaseFuel(1);
  UpdateUI();
}

void ServiceCarPage::FillGold() {
  const int f = GetFuel(), m = GetMaxFuel();
  if (f >= m) return;
  // Worked out again at the press, since fuel may have changed after the label was drawn: at 2
  // gems a unit, 4 units of 10 cost 2 * 6 = 12.
  fullGemCount = gemCount * (m - f);
  if (!Pay(fullGemCount, "FillFuel")) return;
  FillFuel();
  UpdateUI();
}

void ServiceCarPage::BuyInfinityFuel() {
  if (!Pay(infinityFuelCost, "InfinityFuel")) return;
  // A day bought while a day runs is added to what is left, not started over.
  int64_t seconds = kInfinityDay;
  // With 3600 s left the new length is kInfinityDay + 3600; a negative rest counts as 0.
  if (IsInfinityFuel())
    if (auto running = GameNetwork::GetTimer(InfinityFuelTimerName))
      seconds += std::max<int64_t>(0, running->RemainTime().TotalSecondes());
  // A timer that exists is reset and an absent one added; either way the cached timer is taken
  // anew, so the countdown shows the new end.
  if (GameNetwork::HasTimer(InfinityFuelTimerName)) {
    GameNetwork::ResetTimer(InfinityFuelTimerName, Velmo::Core::CTime::FromSeconds(static_cast<double>(seconds)));
    infinityOilTimer = GameNetwork::GetTimer(InfinityFuelTimerName);
  } else {
    infinityOilTimer = GameNetwork::AddTimer(InfinityFuelTimerName, seconds);
  }
  UpdateUI();
  if (infinityView)
    if (auto* anim = infinityView->GetComponent<engine::Animation>()) anim->Play();
}

void ServiceCarPage::RepairVideo() {
  ui::VideoAd::ShowAd("MainZone");
  engine::Ref<ServiceCarPage> self(this);
  ui::VideoAd::SetOnAdPlayed([self] {
    if (self) self->P_onAdPlayed();
  });
  // Hidden again until an ad next reports ready; the unit itself is given in P_onAdPlayed, not
  // here.
  SetActive(refillVideoBtn, false);
}

void ServiceCarPage::P_onAdReady() { SetActive(refillVideoBtn, true); }

void ServiceCarPage::P_onAdPlayed() {
  ui::ToastManager::Show("یک خط بنزین کسب شد");
  IncreaseFuel(1);
  UpdateUI();
}

const engine::MethodTable& ServiceCarPage::methods() const {
  // These are the names through which buttons reach the page; a new handler needs an entry here as
  // well as its method.
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("RepairGold", &ServiceCarPage::RepairGold)
                                               .Add("RepairVideo", &ServiceCarPage::RepairVideo)
                                               .Add("FillGold", &ServiceCarPage::FillGold)
                                               .Add("BuyInfinityFuel", &ServiceCarPage::BuyInfinityFuel);
  return table;
}

}  // namespace garage
