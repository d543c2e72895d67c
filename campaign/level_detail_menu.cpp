/*
 * Fills the pages shown before a race and turns the chosen game into a race request. A Display
 * method stores which game is meant and shows the page; Init looks its record up and draws it,
 * keeping the pointer in gl for StartGame. Both StartGame methods pass through TakeFuel and then
 * Launch, which writes the request into static state, plays a dialogue if there is one and loads
 * the scene. The order matters, since fuel is spent before the request is built, so whatever can
 * refuse a start has to be tested earlier.
 */
#include "campaign/level_detail_menu.h"

#include <charconv>

#include "campaign/campaign_hooks.h"
#include "campaign/dialogue_menu.h"
#include "engine/animation.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "frontend/menu_manager.h"
#include "garage/atolie.h"
#include "garage/car_data.h"
#include "garage/car_logo_name_viewer.h"
#include "garage/car_upgrade.h"
#include "garage/service_car_page.h"
#include "garage/upgrade_menu.h"
#include "race/offline_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/loading_manager.h"
#include "ui/main_menu_camera.h"
#include "ui/menu_sound_manager.h"
#include "ui/tutorial_manager.h"
#include "vehicle/car.h"

namespace campaign {

namespace {

using GameType = race::GameProperty::GameType;
constexpr const char* kFunnel = "FirstSession";

// Backs SecondaryGameDetailMenu::p(). The level page has no entry here.
struct DetailState {
  engine::Ref<SecondaryGameDetailMenu> secondary;
};
DetailState& State() { return engine::State<DetailState>(); }

// An unset reference is passed over in these helpers, so a scene may leave out a text or object
// and Init needs no test for each.
void SetText(const engine::Ref<ui::CustomTextMesh>& t, const std::string& text) {
  if (ui::CustomTextMesh* m = t.get()) m->SetText(text);
}
void SetText(const engine::Ref<ui::ShadowText>& t, const std::string& text) {
  if (ui::ShadowText* m = t.get()) m->SetText(text);
}
void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* obj = o.get()) obj->SetActive(on);
}
// The object holding a text: the box it is shown in.
engine::Object* Parent(const engine::Ref<ui::ShadowText>& t) {
  // A text without a parent stands in for its own box, so the result is null only when the
  // reference is empty.
  engine::Object* o = t ? &t->gameObject() : nullptr;
  engine::Transform* parent = o ? o->transform().parent() : nullptr;
  return parent ? &parent->gameObject() : o;
}

ui::TutorialManager::TutorialState* Hint(const char* name) {
  ui::TutorialManager* t = ui::TutorialManager::p();
  return t ? t->GetState(name) : nullptr;
}

void MarkShown(const char* name) {
  // A hint already shown is left alone, so SetShowed is not called again at each start of a race.
  if (auto* s = Hint(name); s && !s->shown) s->SetShowed(true);
}

std::string Shortest(float v) {
  char buf[32];
  // Writes the fewest digits that read back as the same float, whatever the locale: 60.0 becomes
  // "60" and 2.5 stays "2.5", with no trailing zeros.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : "0";
}

// "12,500": the reward with thousands separated.
std::string Grouped(int32_t v) {
  // Widened to 64 bits before the sign is turned, because the lowest int32_t has no positive
  // counterpart in 32 bits.
  std::string digits = std::to_string(v < 0 ? -static_cast<int64_t>(v) : v);
  // Working from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
  // then at 1, giving "1,234,567". Three digits start at 0 and get none.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return (v < 0 ? "-" : "") + digits;
}

}  // namespace

// A picture of the car of that record put on the renderer; a record that cannot be read shows none.
void ShowCar(const engine::Ref<engine::Renderer>& renderer, const nlohmann::json& record, int size) {
  engine::Renderer* r = renderer.get();
  if (!r) return;
  std::shared_ptr<engine::Texture2D> picture;
  if (record.is_object() && record.contains("name")) picture = garage::Atolie::GetImage(std::make_shared<garage::CarData>(record), size);
  // Set even when there is no picture, so the renderer does not go on showing the car of an
  // earlier call.
  r->material.SetTexture("_MainTex", picture);
}

// --- shared ---

vehicle::Car* DetailPage::CurrentCar() {
  frontend::MenuManager* m = frontend::MenuManager::p();
  return m ? m->currentCar.get() : nullptr;
}

int32_t DetailPage::CurrentCarScore() {
  const vehicle::Car* car = CurrentCar();
  // Without a car the score counts as 0, which is below any positive recommended score.
  return car ? car->score : 0;
}

void DetailPage::ShowUpgradeCar() {
  if (ui::Page* u = upgradeMenu.get()) u->Show(this);
  Hide();
}

void DetailPage::FocusUpgrade(int32_t recommended) {
  // Difficulties 2 and 3 are the ones for which the level page also advises strengthening the car,
  // so button and advice go together.
  const int32_t d = ChapterLevelManager::CalculateDifficulty(CurrentCarScore(), recommended);
  if ((d == 2 || d == 3) && upgradeBtn)
    if (auto* anim = upgradeBtn->GetComponent<engine::Animation>()) anim->Play("ButtonFocusLoop");
}

void DetailPage::ShowCurrentCar() {
  vehicle::Car* car = CurrentCar();
  if (garage::CarLogoNameViewer* header = logoNameViewer.get()) header->SetCarObject(car ? &car->gameObject() : nullptr);
}

// Call this after every other check, as a true result means the fuel is already gone. With one
// unit left the race starts and the tank is empty; at zero the player is sent to the fuel page,
// the service page if it exists and fuelMenu otherwise.
bool DetailPage::TakeFuel() {
  if (garage::ServiceCarPage::GetFuel() <= 0) {
    frontend::HeaderMenu::SetProfileView(false, false, false);
    if (garage::ServiceCarPage* fuel = garage::ServiceCarPage::p()) {
      // Refreshed before it is shown, so the page opens with current figures.
      fuel->UpdateUI();
      fuel->ShowCarService(this);
    } else if (ui::Page* page = fuelMenu.get()) {
      page->Show(this);
    }
    return false;
  }
  // The decrease can still be refused after the check above; the race then doesn't start, and no
  // fuel page is shown.
  if (!garage::ServiceCarPage::DecreaseFuel(1)) return false;
  if (garage::CarLogoNameViewer* header = logoNameViewer.get()) header->UpdateFuel();
  return true;
}

// All the static state is written before the dialogue or the loading starts, because the scene
// change comes later from a coroutine that knows only the scene's name.
void DetailPage::Launch(race::GameProperty gp, const std::string& scene, const std::string& dialogue, bool tutorialStep) {
  // The record is copied, so the race has its own. With no menu manager or no current car, the
  // earlier value stays.
  if (const nlohmann::json* car = frontend::MenuManager::p() ? frontend::MenuManager::p()->GetCurrentCarData() : nullptr)
    race::OfflineGameManager::myCarData() = *car;
  race::UniversalGameMnager::_gameProperty() = std::move(gp);
  race::UniversalGameMnager::_isTutorial() = false;
  frontend::FirstMenu::returninFromGame() = true;
  frontend::FirstMenu::returnPage() = "ShowStory";
  const DialogueClip* clip = ChapterLevelManager::GetDialogue(dialogue);
  if (!clip) {
    StartRoutine(LaunchSteps(scene, tutorialStep), "LaunchSteps");
    return;
  }
  // The end action may run many frames later, so it holds a reference and asks again whether the
  // page exists, instead of keeping a bare pointer. The scene name is captured as a copy for the
  // same reason. Where the scene has no dialogue page, Play runs the action at once and the race
  // still starts.
  engine::Ref<DetailPage> me(this);
  DialogueMenu::Play(clip, [me, scene, tutorialStep] {
    if (DetailPage* page = me.get()) page->StartRoutine(page->LaunchSteps(scene, tutorialStep), "LaunchSteps");
  });
}

// The scene name is taken by value because the coroutine goes on after its caller has returned.
engine::Routine DetailPage::LaunchSteps(std::string scene, bool tutorialStep) {
  if (ui::MenuSoundManager* s = ui::MenuSoundManager::p()) {
    s->playMusic = false;
    s->PlayEngineStart(0);
  }
  // Half a second for the engine sound before loading begins.
  co_await engine::WaitSeconds(0.5);
  if (tutorialStep) ui::TutorialManager::TutorialStep(33, kFunnel);
  ui::LoadingManager::LoadScene(scene);
}

// --- the level page ---

void LevelDetailMenu::DisplayLevel(ui::Page* back, int32_t c, int32_t l) {
  // Init finds the level by these two fields, so they must be set before the page is shown.
  chapter = c;
  level = l;
  Show(back);
}

void LevelDetailMenu::Init() {
  Page::Init();
  ui::MainMenuCamera::SetActive(false);
  ShowCurrentCar();
  if (engine::Camera* c = camera.get()) ui::MainMenuCamera::SetCamera(c, -1.0f, 8.0f);
  // The page only borrows the record. When none is found, gl is null, the rest of the page is left
  // as it was and StartGame does nothing.
  gl = ChapterLevelManager::GetGameLevelData(chapter, level);
  if (!gl) {
    engine::Log::Error("LevelDetailMenu: there is no level " + std::to_string(level) + " in chapter " +
                       std::to_string(chapter));
    return;
  }
  SetText(titleTxt, gl->title);
  SetText(levelCarScoreTxt, std::to_string(gl->recomandedScore));
  const int32_t score = CurrentCarScore();
  engine::Object* box = Parent(mycarMoghayeseTXT);
  // The player's own score appears only as a warning: 480 against a recommended 500 shows the box,
  // 500 hides it. A level with a character hides it whatever the score.
  if (score >= gl->recomandedScore || !gl->charachter.empty()) {
    if (box) box->SetActive(false);
  } else {
    if (box) box->SetActive(true);
    SetText(mycarMoghayeseTXT, std::to_string(score));
    if (auto* s = Hint("first_MustUpdate"); s && !s->shown) {
      // Marked at once, so this window opens a single time, unlike the one at the end of Init.
      s->SetShowed(true);
      if (tutorials.size() > 1 && tutorials[1]) tutorials[1]->Show();
    }
  }
  const int32_t d = ChapterLevelManager::CalculateDifficulty(score, gl->recomandedScore);
  SetText(descTxt, d == 2 || d == 3 ? "برای برنده شدن در این بازی بهتره ماشینتو تقویت کنی" : "");
  FocusUpgrade(gl->recomandedScore);
  SetText(typeTxt, gl->desc);
  SetText(coinReward, "+" + std::to_string(gl->firstCointReward));
  const auto flags = gl->missionSet.GetStarsArray();
  // Boxes beyond the flags are switched off: with five boxes and three flags, the last two are
  // cleared rather than left from another level.
  for (size_t i = 0; i < stars.size(); ++i)
    if (ui::CheckBox* cb = stars[i].get()) cb->SetValue(i < flags.size() && flags[i]);
  SetActive(tik, gl->missionSet.positionStars == 3);
  const auto& missions = gl->missionSet.missions;
  // The page has room for two missions; further ones are not listed.
  SetText(missionTxt0, missions.size() > 0 ? missions[0].ToString() : "");
  SetText(missionTxt1, missions.size() > 1 ? missions[1].ToString() : "");
  if (engine::SpriteRenderer* portrait = charachter.get()) {
    engine::Transform* parent = portrait->transform().parent();
    // The portrait is shown and hidden through its parent, or by itself when it has none.
    engine::Object* holder = parent ? &parent->gameObject() : &portrait->gameObject();
    if (!gl->charachter.empty()) {
      portrait->sprite = engine::Sprites::Load(gl->charachter);
      holder->SetActive(true);
      SetText(charachterNameTxt, gl->charachterName);
    } else {
      holder->SetActive(false);
    }
  }
  if (ui::BudgetCount* badge = availabeUpgradeBidget.get()) {
    vehicle::Car* car = CurrentCar();
    garage::CarUpgrade* upgrade = car ? car->gameObject().GetComponent<garage::CarUpgrade>() : nullptr;
    // A missing car or a car without upgrades counts as zero.
    const int count = upgrade ? garage::UpgradeMenu::GetAvailableUpgradeCount(*upgrade) : 0;
    badge->Set(count > 0 ? std::to_string(count) : "");
  }
  // The hint is not marked here but in StartGame, so the step is reported and the window opens on
  // each visit until a race has been started from this page.
  if (auto* s = Hint("first_DetailMenu"); s && !s->shown) {
    ui::TutorialManager::TutorialStep(31, kFunnel);
    if (!tutorials.empty() && tutorials[0]) tutorials[0]->Show();
  }
}

void LevelDetailMenu::StartGame() {
  // Tested before TakeFuel, so a page without a level costs no fuel.
  if (!gl) return;
  if (!TakeFuel()) return;
  race::GameProperty gp;
  gp.type = GameType::offlineRace;
  gp.chapter = chapter;
  gp.level = level;
  gp.levelIndex = gl->levelIndex;
  gp.targetLaps = gl->targetLaps;
  gp.recomandedScore = gl->recomandedScore;
  // This is a pointer into the level's record, not a copy, so the record has to live as long as
  // the mission set is in use.
  MissionManager::_missionSet() = &gl->missionSet;
  // Starting a race completes the way through the first menus, so their hints are all settled
  // together.
  for (const char* name : {"first_FirstMenu", "first_StroyMenu", "first_DetailMenu"}) MarkShown(name);
  ui::TutorialManager::TutorialStep(32, kFunnel);
  Launch(std::move(gp), gl->levelName, gl->beforeLevelClip, true);
}

void LevelDetailMenu::ShowLeaderboard() {
  // The page steps aside only when the hook reports true; otherwise the player stays here.
  if (CampaignHooks::ShowLevelLeaderboard(this, chapter, level)) Hide();
}

const engine::MethodTable& LevelDetailMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("StartGame", &LevelDetailMenu::StartGame)
                                               .Add("ShowUpgradeCar", &LevelDetailMenu::ShowUpgradeCar)
                                               .Add("ShowLeaderboard", &LevelDetailMenu::ShowLeaderboard);
  return table;
}

// --- ladder cells ---

void LaderGameItemView::SetData(int i, const LaderGameItemData& race) {
  index = i;
  // The cell keeps the address of the race, so the list it comes from must outlive the cell and
  // must not be reallocated.
  item = &race;
  // Races are counted from 0 in the data and from 1 on the screen.
  SetText(raceNumberTxt, "مسابقه شماره " + std::to_string(i + 1) + " ");
  SetText(rewardTxt, Grouped(race.reward));
  SetText(levelCarScoreTxt, std::to_string(race.recomandedScore));
  const int32_t score = DetailPage::CurrentCarScore();
  SetText(mycarMoghayeseTXT, std::to_string(score));
  // As on the level page, the player's score is worth showing only when it falls short.
  if (engine::Object* box = Parent(mycarMoghayeseTXT)) box->SetActive(score < race.recomandedScore);
  SetActive(doneObject, race.isDone);
  if (!race.otherPlayers.empty()) ShowCar(carImage, engine::ReadJson(race.otherPlayers.front().jsonStr), 300);
}

void LaderGameItemView::SetFocused() {
  // Repeated calls must not restart the animation. A new cell counts as focused, so its first
  // SetFocused does nothing and its first SetUnFocused plays.
  if (focused) return;
  focused = true;
  if (auto* a = GetComponent<engine::Animation>()) a->Play("LaderEnable");
}

void LaderGameItemView::SetUnFocused() {
  if (!focused) return;
  focused = false;
  if (auto* a = GetComponent<engine::Animation>()) a->Play("LaderDisbale");
}

const engine::MethodTable& LaderGameItemView::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("SetFocused", &LaderGameItemView::SetFocused)
                                               .Add("SetUnFocused", &LaderGameItemView::SetUnFocused);
  return table;
}

// --- the side-game page ---

SecondaryGameDetailMenu* SecondaryGameDetailMenu::p() { return State().secondary.get(); }
void SecondaryGameDetailMenu::Awake() { State().secondary = this; }
void SecondaryGameDetailMenu::OnDestroy() {
  // Only the page that is still registered clears the entry.
  if (State().secondary == this) State().secondary = nullptr;
}

void SecondaryGameDetailMenu::DisplaySecondaryGame(ui::Page* back, int32_t c, int32_t i) {
  // Stored before Show, since Init looks the side game up by them.
  chapter = c;
  index = i;
  Show(back);
}

// Without a required car, any car will do. It is also true without a record, so StartGame tests gl
// on its own.
bool SecondaryGameDetailMenu::RightCar() const {
  if (!gl || gl->requiredCar.empty()) return true;
  return frontend::MenuManager::currentCarCodeName() == gl->requiredCar;
}

void SecondaryGameDetailMenu::Init() {
  Page::Init();
  ui::MainMenuCamera::SetActive(false);
  ShowCurrentCar();
  if (engine::Camera* c = camera.get()) ui::MainMenuCamera::SetCamera(c);
  gl = ChapterLevelManager::GetSecondaryGameLevelData(chapter, index);
  if (!gl) {
    engine::Log::Error("SecondaryGameDetailMenu: there is no side game " + std::to_string(index) + " in chapter " +
                       std::to_string(chapter));
    return;
  }
  FocusUpgrade(gl->recomandedScore);
  // The shorter of the two lists sets the limit here, so neither is read past its end.
  for (size_t i = 0; i < tiks.size() && i < gl->scoreRewards.size(); ++i) SetActive(tiks[i], gl->scoreRewards[i].isDone);
  const auto tint = [this](const engine::Color& c) {
    if (engine::SpriteRenderer* bg = BG.get()) bg->color = c;
  };
  // Each game type brings its own wording for a target, while the coins look the same in all of
  // them. In the drift game a target of 2.5 is written as "2.5" followed by the words for metres
  // of drift.
  const auto fillScores = [this](const std::function<std::string(float)>& scoreText) {
    // More texts than targets: only as many as both have.
    for (size_t i = 0; i < scores.size() && i < gl->scoreRewards.size(); ++i) SetText(scores[i], scoreText(gl->scoreRewards[i].score));
    for (size_t i = 0; i < rewards.size() && i < gl->scoreRewards.size(); ++i)
      SetText(rewards[i], "+" + std::to_string(gl->scoreRewards[i].rewardCoin));
  };
  // The same page serves all the side games, so the ladder of an earlier visit has to be emptied
  // and hidden before the targets are shown.
  const auto showContent = [this] {
    SetActive(content, true);
    if (ui::StepListVertical* l = listLader.get()) {
      l->Clear();
      l->gameObject().SetActive(false);
    }
  };
  switch (gl->type) {
    case GameType::offlineRace:
      showContent();
      SetText(titleTxt, "مسابقه دو نفره");
      tint(raceBgC);
      break;
    case GameType::offlineSpeed:
      showContent();
      SetText(titleTxt, "ثبت سرعت");
      SetText(titleDescTxt, "در زمان تعیین شده هرچی میتونی سرعت ثبت کن");
      SetText(timeText, " " + Shortest(gl->time) + "ثانیه");
      fillScores([](float s) { return "مجموع سرعت " + Shortest(s) + " km/h "; });
      tint(speedBgC);
      break;
    case GameType::offlinedrift:
      showContent();
      SetText(titleTxt, "دریفت");
      SetText(titleDescTxt, "در زمان تعيين شده دريفت بکش");
      SetText(timeText, " " + Shortest(gl->time) + "ثانیه");
      fillScores([](float s) { return " " + Shortest(s) + "متر دریفت"; });
      tint(driftBgC);
      break;
    // The ladder takes the place of the content block, and its cells carry their own numbers and
    // rewards.
    case GameType::offlineLader:
      SetActive(content, false);
      if (ui::StepListVertical* l = listLader.get()) l->gameObject().SetActive(true);
      FillLadder();
      tint(laderBgC);
      break;
    default: break;
  }
  if (engine::Renderer* picture = requiredCarImg.get()) {
    engine::Transform* parent = picture->transform().parent();
    engine::Object* holder = parent ? &parent->gameObject() : &picture->gameObject();
    holder->SetActive(!gl->requiredCar.empty());
    // ShowCar needs a record with a name, so one is made from the code name alone.
    if (!gl->requiredCar.empty()) ShowCar(requiredCarImg, nlohmann::json{{"name", gl->requiredCar}}, 700);
  }
  // A wrong car only fades the button to half; the refusal itself is in StartGame.
  if (ui::BTN* start = startBtn.get()) start->SetTextureColor(engine::Color(1.0f, 1.0f, 1.0f, RightCar() ? 1.0f : 0.5f));
  SetText(descTxt, std::to_string(gl->unlockStars));
}

void SecondaryGameDetailMenu::FillLadder() {
  ui::StepListVertical* list = listLader.get();
  if (!list || !gl) return;
  list->Clear();
  const int n = static_cast<int>(gl->laderGameDatas.size());
  // Cells go in from the last race to the first, so race i sits at place n - 1 - i. With five
  // races, race 0 is at place 4, and a current race of 2 scrolls to place 2.
  for (int i = n - 1; i >= 0; --i) {
    LaderGameItemView* cell = laderItem ? laderItem() : nullptr;
    // With no cell maker, or one that returns nothing, filling stops here and the cells already
    // added stay.
    if (!cell) break;
    cell->SetData(i, gl->laderGameDatas[i]);
    list->AddItem(&cell->gameObject());
  }
  list->ShowIndex(n - 1 - gl->GetLastLaderIndex(), false);
}

void SecondaryGameDetailMenu::StartGame() {
  // The car is checked before the fuel, so a wrong car costs nothing.
  if (!gl || !RightCar()) return;
  if (!TakeFuel()) return;
  race::GameProperty gp;
  gp.type = gl->type;
  gp.chapter = chapter;
  // A side game puts its index where a story level puts its number, and the type tells the two
  // apart.
  gp.level = index;
  gp.levelIndex = gl->levelIndex;
  gp.targetLaps = gl->targetLaps;
  gp.recomandedScore = gl->recomandedScore;
  gp.scoreRewards = gl->scoreRewards;
  gp.time = gl->time;
  // In a ladder the laps, score and opponents come from the current race and replace the values
  // set above. The test for an empty ladder also protects the clamp, whose upper bound would
  // otherwise be -1, below its lower one.
  if (gl->type == GameType::offlineLader && !gl->laderGameDatas.empty()) {
    const int n = static_cast<int>(gl->laderGameDatas.size());
    // Every race won: the last one is raced again.
    const int r = std::clamp(gl->GetLastLaderIndex(), 0, n - 1);
    const LaderGameItemData& race = gl->laderGameDatas[r];
    gp.targetLaps = race.targetLaps;
    gp.recomandedScore = race.recomandedScore;
    gp.others = race.otherPlayers;
    if (ui::StepListVertical* l = listLader.get()) l->ShowIndex(n - 1 - r, true);
  }
  // Side games have no missions, so the set of a story level started earlier must not carry over
  // into this race.
  MissionManager::_missionSet() = nullptr;
  Launch(std::move(gp), gl->levelName, "", false);
}

void SecondaryGameDetailMenu::ShowLeaderboard() {
  if (CampaignHooks::ShowSecondaryLeaderboard(this, chapter, index)) Hide();
}

const engine::MethodTable& SecondaryGameDetailMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("StartGame", &SecondaryGameDetailMenu::StartGame)
                                               .Add("ShowUpgradeCar", &SecondaryGameDetailMenu::ShowUpgradeCar)
                                               .Add("ShowLeaderboard", &SecondaryGameDetailMenu::ShowLeaderboard);
  return table;
}

}  // namespace campaign
