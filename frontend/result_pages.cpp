#include "frontend/result_pages.h"

#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text_mesh.h"
#include "frontend/end_game_page.h"
#include "frontend/result_page.h"
#include "ui/custom_text_mesh.h"
#include "ui/push_btn.h"
#include "ui/scroll_list.h"
#include "ui/shadow_text.h"

namespace frontend {

namespace {

struct OpenPage {
  engine::Ref<ResultPage> page;
};
OpenPage& S() { return engine::State<OpenPage>(); }

engine::Object* Child(engine::Object* parent, const std::string& name) {
  engine::Object* o = engine::Object::Create(name);
  o->transform().SetParent(&parent->transform(), false);
  return o;
}

template <class T>
T* ChildWith(engine::Object* parent, const std::string& name) {
  return Child(parent, name)->AddComponent<T>();
}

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
  engine::Object* coinBadge = Child(root, "coinBadge");
  engine::Object* xpBadge = Child(root, "xpBadge");
  page.totalCoinTxt = ChildWith<ui::ShadowText>(coinBadge, "totalCoin");
  page.totalXpTxt = ChildWith<ui::ShadowText>(xpBadge, "totalXp");
  page.prizeList = ChildWith<ui::ListVertical>(root, "prizeList");
  page.prizeItemTemplate = engine::ObjectTemplate(BuildRow);
}

EndGamePage* BuildEndGamePage() {
  engine::Object* o = engine::Object::Create("EndGamePage");
  engine::Object* root = Child(o, "root");
  auto* page = o->AddComponent<EndGamePage>();
  BuildCommon(*page, root);
  page->missionTxt0 = ChildWith<ui::CustomTextMesh>(root, "mission0");
  page->missionTxt1 = ChildWith<ui::CustomTextMesh>(root, "mission1");
  for (int i = 0; i < 5; ++i) {
    page->starsCB.emplace_back(ChildWith<ui::CheckBox>(root, "star" + std::to_string(i)));
    page->starsAnim.emplace_back(Child(root, "starAnim" + std::to_string(i)));
  }
  page->nextArrow = Child(root, "nextArrow");
  root->SetActive(false);
  page->VideoCoinObj->SetActive(false);
  return page;
}

template <class T>
T* FindOrBuild(T* (*build)()) {
  if (T* existing = engine::Object::FindObjectOfType<T>(true)) return existing;
  return build();
}

}  // namespace

void InstallResultPages() {
  auto& hooks = race::RaceHooks::Get();
  hooks.showResult = [](const race::RaceResult& r) { ResultPages::Open(r); };
  hooks.setOpponentRecord = [](float seconds) { ResultPages::SetOpponentRecord(seconds); };
}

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
      if (r.win && r.opponentTime > 0.0f) page->SetOpponentRecord(r.opponentTime);
      opened = page;
      break;
    }
    default:
      engine::Log::Warning(std::string("Result: no result page for ") + race::GameTypeName(r.mode));
      return nullptr;
  }
  S().page = opened;
  return opened;
}

ResultPage* ResultPages::Current() { return S().page.get(); }

void ResultPages::SetOpponentRecord(float seconds) {
  if (auto* story = dynamic_cast<EndGamePage*>(Current())) story->SetOpponentRecord(seconds);
}

}  // namespace frontend
