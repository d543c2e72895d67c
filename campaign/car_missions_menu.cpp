/*
 * Shows one car's daily missions as rows of ready-made texts and flags. Init and the two car
 * buttons first change the car on display, then make it the mission manager's current car, and
 * only then call Refresh, which builds the rows from the manager's current set. The rows hold
 * copies, so a claim goes through the manager and is then noted in the row itself. Without a
 * manager the page has no rows.
 */
#include "campaign/car_missions_menu.h"

#include "campaign/daily_car_mission_manager.h"
#include "core/ctime.h"
#include "core/util_old.h"
#include "engine/runtime.h"
#include "frontend/menu_manager.h"
#include "garage/car_data.h"
#include "network/game_network.h"
#include "ui/main_menu_camera.h"

namespace campaign {

using Zandrel::GameNetwork;

namespace {
struct MenuState {
  CarMissionsMenu* page = nullptr;
};
MenuState& State() { return engine::State<MenuState>(); }
}  // namespace

void DailyCarMissionRowItem::Init(const std::string& car, const DailyCarMission& m) {
  carCodeName = car;
  mission = m;
  titleTxt = m.ToString();
  // The text drops the fraction while the bar keeps it: a value of 3.7 out of 10 reads 3/10.
  progressTxt = std::to_string(static_cast<int>(m.value)) + "/" + std::to_string(m.total);
  progressMax = static_cast<float>(m.total);
  progressValue = m.value;
  doneTik = m.isDone();
  claimButton = m.isDone() && !m.claimed;
  gemIcon = m.gemReward > 0;
  // Gems win over coins: with 2 gems and 500 coins the row shows +2 beside the gem icon.
  prizeTxt = "+" + std::to_string(gemIcon ? m.gemReward : m.coinReward);
  prizeShown = !m.claimed;
  completed = m.claimed;
}

bool DailyCarMissionRowItem::ClaimPrize() {
  if (mission.claimed) return false;
  DailyCarMissionManager* missions = DailyCarMissionManager::p();
  // The row changes only after the manager accepts the claim, so a refused claim leaves the button
  // as it was.
  if (!missions || !missions->ClaimAndDoneMission(carCodeName, mission.type, mission.param)) return false;
  mission.claimed = true;
  prizeShown = claimButton = false;
  completed = true;
  return true;
}

CarMissionsMenu* CarMissionsMenu::p() { return State().page; }
void CarMissionsMenu::Awake() { State().page = this; }
void CarMissionsMenu::OnDestroy() {
  if (State().page == this) State().page = nullptr;
}

void CarMissionsMenu::Init() {
  ui::MainMenuCamera::SetCarCamera(true);
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 5.0f, 10.0f);
  if (frontend::MenuManager* menu = frontend::MenuManager::p()) {
    const int cars = static_cast<int>(GameNetwork::GetPublicObjectsByTag("CAR").size());
    if (cars > 0) {
      // The day's index wraps over the number of cars, so 7 with 3 cars gives 1; the test above
      // also keeps the remainder from dividing by zero.
      menu->ShowMyCar(DailyCarMissionManager::GetTodayCarIndex() % cars);
      if (auto car = garage::CarData::LoadPlayerCar(frontend::MenuManager::currentCarCodeName()))
        if (auto* missions = DailyCarMissionManager::p()) missions->SetCurrentCar(*car);
    }
  }
  Refresh();
  if (auto* missions = DailyCarMissionManager::p())
    if (missions->missionDoneObj) missions->missionDoneObj->SetActive(false);
}

void CarMissionsMenu::OnHideMenu() { ui::MainMenuCamera::SetCarCamera(false); }

void CarMissionsMenu::Refresh() {
  dailyMissionRows.clear();
  carShown.clear();
  DailyCarMissionManager* missions = DailyCarMissionManager::p();
  const DailyCarMissionSet* set = missions ? missions->currentCarDailyMissionSet() : nullptr;
  if (!set) return;
  carShown = set->carCodeName;
  for (size_t i = 0; i < set->missions.size() && i < 4; ++i) {
    DailyCarMissionRowItem row;
    row.Init(set->carCodeName, set->missions[i]);
    dailyMissionRows.push_back(std::move(row));
  }
}

void CarMissionsMenu::OnFrame() {
  Page::OnFrame();
  if (++optmz % 20 != 0) return;
  const auto now = GameNetwork::GetServerDateTime();
  // Time to the next midnight: at 22:30 it is 1 h 30 min. At midnight exactly it is a whole day,
  // which is why days are passed on too.
  const auto left = now.Date().AddDays(1) - now;
  timeRemainTxt = Velmo::Core::Util_old::RemainTimeToText(
      Velmo::Core::CTime(left.Days(), left.Hours(), left.Minutes(), left.Seconds()));
}

void CarMissionsMenu::NextCar() {
  if (frontend::MenuManager* menu = frontend::MenuManager::p()) menu->NextMyCars();
  if (auto car = garage::CarData::LoadPlayerCar(frontend::MenuManager::currentCarCodeName()))
    if (auto* missions = DailyCarMissionManager::p()) missions->SetCurrentCar(*car);
  Refresh();
}

void CarMissionsMenu::PrevCar() {
  if (frontend::MenuManager* menu = frontend::MenuManager::p()) menu->PrevMyCars();
  if (auto car = garage::CarData::LoadPlayerCar(frontend::MenuManager::currentCarCodeName()))
    if (auto* missions = DailyCarMissionManager::p()) missions->SetCurrentCar(*car);
  Refresh();
}

const engine::MethodTable& CarMissionsMenu::methods() const {
  // Built once, on the first call. The qualified call to Page::methods skips virtual dispatch; a
  // plain call would come back here while the table is still being built.
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("NextCar", &CarMissionsMenu::NextCar)
                                               .Add("PrevCar", &CarMissionsMenu::PrevCar);
  return table;
}

}  // namespace campaign
