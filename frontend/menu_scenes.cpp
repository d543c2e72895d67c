/*
 * Builds the start-up and menu scenes in code. RegisterMenuScenes hands the scene manager a
 * builder for each scene name; a builder creates objects, adds components and points their public
 * fields at one another. Where a component needs its fields at start-up, its object stays inactive
 * while it is wired and goes active last. Buttons reach their targets by object and method name,
 * so those strings must match the targets' method tables. The toast and sound managers are shared
 * by the whole run, while the login, menu and first-car builders each make a tutorial manager of
 * their own.
 */
#include "frontend/menu_scenes.h"

#include <memory>
#include <string>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/object_template.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/text_mesh.h"
#include "frontend/auto_show.h"
#include "frontend/duel_online_menu.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "frontend/login_page.h"
#include "frontend/match_online_menu.h"
#include "frontend/match_table_view_item.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "frontend/online_league_manager.h"
#include "frontend/settings_menu.h"
#include "legacy/convertor_util.h"
#include "ui/btn.h"
#include "ui/budget_count.h"
#include "ui/custom_text_mesh.h"
#include "ui/loading_manager.h"
#include "ui/menu_sound_manager.h"
#include "ui/push_btn.h"
#include "ui/scene_build.h"
#include "ui/seek_bar.h"
#include "ui/shadow_text.h"
#include "ui/step_list.h"
#include "ui/toast_manager.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"

namespace frontend {

namespace {

// The reason window's texts, by the index the login page shows.
const std::vector<std::string> kReasonTexts = {
    "سرور در حال تعمیر است. کمی بعد دوباره وارد شوید",
    "حساب شما محدود شده است",
    "اتصال اینترنت ضعیف است",
    "نسخه جدید بازی را نصب کنید",
    "ارتباط با سرور برقرار نشد",
    "سرور پیدا نشد. اینترنت خود را بررسی کنید",
    "خطای سرور. کمی بعد دوباره تلاش کنید",
    "حساب شما روی دستگاه دیگری باز شده است",
};

using ui::build::Child;

// Each name of the shared hint list is entered with its flag false. The scene builders call this
// before they build their pages, so a page that goes active later finds the list already filled.
void AddTutorialManager() {
  auto* tm = engine::Object::Create("TutorialManager")->AddComponent<ui::TutorialManager>();
  for (const char* name : kHintNames) tm->tutorials.push_back({name, false});
}

// The managers that live for the whole run, made once.
void AddRunManagers() {
  // The static instance is null until its manager exists, so whichever scene is built first makes
  // the pair and the later ones pass by. Without the two tests each scene load would add another
  // copy.
  if (!ui::ToastManager::p()) engine::Object::Create("ToastManager")->AddComponent<ui::ToastManager>();
  if (!ui::MenuSoundManager::p()) engine::Object::Create("MenuSoundManager")->AddComponent<ui::MenuSoundManager>();
}

// The logo scene is timed by its animation: the one clip carries a single event, which calls
// "LoadGame" by name on this object. Both components and the link between them are in place before
// the root goes active, so the clip can't fire into a half-built scene.
void BuildLogo() {
  AddRunManagers();
  engine::Object* root = engine::Object::Create("Logo");
  root->SetActive(false);
  auto* migration = root->AddComponent<Zandrel::ConvertorUtil>();
  auto* logo = root->AddComponent<LogoScene>();
  logo->_convertorUtil = migration;
  auto* anim = root->AddComponent<engine::Animation>();
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Logo";
  clip->length = kLogoSeconds;
  // The event sits exactly at the clip's end, 1.5 s in. Length and event time both come from
  // kLogoSeconds, so a change there keeps them together; an event later than the length would lie
  // outside the clip.
  clip->events.push_back({kLogoSeconds, "LoadGame", {}});
  anim->AddClip(std::move(clip));
  anim->defaultClip = "Logo";
  root->SetActive(true);
}

// Builds the window that tells the player why the connection ended. Its Continue button calls
// "Reconnect" on endObject, so that object must carry a component that lists a method of this
// name.
ui::TutorialWindow* ReasonWindow(engine::Object* parent, engine::Object* endObject) {
  engine::Object* o = Child(parent, "DisconnectReason");
  o->SetActive(false);
  auto* window = o->AddComponent<ui::TutorialWindow>();
  window->rootView = Child(o, "Root");
  // Only the root is hidden. The window's own object goes active at the end, so the component is
  // alive and can reveal the root when there is a reason to show.
  window->rootView->SetActive(false);
  window->descText = Child(window->rootView.get(), "Text")->AddComponent<ui::CustomTextMesh>();
  window->continueBtn = Child(window->rootView.get(), "Continue");
  // No field keeps this label, so it can be found only by its place in the tree, "root" and then
  // "Text" below the button. Renaming either child would break a lookup by that path.
  Child(Child(window->continueBtn.get(), "root"), "Text")->AddComponent<ui::CustomTextMesh>();
  auto* button = window->continueBtn->AddComponent<ui::BTN>();
  button->obj = endObject;
  button->func = "Reconnect";
  // The position in the list is the contract: eight texts, indexes 0 to 7. A new reason belongs at
  // the end, since an insertion would shift the texts of the reasons behind it.
  window->texts = kReasonTexts;
  o->SetActive(true);
  return window;
}

void BuildLogin() {
  AddRunManagers();
  AddTutorialManager();
  engine::Object* root = engine::Object::Create("LoginPage");
  root->SetActive(false);
  auto* page = root->AddComponent<LoginPage>();
  page->txt = Child(root, "Status")->AddComponent<ui::CustomTextMesh>();
  // The login root is passed twice, as the window's parent and as the target of its button, so
  // Continue lands on the LoginPage component added above. The root is still inactive here and
  // goes active once both fields are set.
  page->disconnectReason = ReasonWindow(root, root);
  root->SetActive(true);
}

// Makes a named child that holds a check box and returns the box, so that the caller can store it
// in the matching field.
ui::CheckBox* Box(engine::Object* parent, const std::string& name) {
  return Child(parent, name)->AddComponent<ui::CheckBox>();
}

// Builds the settings page and the credit page it opens, and returns the first for the hub to
// keep. The hub is needed as the page to go back to, so it must exist already, though it may still
// be inactive.
SettingsMenu* BuildSettings(FirstMenu* hub) {
  engine::Object* o = engine::Object::Create("SettingsMenu");
  o->SetActive(false);
  auto* page = o->AddComponent<SettingsMenu>();
  page->rootView = Child(o, "Root");
  page->tiltModeCb = Child(o, "Tilt")->AddComponent<engine::SpriteRenderer>();
  page->touchModeCb = Child(o, "Touch")->AddComponent<engine::SpriteRenderer>();
  page->graphicLevelStatusTxt = Child(o, "GraphicLevel")->AddComponent<ui::CustomTextMesh>();
  page->resoulationStatusTxt = Child(o, "Resolution")->AddComponent<ui::CustomTextMesh>();
  page->musicStatusCB = Box(o, "Music");
  page->carSoundStatusCB = Box(o, "CarSound");
  page->fxSoundStatusCB = Box(o, "FxSound");
  page->motionBlurStatusCB = Box(o, "MotionBlur");
  page->lensFlareEffectCB = Box(o, "LensFlare");
  page->backPage = hub;
  // The credit page is an object of its own at the top level, not a child of the settings page, so
  // hiding the settings object doesn't take the credits with it.
  engine::Object* credit = engine::Object::Create("CreditPage");
  auto* creditPage = credit->AddComponent<CreditPage>();
  creditPage->rootView = Child(credit, "Root");
  page->creditPage = creditPage;
  o->SetActive(true);
  return page;
}

// Builds the bar with the currencies and the profile panel. Gems and coins hang directly below the
// root, while name, experience and level hang below the profile view, so they move and hide
// together with that panel.
void BuildHeader() {
  engine::Object* o = engine::Object::Create("HeaderMenu");
  o->SetActive(false);
  auto* header = o->AddComponent<HeaderMenu>();
  engine::Object* root = Child(o, "Root");
  header->goldText = Child(root, "Gems")->AddComponent<engine::TextMesh>();
  header->coinText = Child(root, "Coins")->AddComponent<engine::TextMesh>();
  header->profileView = Child(root, "Profile");
  Child(header->profileView.get(), "Root");
  auto* anim = header->profileView->AddComponent<engine::Animation>();
  // The panel must not slide by itself when the scene opens; its two clips wait to be played by
  // name. The names come from HeaderMenu's constants, so the builder and the code that plays them
  // can't drift apart.
  anim->playAutomatically = false;
  anim->AddClip(HeaderMenu::kShowClip, 0.5f);
  anim->AddClip(HeaderMenu::kHideClip, 0.5f);
  header->darkProfileBg = Child(root, "DarkBg");
  header->darkProfileBg->SetActive(false);
  header->nameText = Child(header->profileView.get(), "Name")->AddComponent<ui::CustomTextMesh>();
  header->xpTxt = Child(header->profileView.get(), "Xp")->AddComponent<ui::CustomTextMesh>();
  header->levelText = Child(header->profileView.get(), "Level")->AddComponent<ui::ShadowText>();
  header->levelBar = Child(header->profileView.get(), "LevelBar")->AddComponent<ui::ProgressBar>();
  o->SetActive(true);
}

// Makes a hint window with a single text and no button of its own. Its root starts hidden, and the
// window's object is left active below its parent, which in the menu scene is the still inactive
// hub.
ui::TutorialWindow* ReasonlessHint(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  auto* window = o->AddComponent<ui::TutorialWindow>();
  window->rootView = Child(o, "Root");
  window->rootView->SetActive(false);
  window->descText = Child(window->rootView.get(), "Text")->AddComponent<ui::CustomTextMesh>();
  window->texts = {"به کرواسک خوش آمدید"};
  return window;
}

// The count of upgrades the shown car could buy, over a page's upgrade button.
ui::BudgetCount* UpgradeBadge(engine::Object* page) {
  // The hub, the duel page and the league page each get a badge of their own through this helper,
  // so each page sets its own count text.
  auto* badge = Child(page, "UpgradeBadge")->AddComponent<ui::BudgetCount>();
  badge->root = Child(&badge->gameObject(), "Root");
  badge->txt = Child(badge->root.get(), "Text")->AddComponent<ui::CustomTextMesh>();
  return badge;
}

// Makes a page on a new top-level object. Only rootView is set before the object goes active;
// callers wire the other fields on the returned page afterwards, so T must not need those while it
// starts. T needs a rootView field and must be a component.
template <class T>
T* PageObject(const std::string& name) {
  engine::Object* o = engine::Object::Create(name);
  o->SetActive(false);
  auto* page = o->AddComponent<T>();
  page->rootView = Child(o, "Root");
  o->SetActive(true);
  return page;
}

// The league table, the league page, the matched screen and the failed-match page.
void BuildLeague(ui::Page* upgrade) {
  auto* leagues = engine::Object::Create("OnlineLeagueManager")->AddComponent<OnlineLeagueManager>();
  // The last two numbers are a league's first trophy count and its end. The rows must stay in
  // ascending order with distinct starts, because the lookup stops at the first start above the
  // player's count and a league is recognised by its start. Each end equals the next start: 100
  // trophies already belong to the second row, and 2000 or more stay in the last.
  leagues->leagues = {{"برنز", nullptr, 0, 100},   {"نقره", nullptr, 100, 300},  {"طلا", nullptr, 300, 600},
                      {"الماس", nullptr, 600, 1000}, {"قهرمان", nullptr, 1000, 2000}};
  // The matched screen comes first because the duel page and the league page both point at this
  // one object.
  auto* match = PageObject<MatchOnlineMenu>("MatchOnlineMenu");
  match->matchZone = Child(&match->gameObject(), "MatchZone");
  match->matchZone->SetActive(false);
  match->searchingView = Child(&match->gameObject(), "Searching");
  match->vsView = Child(&match->gameObject(), "Vs");
  match->myName = Child(&match->gameObject(), "MyName")->AddComponent<ui::CustomTextMesh>();
  match->opponentName = Child(&match->gameObject(), "OpponentName")->AddComponent<ui::CustomTextMesh>();
  match->duelPrizeTxt = Child(&match->gameObject(), "DuelPrize")->AddComponent<ui::CustomTextMesh>();
  auto* duel = PageObject<DuelOnlineMenu>("DuelOnlineMenu");
  duel->matchMenu = match;
  duel->startBtn = Child(&duel->gameObject(), "Start");
  duel->list = Child(&duel->gameObject(), "Tables")->AddComponent<ui::StepList>();
  duel->list->rootView = Child(&duel->list->gameObject(), "Root");
  // The lambda describes one row of the table list and captures nothing, so it can run long after
  // this function has returned. Each run yields a separate row with its own lock, background and
  // texts.
  duel->itemTemplate = engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("MatchTable");
    auto* table = o->AddComponent<MatchTableViewItem>();
    table->rootView = Child(o, "Root");
    table->lockView = Child(table->rootView.get(), "Lock");
    table->bg = Child(table->rootView.get(), "Bg")->AddComponent<engine::SpriteRenderer>();
    // The loop walks over the addresses of the three fields, so the assignment through the pointer
    // fills the row's own members. Every pass makes a new child, although all three are called
    // "Text".
    for (auto* t : {&table->costTxt, &table->prizeTxt, &table->unlockLevelText})
      *t = Child(table->rootView.get(), "Text")->AddComponent<ui::ShadowText>();
    return o;
  });
  duel->availabeUpgradeBidget = UpgradeBadge(&duel->gameObject());
  duel->remainRoot = Child(&duel->gameObject(), "CoolDown");
  duel->remainTimeTxt = Child(duel->remainRoot.get(), "Time")->AddComponent<ui::ShadowText>();
  duel->upgradeMenu = upgrade;
  auto* league = PageObject<OnlineLeagueMenu>("OnlineLeagueMenu");
  league->matchMenu = match;
  // A plain page is enough here: the league page shows it when a match request comes back as
  // failed.
  league->pageOnlineMatchFailed = PageObject<ui::Page>("MatchOnlineFailed");
  league->upgradeMenu = upgrade;
  league->trophyProgress = Child(&league->gameObject(), "Trophies")->AddComponent<ui::ProgressBar>();
  for (auto* t : {&league->startTrophy, &league->endTrophy, &league->myTrophy, &league->leagueName, &league->leaguePrize})
    *t = Child(&league->gameObject(), "Text")->AddComponent<ui::CustomTextMesh>();
  league->trohpyIndicator = Child(&league->gameObject(), "TrophyIndicator");
  // The league page's return animation plays these clips by name and then waits 0.3 s and 0.2 s,
  // the same as their lengths. A clip made longer here needs a longer wait there, or the next step
  // starts before it has ended.
  auto* grow = league->trohpyIndicator->AddComponent<engine::Animation>();
  grow->playAutomatically = false;
  grow->AddClip("GrowTrophyIndicator", 0.3f);
  grow->AddClip("SmallTrophyIndicator", 0.2f);
  if (!league->rootView) league->rootView = Child(&league->gameObject(), "Root");
  // The league change turns the whole root, so the animation has to sit on rootView, where the
  // page looks for it. Both clips last 0.5 s, which is also the wait that follows them before the
  // new league's data is written.
  auto* turn = league->rootView->AddComponent<engine::Animation>();
  turn->playAutomatically = false;
  turn->AddClip("GotoNextLeague", 0.5f);
  turn->AddClip("GotoPrevLeague", 0.5f);
  for (auto* t : {&league->totalTrophyTxt, &league->leagueTrophyTxt, &league->dailyFlagTxt})
    *t = Child(&league->gameObject(), "Count")->AddComponent<ui::ShadowText>();
  league->availabeUpgradeBidget = UpgradeBadge(&league->gameObject());
  // The extra parent matters: the league page hides the effect by switching off the parent of the
  // first particle system. Placed directly below the page, that switch would turn off the whole
  // page object.
  engine::Object* effect = Child(&league->gameObject(), "LeagueUp");
  league->particles = {Child(effect, "Particles")->AddComponent<engine::ParticleSystem>()};
}

// Builds the menu in dependency order: managers, camera and header, then the controller and the
// hub as inactive objects, then the pages that need a pointer to the hub, and at last the
// activation.
void BuildMenu() {
  AddRunManagers();
  AddTutorialManager();
  engine::Object* cam = engine::Object::Create("MenuCamera");
  cam->AddComponent<engine::Camera>();
  BuildHeader();
  // The controller starts before the hub, so the hub's first show finds the car list loaded.
  engine::Object* managerObj = engine::Object::Create("MenuManager");
  managerObj->SetActive(false);
  auto* manager = managerObj->AddComponent<MenuManager>();

  engine::Object* hubObj = engine::Object::Create("FirstMenu");
  hubObj->SetActive(false);
  auto* hub = hubObj->AddComponent<FirstMenu>();
  hub->rootView = Child(hubObj, "Root");
  // The hub is the page the scene opens with, so it is marked visible from the outset.
  hub->visible = true;
  hub->nextBtn = Child(hubObj, "Next");
  hub->prevBtn = Child(hubObj, "Prev");
  hub->garageObj = engine::Object::Create("Garage");
  hub->shopObj = engine::Object::Create("Shop");
  engine::Object* inbox = Child(hubObj, "InboxBadge");
  hub->inboxCountTxt = Child(inbox, "Count")->AddComponent<ui::ShadowText>();
  hub->dailyCarMissionTxt = Child(hubObj, "DailyCarMission")->AddComponent<ui::CustomTextMesh>();
  // The promotion icon opens the promotion page; the hub shows it while a bundle runs.
  engine::Object* promotion = Child(hubObj, "PromotionBundle", false);
  // The icon is created switched off, but its button is fully wired, so showing the object is all
  // that is needed to make it work. The press goes to the hub's object, not to the icon.
  auto* openPromotion = promotion->AddComponent<ui::BTN>();
  openPromotion->obj = hubObj;
  openPromotion->func = "ShowPromotionBundle";
  hub->promotionBundleRemainTxt = Child(promotion, "RemainTime")->AddComponent<engine::TextMesh>();
  hub->promotionBundleCarImg = Child(promotion, "CarImage")->AddComponent<engine::Renderer>();
  hub->availabeUpgradeBidget = UpgradeBadge(hubObj);
  engine::Object* missions = Child(hubObj, "DailyMissionsBadge", false);
  hub->dailyMissionsBudget = missions->AddComponent<ui::SimpleBudget>();
  hub->dailyMissionsBudget->txt = Child(missions, "Count")->AddComponent<ui::ShadowText>();
  // The rewarded-video button and the native-ad icon, hidden until the hub's set-up shows them.
  engine::Object* video = Child(hubObj, "VideoCoin", false);
  // This button is kept as a component, with its text linked, so the hub can reach the object and
  // its label through one field. The native-ad icon below needs no label and is kept as a plain
  // object.
  hub->VideoCoinObj = video->AddComponent<ui::BTN>();
  hub->VideoCoinObj->obj = hubObj;
  hub->VideoCoinObj->func = "ShowVideoAd";
  hub->VideoCoinObj->textMesh = Child(video, "Text")->AddComponent<engine::TextMesh>();
  engine::Object* nativeAd = Child(hubObj, "NativeAdIcon", false);
  auto* openNativeAd = nativeAd->AddComponent<ui::BTN>();
  openNativeAd->obj = hubObj;
  openNativeAd->func = "ShowNativeAd";
  hub->nativeAdIcon = nativeAd;
  engine::Object* club = Child(hubObj, "ClubUnlockedHint");
  auto* clubHint = club->AddComponent<ui::TutorialMiniCircleWindow>();
  clubHint->rootView = Child(club, "Root");
  clubHint->descText = Child(clubHint->rootView.get(), "Text")->AddComponent<ui::CustomTextMesh>();
  clubHint->texts = {"بخش کلوب باز شد"};
  hub->clubUnlockedTutorial = clubHint;
  hub->settingsMenu = BuildSettings(hub);
  hub->tutorials = {ReasonlessHint(hubObj, "FirstVisitHint")};
  hub->retentionTitles = {"یه مسابقه منتظرته!", "ماشینت توی گاراژ منتظرته", "لیگ بدون تو صفا نداره"};
  // One upgrade page serves the hub, the duel page and the league page. It is made once and passed
  // on, so it must exist before BuildLeague runs.
  ui::Page* upgrade = MenuHooks::MakeUpgradePage();
  hub->upgradeMenu = upgrade;
  BuildLeague(upgrade);

  // The controller must know its first page before it goes active, and the hub must have all its
  // links by then as well, so both activations come after the last assignment.
  manager->firstPage = hub;
  managerObj->SetActive(true);
  hubObj->SetActive(true);
}

// Nothing has to be wired on this component, so its object can be active from the start.
void BuildAutoShow() {
  AddRunManagers();
  AddTutorialManager();
  engine::Object::Create("AutoShow")->AddComponent<AutoShowStandIn>();
}

}  // namespace

// Call this once at start-up, before the first of these scenes or the loading overlay is asked
// for. Nothing is built here: the functions are only stored under their names and run later.
void RegisterMenuScenes() {
  // The overlay is a template and not a scene, so it can be made on top of whichever scene is
  // open. It follows the same order as the pages: inactive, wired, then active.
  engine::Templates::Register(ui::LoadingManager::kTemplatePath, engine::ObjectTemplate([] {
                                engine::Object* o = engine::Object::Create("LoadingObj");
                                o->SetActive(false);
                                auto* m = o->AddComponent<ui::LoadingManager>();
                                m->root = Child(o, "Root");
                                m->prcentTxt = Child(m->root.get(), "Percent")->AddComponent<engine::TextMesh>();
                                o->SetActive(true);
                                return o;
                              }));
  engine::SceneManager::Register(ui::LoadingManager::kLoadingScene, [] {
    engine::Object::Create("LoadingPage")->AddComponent<ui::LoadingPage>();
  });
  // These names are the keys that scene loads use; the menu's disconnect handler, for one, loads
  // "Login". A name changed here has to change at each place that loads it.
  engine::SceneManager::Register(kLogoScene, BuildLogo);
  engine::SceneManager::Register("Login", BuildLogin);
  engine::SceneManager::Register("Menu", BuildMenu);
  engine::SceneManager::Register("AutoShow", BuildAutoShow);
}

}  // namespace frontend
