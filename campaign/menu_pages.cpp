/*
 * Builds the campaign's pages in code whenever a scene that needs them is loaded. InstallMenuPages
 * subscribes to scene loading; the menu scene gets the full set through BuildMenuPages, a race
 * scene just the dialogue page. BuildCampaignPages makes the objects and links them to each other,
 * and BuildMenuPages then ties them to the hub. The local builders each make one page, header or
 * list item, and the repeated items are handed over as functions that make one on demand. The map
 * comes first, because the story page takes over its progress line and camera.
 */
#include "campaign/menu_pages.h"

#include <algorithm>
#include <cmath>

#include "campaign/chapter_level_manager.h"
#include "campaign/daily_car_mission_manager.h"
#include "campaign/dialogue_menu.h"
#include "campaign/game_mode_menu.h"
#include "campaign/level_detail_menu.h"
#include "campaign/level_up_menu.h"
#include "campaign/map_camera.h"
#include "campaign/map_mapper.h"
#include "campaign/map_progress_line.h"
#include "campaign/story_menu.h"
#include "engine/animation.h"
#include "engine/scene.h"
#include "frontend/duel_online_menu.h"
#include "frontend/first_menu.h"
#include "frontend/match_online_menu.h"
#include "frontend/online_league_manager.h"
#include "garage/car_logo_name_viewer.h"
#include "garage/service_car_page.h"
#include "race/race_scenes.h"
#include "ui/scene_build.h"
#include "ui/tutorial_manager.h"

namespace campaign {

namespace {

using ui::build::Boxes;
using ui::build::Child;
using ui::build::Clips;
using ui::build::Mesh;
using ui::build::PageObject;
using ui::build::Shadow;
using ui::build::Text;

// The states are looked up by these exact strings, so a corrected spelling would be a different
// state.
constexpr const char* kHints[] = {"first_GameModeMenu", "first_StroyMenu", "first_DetailMenu", "first_MustUpdate",
                                  "first_ShowStars"};

void AddHintStates() {
  ui::TutorialManager* tm = ui::TutorialManager::p();
  if (!tm) return;
  for (const char* name : kHints) {
    // A state that is already there is kept, so building the menu scene again adds no duplicates.
    if (tm->GetState(name)) continue;
    tm->tutorials.push_back({name, false});
    // A state added to a manager that is already inited needs its own Init here; before that it
    // just waits in the list.
    if (tm->inited) tm->tutorials.back().Init(tm->showTutorial);
  }
}

// Markers along the map's path: enough star positions for the largest chapter, a place per side game.
MapProgressLine* BuildMap() {
  // One map serves all chapters, so both counts are maxima: chapters with 20, 35 and 28 stages
  // give 35 markers.
  int stages = 0;
  size_t sideGames = 0;
  for (const GameChapter& ch : ChapterLevelManager::GetInstance()->chapters) {
    stages = std::max(stages, ch.mapStages);
    sideGames = std::max(sideGames, ch.secondaryGames.size());
  }
  engine::Object* map = engine::Object::Create("StoryMap");
  auto* line = map->AddComponent<MapProgressLine>();
  const auto marker = [map](const std::string& name, const engine::Vector3& at, int index) {
    engine::Object* o = Child(map, name);
    o->transform().set_localPosition(at);
    auto* d = o->AddComponent<MapDummy>();
    d->unlockView = Child(o, "Unlock");
    // The clips go on the Unlock child because that is the object on which MapDummy::anim() looks
    // for its Animation.
    Clips(d->unlockView.get(), {MapDummy::kStarRotate, "ShowStar"});
    d->lockView = Child(o, "Lock");
    d->star = Child(o, "Star", false);
    d->circleActive = Child(o, "Circle");
    d->index = index;
    return d;
  };
  // Marker k stands at x = 2k on a sine curve in z with a swing of 3: marker 4 is at x = 8, z = 3
  // * sin(2), about 2.7. The index passed on also sets the marker's offset in StartAnims, so it
  // has to follow the order of the path.
  for (int k = 0; k < stages; ++k)
    line->allStages.push_back(marker("Stage" + std::to_string(k),
                                     {static_cast<float>(k) * 2.0f, 0.0f, std::sin(static_cast<float>(k) * 0.5f) * 3.0f}, k));
  // Side games are numbered on from the stages: with 35 stages the first one has index 35. They
  // stand 16 units apart, the length of eight path steps, and at z = 7 they keep clear of the
  // path, which stays within 3.
  for (size_t s = 0; s < sideGames; ++s)
    line->secondaryGamesStages.push_back(marker("SideGame" + std::to_string(s),
                                                {static_cast<float>(s) * 16.0f + 8.0f, 0.0f, 7.0f}, stages + static_cast<int>(s)));
  engine::Object* camObj = engine::Object::Create("MapCamera");
  auto* cam = camObj->AddComponent<MapCamera>();
  cam->cam = camObj->AddComponent<engine::Camera>();
  // The range reaches 5 units beyond the path's start and its length of 2 units per stage: 35
  // stages give -5 to 75.
  cam->minX = -5.0f;
  cam->maxX = static_cast<float>(stages) * 2.0f + 5.0f;
  // A child of the camera object, so this position moves along with the view.
  cam->earnedStarPos = Child(camObj, "EarnedStars");
  camObj->transform().set_localPosition({0.0f, 12.0f, -8.0f});
  return line;
}

// A map node's open and locked views, new badge, texts and tap area.
template <class T>
T* MapNodeObject(const std::string& name, std::initializer_list<const char*> clips) {
  // T only has to carry the fields set here; what a level node or a side-game node has beyond them
  // is added by LevelNode and SideNode.
  engine::Object* o = engine::Object::Create(name);
  auto* n = o->AddComponent<T>();
  n->unlockView = Child(o, "gameEnable");
  n->lockView = Child(o, "gameDisable");
  n->newBadget = Child(o, "New", false);
  n->unlockStarTxt = Mesh(o, "UnlockStars");
  n->stars = Mesh(o, "Stars");
  auto* box = o->AddComponent<engine::BoxCollider2D>();
  box->size = {1.2f, 1.2f, 0.0f};
  Clips(o, clips);
  return n;
}

MapMapper* LevelNode() {
  auto* n = MapNodeObject<MapMapper>("MapItem", {"MapItemClick", "MapItemUnlock"});
  engine::Object* o = &n->gameObject();
  // Both views get the same children under the same names, so the open and the locked look can be
  // handled alike. The portrait's parent starts hidden, which leaves the default look showing.
  for (engine::Object* view : {n->unlockView.get(), n->lockView.get()}) {
    Child(view, "default");
    Child(Child(view, "CharachterView", false), "charachter")->AddComponent<engine::SpriteRenderer>();
  }
  n->star5 = Child(o, "Star5", false);
  n->focusArrow = Child(o, "Focus", false);
  n->starsCB = Boxes(o, "Star", 5);
  return n;
}

MapSecondaryGames* SideNode() {
  auto* n = MapNodeObject<MapSecondaryGames>("MapSecondaryItem", {"MapSecondaryItemUnlock"});
  engine::Object* o = &n->gameObject();
  n->tik = Child(o, "Tik", false);
  n->spriteRenderer = Child(o, "Icon")->AddComponent<engine::SpriteRenderer>();
  n->scoreRewardCbs = Boxes(o, "Box", 3);
  return n;
}

// The car header of a detail page: logo, name, score and the fuel gauge of ten segments.
garage::CarLogoNameViewer* CarHeader(engine::Object* parent, ui::Page* page) {
  // fuelMenu stays unset here; BuildMenuPages fills it in once the pages exist.
  engine::Object* o = Child(parent, "CarHeader");
  auto* header = o->AddComponent<garage::CarLogoNameViewer>();
  header->firstPage = page;
  header->logoRenderer = Child(o, "Logo")->AddComponent<engine::SpriteRenderer>();
  header->nameText = Shadow(o, "Name");
  header->scoreTxt = Shadow(o, "Score");
  Clips(&header->scoreTxt->gameObject(), {"ScoreUp"}, 0.5f);
  header->upgradeEffect = Child(o, "UpgradeEffect", false);
  header->InfinityFuelProgress = Child(o, "InfinityFuel", false);
  // Hung under the InfinityFuel object, so the time appears and disappears together with it.
  header->infinityTimeTxt = Shadow(header->InfinityFuelProgress.get(), "Time");
  engine::Object* gauge = Child(o, "Fuel");
  auto* bar = gauge->AddComponent<garage::FuelProgressBar>();
  // Segments are pushed from left to right, so an index in barBg is also a place in the gauge;
  // with a step of 0.7 the tenth stands at 6.3.
  for (int i = 0; i < 10; ++i) {
    engine::Object* segment = Child(gauge, "Segment" + std::to_string(i));
    segment->transform().set_localPosition({static_cast<float>(i) * 0.7f, 0.0f, 0.0f});
    bar->barBg.push_back(segment->AddComponent<engine::SpriteRenderer>());
  }
  header->fuelProgress = bar;
  auto* toFuel = Child(o, "FuelButton")->AddComponent<ui::BTN>();
  // The action is given by name together with the object it is meant for, so a renamed method has
  // to be renamed in this string too; the compiler does not check it.
  toFuel->obj = o;
  toFuel->func = "ShowFuelMenu";
  header->autoUpdateScore = true;
  return header;
}

// A chapter or level button of the chapter list: its texts, its two views and a tap area.
template <class T>
T* ListButton(const std::string& name) {
  // Shared by ChapterBTN and LevelBTN. A new button shows its open look, with the locked view
  // hidden until the code that fills the button decides otherwise.
  engine::Object* o = engine::Object::Create(name);
  auto* b = o->AddComponent<T>();
  b->number = Text(o, "Number");
  b->title = Text(o, "Title");
  b->desc = Text(o, "Desc");
  b->starsCompleted = Mesh(o, "Stars");
  b->unlockStars = Mesh(o, "UnlockStars");
  b->normalView = Child(o, "Normal");
  b->lockedView = Child(o, "Locked", false);
  auto* box = o->AddComponent<engine::BoxCollider2D>();
  box->size = {2.0f, 1.2f, 0.0f};
  return b;
}

ChapterMenu* ChapterPage(LevelDetailMenu* level) {
  auto* page = PageObject<ChapterMenu>("ChapterMenu");
  engine::Object* root = page->rootView.get();
  page->number = Text(root, "Number");
  page->title = Text(root, "Title");
  page->starsCompleted = Mesh(root, "Stars");
  page->list = Child(root, "Levels")->AddComponent<ui::List>();
  // Level buttons come from a template because their number depends on the chapter that is opened;
  // the chapter buttons are known up front and are built once by ChapterButtons.
  page->levelBTN = engine::ObjectTemplate([] {
    auto* b = ListButton<LevelBTN>("LevelBTN");
    b->isInList = true;
    return &b->gameObject();
  });
  page->levelDetail = level;
  return page;
}

// A button per chapter on the story page, each opening that chapter's list.
void ChapterButtons(StoryMenu* story, ChapterMenu* list) {
  story->chapterMenu = list;
  engine::Object* row = Child(story->rootView.get(), "Chapters");
  const auto& chapters = ChapterLevelManager::GetInstance()->chapters;
  // Button i stands for chapters[i], so the buttons must be pushed in chapter order. A step of 2.2
  // leaves a gap of 0.2 between tap areas that are 2.0 wide.
  for (size_t i = 0; i < chapters.size(); ++i) {
    auto* b = ListButton<ChapterBTN>("ChapterBTN" + std::to_string(i));
    b->transform().SetParent(&row->transform(), false);
    b->transform().set_localPosition({static_cast<float>(i) * 2.2f, 0.0f, 0.0f});
    b->SetObj(&story->gameObject());
    story->chapterButtons.push_back(b);
  }
}

LevelDetailMenu* LevelPage() {
  auto* page = PageObject<LevelDetailMenu>("LevelDetailMenu");
  engine::Object* root = page->rootView.get();
  page->titleTxt = Text(root, "Title");
  page->typeTxt = Text(root, "Type");
  page->descTxt = Text(root, "Desc");
  page->missionTxt0 = Text(root, "Mission0");
  page->missionTxt1 = Text(root, "Mission1");
  page->coinReward = Text(root, "Coins");
  page->levelCarScoreTxt = Shadow(root, "Recommended");
  // The text's own object is active, but its Compare parent is hidden, so nothing shows until that
  // parent is switched on.
  page->mycarMoghayeseTXT = Shadow(Child(root, "Compare", false), "MyCar");
  page->tik = Child(root, "Tik", false);
  // Five boxes fit three stars for the finishing place and one for each of the two missions whose
  // texts are made above, the order in which MissionSet::GetStarsArray lists them.
  page->stars = Boxes(root, "Star", 5);
  page->upgradeBtn = Child(root, "Upgrade");
  Clips(page->upgradeBtn.get(), {"ButtonFocusLoop"});
  // The page keeps the portrait and the name but not this hidden parent, so showing them means
  // reaching the parent through one of the two.
  engine::Object* boss = Child(root, "Boss", false);
  page->charachter = Child(boss, "Portrait")->AddComponent<engine::SpriteRenderer>();
  page->charachterNameTxt = Text(boss, "Name");
  page->logoNameViewer = CarHeader(root, page);
  return page;
}

SecondaryGameDetailMenu* SidePage() {
  auto* page = PageObject<SecondaryGameDetailMenu>("SecondaryGameDetailMenu");
  engine::Object* root = page->rootView.get();
  // Content and Ladder are two alternative bodies: the rule, time and score rows sit under
  // Content, which starts shown, while Ladder starts hidden. Title and Desc hang on the root and
  // so stay visible with either.
  page->content = Child(root, "Content");
  page->listLader = Child(root, "Ladder", false)->AddComponent<ui::StepListVertical>();
  page->titleTxt = Text(root, "Title");
  page->titleDescTxt = Text(page->content.get(), "Rule");
  page->descTxt = Text(root, "Desc");
  page->timeText = Text(page->content.get(), "Time");
  // The three lists run in parallel: index i in scores, rewards and tiks is one row, so they have
  // to grow together.
  for (int i = 0; i < 3; ++i) {
    page->scores.push_back(Text(page->content.get(), "Score" + std::to_string(i)));
    page->rewards.push_back(Text(page->content.get(), "Reward" + std::to_string(i)));
    page->tiks.push_back(Child(page->content.get(), "Tik" + std::to_string(i), false));
  }
  page->requiredCarImg = Child(Child(root, "RequiredCar", false), "Picture")->AddComponent<engine::SpriteRenderer>();
  page->upgradeBtn = Child(root, "Upgrade");
  Clips(page->upgradeBtn.get(), {"ButtonFocusLoop"});
  page->startBtn = Child(root, "Start")->AddComponent<ui::BTN>();
  page->BG = Child(root, "Background")->AddComponent<engine::SpriteRenderer>();
  page->logoNameViewer = CarHeader(root, page);
  page->raceBgC = engine::Color(0.3f, 0.4f, 0.8f, 1.0f);
  page->speedBgC = engine::Color(0.9f, 0.5f, 0.2f, 1.0f);
  page->driftBgC = engine::Color(0.7f, 0.2f, 0.6f, 1.0f);
  page->laderBgC = engine::Color(0.2f, 0.7f, 0.4f, 1.0f);
  // Gives back the cell component itself, whereas the ObjectTemplate functions give back the
  // object.
  page->laderItem = [] {
    engine::Object* o = engine::Object::Create("LaderItem");
    auto* cell = o->AddComponent<LaderGameItemView>();
    cell->raceNumberTxt = Text(o, "Number");
    cell->rewardTxt = Text(o, "Reward");
    cell->levelCarScoreTxt = Shadow(o, "Recommended");
    cell->mycarMoghayeseTXT = Shadow(Child(o, "Compare"), "MyCar");
    cell->doneObject = Child(o, "Done", false);
    cell->carImage = Child(o, "Car")->AddComponent<engine::SpriteRenderer>();
    Clips(o, {"LaderEnable", "LaderDisbale"}, 0.3f);
    return cell;
  };
  return page;
}

GameModeMenu* ModePage() {
  auto* page = PageObject<GameModeMenu>("GameModeMenu");
  engine::Object* root = page->rootView.get();
  page->dastaniGlow = Child(root, "StoryGlow", false);
  page->onlineGlow = Child(root, "OnlineGlow", false);
  // Loops over the addresses of the two fields, so one pointer both chooses the child's name and
  // receives the finished object. The unlock texts below hang on these objects and therefore have
  // to come after the loop.
  for (auto* entry : {&page->onlineObject, &page->duelObject}) {
    engine::Object* o = Child(root, entry == &page->onlineObject ? "Online" : "Duel");
    Child(o, "LockView");
    Clips(o, {"Unlock"});
    *entry = o;
  }
  page->onlineModeUnlockTxt = Shadow(page->onlineObject.get(), "Level");
  page->duelModeUnlockTxt = Shadow(page->duelObject.get(), "Level");
  return page;
}

}  // namespace

void BuildDialoguePage() {
  // Makes repeated calls harmless: a page that already exists is kept and no second one is built.
  if (DialogueMenu::p()) return;
  auto* page = PageObject<DialogueMenu>("DialogueMenu");
  engine::Object* root = page->rootView.get();
  Clips(root, {"HideDialogueMenu"}, 0.5f);
  // Portrait, balloon and both texts share this hidden parent, so a single switch brings up a
  // whole line of dialogue.
  page->rootItem = Child(root, "Item", false);
  page->charachter = Child(page->rootItem.get(), "Portrait")->AddComponent<engine::SpriteRenderer>();
  page->balloon = Child(page->rootItem.get(), "Balloon")->AddComponent<engine::SpriteRenderer>();
  page->text = Mesh(page->rootItem.get(), "Text");
  page->textTemp = Mesh(page->rootItem.get(), "TextTemp");
  page->continueBtn = Child(root, "Continue", false);
  page->skipBtn = Child(root, "Skip");
}

CampaignPages BuildCampaignPages() {
  AddHintStates();
  MapProgressLine* line = BuildMap();
  auto* mode = ModePage();
  auto* story = PageObject<StoryMenu>("StoryMenu");
  story->mapProgressLine = line;
  story->chapterTitle = Text(story->rootView.get(), "ChapterTitle");
  story->chapterPogress = Mesh(story->rootView.get(), "ChapterProgress");
  // The wrapped function builds a complete node each time it runs, so nodes share no child
  // objects.
  story->mapItemTemplate = engine::ObjectTemplate([] { return &LevelNode()->gameObject(); });
  story->mapSecondaryItemTemplate = engine::ObjectTemplate([] { return &SideNode()->gameObject(); });
  story->earnedStarTemplate = engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("EarnedStar");
    o->AddComponent<EarnedStar>();
    return o;
  });
  // Relies on BuildMap having made the MapCamera above; with none to find, the story page's camera
  // is left unset.
  if (MapCamera* cam = MapCamera::p()) story->camera = cam->cam;
  auto* level = LevelPage();
  auto* side = SidePage();
  story->levelDetail = level;
  story->secondaryGameDetal = side;
  // The level page has to exist by now, since the chapter page stores a pointer to it for its
  // level buttons.
  ChapterButtons(story, ChapterPage(level));
  mode->storyMenu = story;
  story->gameModeMenuCamera = mode->camera;
  BuildDialoguePage();
  return {mode, story, level, side};
}

void BuildMenuPages() {
  // The hub takes its static on its first show, after the scene is built.
  frontend::FirstMenu* hub = engine::Object::FindObjectOfType<frontend::FirstMenu>(true);
  // Leaving before anything is built keeps a scene without a hub free of pages that nothing could
  // open.
  if (!hub) return;
  const CampaignPages pages = BuildCampaignPages();
  auto* fuel = engine::Object::FindObjectOfType<garage::ServiceCarPage>(true);
  // The two pages differ in type, so both are cast to their common base to fit in one list.
  for (DetailPage* page : {static_cast<DetailPage*>(pages.level), static_cast<DetailPage*>(pages.side)}) {
    page->upgradeMenu = hub->upgradeMenu;
    if (page->logoNameViewer) page->logoNameViewer->fuelMenu = fuel;
  }
  // A hub that brings its own header keeps it. A new one goes under the root view, or on the hub's
  // own object when there is no root view. The hub stores the header's object and not the
  // component, so fuelMenu is set while the component is still at hand.
  if (!hub->logoNameViewer) {
    garage::CarLogoNameViewer* header = CarHeader(hub->rootView ? hub->rootView.get() : &hub->gameObject(), hub);
    header->fuelMenu = fuel;
    hub->logoNameViewer = &header->gameObject();
  }
  pages.mode->clubPage = hub->clubMenu;
  pages.mode->onlineMenu = engine::Object::FindObjectOfType<frontend::OnlineLeagueMenu>(true);
  pages.mode->duelMenu = engine::Object::FindObjectOfType<frontend::DuelOnlineMenu>(true);
  hub->gameModeMenu = pages.mode;
  hub->storyMenu = pages.story;
}

void InstallMenuPages() {
  // Over the laid-out story page: a pending level-up first, else a daily mission just done.
  auto& popups = StoryMenu::popups();
  popups.levelUpShowIfNeed = [] { return LevelUpMenu::ShowIfNeed(); };
  // Returns whether something was shown; without a mission manager the answer is false.
  popups.dailyMissionsShowIfNeed = [] {
    DailyCarMissionManager* missions = DailyCarMissionManager::p();
    return missions && missions->ShowIfNeed();
  };
  // Each call adds another subscription, and BuildMenuPages has no guard of its own, so a second
  // call would build the menu pages twice per load.
  engine::SceneManager::sceneLoaded().Subscribe([](engine::Scene scene, engine::LoadSceneMode) {
    if (scene.name == "Menu") return BuildMenuPages();
    for (const char* race : race::kRaceScenes)
      if (scene.name == race) return BuildDialoguePage();
  });
}

}  // namespace campaign
