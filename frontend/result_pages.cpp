/*
 * Connects the race's hooks to the result pages and picks the page for each game mode. Open finds
 * an existing page or builds one from code, shows it, passes on the outcome, hands over waiting
 * car pictures and records the page as the current one. The later events, such as an opponent's
 * time, a racer leaving or a rematch request, go to that recorded page and are dropped when its
 * type has no use for them. The record and the waiting pictures live in the run's state, shared by
 * the static functions.
 */
#include "frontend/result_pages.h"

#include <functional>
#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text_mesh.h"
#include "frontend/end_game_lader_page.h"
#include "frontend/end_game_online_pages.h"
#include "frontend/end_game_page.h"
#include "frontend/end_game_score_pages.h"
#include "frontend/end_game_tutorial_page.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "ui/scene_build.h"
#include "ui/seek_bar.h"
#include "ui/tutorial_window.h"
#include "frontend/result_page.h"
#include "ui/custom_text_mesh.h"
#include "ui/push_btn.h"
#include "ui/scroll_list.h"
#include "ui/shadow_text.h"

namespace frontend {

namespace {

// Kept per run. The pictures wait here between SetCarImages and the next Open that finds a page,
// which empties them.
struct OpenPage {
  engine::Ref<ResultPage> page;
  std::shared_ptr<engine::Texture> myCar, opponentCar;  // for the next page opened
};
OpenPage& S() { return engine::State<OpenPage>(); }

using ui::build::Child;
using ui::build::ChildWith;

// Builds one reward row. ShowPrizes later finds the EndGameBonusItem on the instantiated object
// and fills these four texts through Init.
engine::Object* BuildRow() {
  engine::Object* o = engine::Object::Create("EndGameBonusItem");
  auto* item = o->AddComponent<EndGameBonusItem>();
  item->titleTxt = ChildWith<ui::CustomTextMesh>(o, "title");
  item->counterTxt = ChildWith<ui::CustomTextMesh>(o, "counter");
  item->earnedCoin = ChildWith<engine::TextMesh>(o, "coin");
  item->earnedXp = ChildWith<engine::TextMesh>(o, "xp");
  return o;
}

// The views every result page with rows has, under `root`.
void BuildCommon(ResultPage& page, engine::Object* root) {
  page.rootView = root;
  page.win = Child(root, "win");
  page.lose = Child(root, "lose");
  page.myWindMedal = Child(root, "myWinMedal");
  page.opponentWinMedal = Child(root, "opponentWinMedal");
  page.VideoCoinObj = Child(root, "VideoCoin");
  page.myRecord = ChildWith<ui::ShadowText>(root, "myRecord");
  page.OpponentRecord = ChildWith<ui::ShadowText>(root, "OpponentRecord");
  page.trophyText = ChildWith<ui::ShadowText>(root, "trophy");
  page.myName = ChildWith<ui::CustomTextMesh>(root, "myName");
  page.opponentName = ChildWith<ui::CustomTextMesh>(root, "opponentName");
  page.myCarImg = ChildWith<engine::Renderer>(root, "myCarImg");
  page.opponentCarImg = ChildWith<engine::Renderer>(root, "opponentCarImg");
  // The totals sit under badges of their own because ShowPrizes sends its message to the parent of
  // each total's text; directly under the root, the message would go to the root instead.
  engine::Object* coinBadge = Child(root, "coinBadge");
  engine::Object* xpBadge = Child(root, "xpBadge");
  page.totalCoinTxt = ChildWith<ui::ShadowText>(coinBadge, "totalCoin");
  page.totalXpTxt = ChildWith<ui::ShadowText>(xpBadge, "totalXp");
  page.prizeList = ChildWith<ui::ListVertical>(root, "prizeList");
  // Takes the function rather than a built row, so no sample row has to exist in the scene.
  page.prizeItemTemplate = engine::ObjectTemplate(BuildRow);
}

EndGamePage* BuildEndGamePage() {
  engine::Object* o = engine::Object::Create("EndGamePage");
  engine::Object* root = Child(o, "root");
  auto* page = o->AddComponent<EndGamePage>();
  BuildCommon(*page, root);
  page->missionTxt0 = ChildWith<ui::CustomTextMesh>(root, "mission0");
  page->missionTxt1 = ChildWith<ui::CustomTextMesh>(root, "mission1");
  // Five stars match the three position stars plus one for each of the two mission texts above.
  for (int i = 0; i < 5; ++i) {
    page->starsCB.emplace_back(ChildWith<ui::CheckBox>(root, "star" + std::to_string(i)));
    page->starsAnim.emplace_back(Child(root, "starAnim" + std::to_string(i)));
  }
  page->nextArrow = Child(root, "nextArrow");
  // Only the root view is switched off; the page object that carries the component is left as it
  // is. Show is called on it later by Open.
  root->SetActive(false);
  page->VideoCoinObj->SetActive(false);
  return page;
}

// A page of type T with the views of every result page; `extra` adds its own.
template <class T>
T* BuildPage(const std::string& name, const std::function<void(T&, engine::Object*)>& extra = {}) {
  engine::Object* o = engine::Object::Create(name);
  engine::Object* root = Child(o, "root");
  T* page = o->AddComponent<T>();
  BuildCommon(*page, root);
  // An empty std::function throws when called, so pages without views of their own skip this step.
  // It runs after BuildCommon, so `extra` can rely on the shared views and replace them.
  if (extra) extra(*page, root);
  root->SetActive(false);
  page->VideoCoinObj->SetActive(false);
  return page;
}

void BuildScorePage(EndGameScorePage& page, engine::Object* root) {
  page.scoreRecord = ChildWith<ui::CustomTextMesh>(root, "scoreRecord");
  page.targetText = ChildWith<ui::CustomTextMesh>(root, "target");
  page.progress = ChildWith<ui::ProgressBar>(root, "progress");
  for (int k = 0; k < 3; ++k) {
    // The markers are children of the progress bar, so `progress` has to be set before this loop.
    auto* marker = ChildWith<RewardScoreView>(&page.progress->gameObject(), "marker" + std::to_string(k));
    marker->distance = ChildWith<ui::CustomTextMesh>(&marker->gameObject(), "distance");
    marker->reward = ChildWith<ui::CustomTextMesh>(&marker->gameObject(), "reward");
    marker->particle = Child(&marker->gameObject(), "particle");
    marker->particle->SetActive(false);
    // Added in order, so the index in rewardsRoot equals the number in the marker's name.
    page.rewardsRoot.emplace_back(marker);
  }
}

void BuildOnlinePage(OnlineResultPage& page, engine::Object* root) {
  // Two rematch dialogue objects for each side, all hidden until something switches them on.
  for (int i = 0; i < 2; ++i) {
    page.myRematchDialouge.emplace_back(Child(root, "myRematch" + std::to_string(i)));
    page.otherRematchDialouge.emplace_back(Child(root, "otherRematch" + std::to_string(i)));
    page.myRematchDialouge.back()->SetActive(false);
    page.otherRematchDialouge.back()->SetActive(false);
  }
  page.rematchButton = ChildWith<engine::SpriteRenderer>(root, "rematch");
}

template <class T>
T* FindOrBuild(const std::function<T*()>& build) {
  // An existing page is returned untouched: the builder and its `extra` don't run again, and the
  // page keeps its state, including the flags that stop a second grant.
  if (T* existing = engine::Object::FindObjectOfType<T>(true)) return existing;
  return build();
}

template <class T>
T* Find(const std::string& name, const std::function<void(T&, engine::Object*)>& extra = {}) {
  return FindOrBuild<T>([&] { return BuildPage<T>(name, extra); });
}

}  // namespace

// Fills the race's hooks so that race code can reach the result pages without knowing their types.
// Until it has run, the four hooks set here don't lead to ResultPages.
void InstallResultPages() {
  auto& hooks = race::RaceHooks::Get();
  hooks.showResult = [](const race::RaceResult& r) { ResultPages::Open(r); };
  hooks.setOpponentRecord = [](float seconds) { ResultPages::SetOpponentRecord(seconds); };
  hooks.refreshResult = [] { ResultPages::RacerLeft(); };
  hooks.rematchRequested = [](int32_t playerId) {
    // The hook carries only an id, so the player is looked up in the current session. Without a
    // session or a matching player, null is passed on. The locals keep their hold on both for the
    // length of the call.
    const auto session = Zandrel::GameNetwork::GetSession();
    const auto player = session ? session->GetPlayerById(playerId) : nullptr;
    ResultPages::RematchRequestedByOpponent(player.get());
  };
}

// Returns the opened page, or null for a mode without one. The order of calls differs by mode, so
// a new case should follow the needs of its own page class.
ResultPage* ResultPages::Open(const race::RaceResult& r) {
  using Type = race::GameProperty::GameType;
  ResultPage* opened = nullptr;
  switch (r.mode) {
    case Type::offlineRace: {
      EndGamePage* page = FindOrBuild<EndGamePage>(BuildEndGamePage);
      page->Show();
      if (r.win)
        page->Win();
      else
        page->Lose(r.place);
      // Here the opponent's time is passed on only after a win, unlike the lader and online cases
      // below, which pass it on for either outcome. A time of 0 means there is none to show.
      if (r.win && r.opponentTime > 0.0f) page->SetOpponentRecord(r.opponentTime);
      opened = page;
      break;
    }
    case Type::offlinedrift:
    case Type::offlineSpeed: {
      // The two branches yield different pointer types, so one is cast to the common base to give
      // the conditional expression a single type.
      EndGameScorePage* page = r.mode == Type::offlinedrift
                                   ? static_cast<EndGameScorePage*>(
                                         Find<EndGameDriftPage>("EndGameDriftPage", [](EndGameDriftPage& p, engine::Object* root) { BuildScorePage(p, root); }))
                                   : Find<EndGameSpeedCamPage>("EndGameSpeedCamPage", [](EndGameSpeedCamPage& p, engine::Object* root) { BuildScorePage(p, root); });
      // The score goes in before Show and before the outcome, so both can already work with it.
      page->SetScore(r.score);
      page->Show();
      if (r.win)
        page->Win();
      else
        page->Lose();
      opened = page;
      break;
    }
    case Type::offlineLader: {
      EndGameLaderPage* page = Find<EndGameLaderPage>("EndGameLaderPage");
      page->Show();
      if (r.win)
        page->Win();
      else
        page->Lose();
      if (r.opponentTime > 0.0f) page->SetOpponentRecord(r.opponentTime);
      opened = page;
      break;
    }
    case Type::onlineLeague:
    case Type::onlineDuel:
    case Type::onlineFriendly: {
      OnlineResultPage* page = nullptr;
      // Each online mode has its own page class, but all are handled through OnlineResultPage from
      // here on. The extra views are added only when the page is built, not when an existing one
      // is found.
      if (r.mode == Type::onlineLeague)
        page = Find<EndGamePageOnline>("EndGamePageOnline", [](EndGamePageOnline& p, engine::Object* root) {
          BuildOnlinePage(p, root);
          for (int i = 0; i < 3; ++i) p.Flags.emplace_back(Child(root, "flag" + std::to_string(i)));
        });
      else if (r.mode == Type::onlineDuel)
        page = Find<EndGamePageOnlineDuel>("EndGamePageOnlineDuel", [](EndGamePageOnlineDuel& p, engine::Object* root) {
          BuildOnlinePage(p, root);
          p.duelVasatCoins = Child(root, "pot");
          p.duelVasatCoins->SetActive(false);
          p.duelPrizeTxt = ChildWith<ui::CustomTextMesh>(root, "potText");
          // The template makes a fresh, bare coin object each time it is instantiated.
          p.duelCoinToWinnerTemplate = engine::ObjectTemplate([] { return engine::Object::Create("duelCoin"); });
        });
      else
        page = Find<EndGamePageFriendly>("EndGamePageFriendly", [](EndGamePageFriendly& p, engine::Object* root) { BuildOnlinePage(p, root); });
      // Only the session is filled in here. It is read at this moment, so it is null if the
      // session has already gone.
      Zandrel::SessionResult session;
      session.session = Zandrel::GameNetwork::GetSession();
      page->Show();
      if (r.win)
        page->WinOnline(session);
      else
        page->LoseOnline(session);
      if (r.opponentTime > 0.0f) page->SetOpponentRecord(r.opponentTime);
      opened = page;
      break;
    }
    case Type::tutorial: {
      EndGamePageTutorial* page = Find<EndGamePageTutorial>("EndGamePageTutorial", [](EndGamePageTutorial& p, engine::Object* root) {
        p.endTutorial = ChildWith<ui::TutorialWindow>(root, "endTutorial");
      });
      // Set before Show so that the page has the level when it appears. The tutorial gets no win
      // or lose call.
      page->graphicLvl = r.graphicLvl;
      page->Show();
      opened = page;
      break;
    }
    default:
      engine::Log::Warning(std::string("Result: no result page for ") + race::GameTypeName(r.mode));
      // Leaves before the shared state is touched: Current still answers the earlier page, and
      // waiting pictures stay for the next one.
      return nullptr;
  }
  // One picture is enough to write both renderers, so the side without one is given a null
  // texture. With neither set, the page's materials stay as they are.
  if (S().myCar || S().opponentCar) {
    if (engine::Renderer* r = opened->myCarImg.get()) r->material.SetTexture("_MainTex", S().myCar);
    if (engine::Renderer* r = opened->opponentCarImg.get()) r->material.SetTexture("_MainTex", S().opponentCar);
    // Cleared after use, so a later page doesn't show the cars of an earlier race.
    S().myCar = nullptr;
    S().opponentCar = nullptr;
  }
  // Recorded last, so during the Show, Win and Lose calls above Current still answers the
  // previously opened page.
  S().page = opened;
  return opened;
}

// Has to be called before Open; pictures set afterwards wait for the next page and don't change
// the one on screen.
void ResultPages::SetCarImages(std::shared_ptr<engine::Texture> mine, std::shared_ptr<engine::Texture> theirs) {
  S().myCar = std::move(mine);
  S().opponentCar = std::move(theirs);
}

ResultPage* ResultPages::Current() { return S().page.get(); }

void ResultPages::SetOpponentRecord(float seconds) {
  ResultPage* page = Current();
  // A dynamic_cast gives null for a null page or another type, so the time is dropped when no page
  // is open or when the page takes no opponent time.
  if (auto* story = dynamic_cast<EndGamePage*>(page)) story->SetOpponentRecord(seconds);
  if (auto* lader = dynamic_cast<EndGameLaderPage*>(page)) lader->SetOpponentRecord(seconds);
  if (auto* online = dynamic_cast<OnlineResultPage*>(page)) online->SetOpponentRecord(seconds);
}

}  // namespace frontend

namespace frontend {

void ResultPages::RacerLeft() {
  // Refreshes the open online page after a racer has left; offline pages and an empty record are
  // passed over by the cast.
  if (auto* online = dynamic_cast<OnlineResultPage*>(Current())) online->FillView();
}

void ResultPages::RematchRequestedByOpponent(const Zandrel::ZandrelPlayer* player) {
  // `player` may be null, as the hook passes on a failed lookup, and it goes to the page unchecked
  // here.
  if (auto* online = dynamic_cast<OnlineResultPage*>(Current())) online->OnRematchRequestedByOpponent(player);
}

}  // namespace frontend
