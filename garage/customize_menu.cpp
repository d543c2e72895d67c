/*
 * Runs the garage's customising pages, which work on the car CurrentCustomize returns and keep a
 * previewed look apart from the applied one. The choice pages share one flow: Init builds a button
 * per item, a button calls Preview by name with its index as text, and SetViewing or Buy applies
 * the previewed index. Subclasses supply the items, their prices and the way they go onto the car.
 * Tyres, suspension, plate and ride height have smaller flows of their own. Buttons reach the
 * pages through the names in the method tables, so a renamed entry must be renamed at its callers
 * too.
 */
#include "garage/customize_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "garage/car_customize.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/garage_hooks.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "ui/btn.h"
#include "ui/edit_text.h"
#include "ui/main_menu_camera.h"
#include "ui/menu_sound_manager.h"
#include "ui/scroll_list.h"
#include "ui/seek_bar.h"

namespace garage {

using Zandrel::GameNetwork;

namespace {

// A target set here takes precedence over the menu's car on all customising pages.
struct CustomizeState {
  engine::Ref<CarCustomize> target;
};
CustomizeState& CS() { return engine::State<CustomizeState>(); }

engine::Color TextColor(bool affordable) { return affordable ? engine::Color::white() : engine::Color(1, 0, 0, 1); }

// Widgets are optional: an unset reference is skipped, so a page can be laid out without some of
// its buttons or labels.
template <class T>
void ShowObj(const engine::Ref<T>& r, bool on) {
  if (r) r->gameObject().SetActive(on);
}
void ShowObj(const engine::Ref<engine::Object>& r, bool on) {
  if (r) r->SetActive(on);
}

void EaseCamera(ui::Page& page, float speed, float damping) {
  if (page.camera) ui::MainMenuCamera::SetCamera(page.camera.get(), speed, damping);
}

// Reads leading digits only: "12ab" gives 12, while "-3" and an empty text give 0. Stopping at
// nine digits keeps the value below the int limit.
int ParseIndex(const std::string& text) {
  int v = 0;
  size_t i = 0;
  for (; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
  return i == 0 ? 0 : v;
}

// Stricter than ParseIndex: the whole text must be a number of at most nine characters, sign
// included. "-12" gives -12, while "-" and "12a" fail and leave out untouched.
bool ParseNumber(const std::string& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  int v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  out = text[0] == '-' ? -v : v;
  return true;
}

void PlayPaint(bool buy) {
  if (ui::MenuSoundManager* s = ui::MenuSoundManager::p()) buy ? s->PlayBuyPainCar() : s->PlayPainCar();
}

}  // namespace

CarCustomize* CurrentCustomize() {
  // An explicit target is returned as it is; only the menu's car below is first marked as the
  // player's own.
  if (CS().target) return CS().target.get();
  frontend::MenuManager* m = frontend::MenuManager::p();
  if (!m || !m->currentCarObj) return nullptr;
  // The menu's car is the player's own: what the pages change on it is stored.
  if (auto* property = m->currentCarObj->GetComponent<CarProperty>()) property->SetToMyCar();
  return m->currentCarObj->GetComponent<CarCustomize>();
}

// Passing null clears the target, and the pages go back to the menu's car.
void SetCustomizeTarget(CarCustomize* car) { CS().target = car; }

// ---- hub -------------------------------------------------------------------------------------

void CustomizeMenu::Init() { EaseCamera(*this, 3.0f, 10.0f); }

void CustomizeMenu::ShowSub(ui::Page* page) {
  // Checked before Hide, so a missing page leaves the hub on screen.
  if (!page) return;
  Hide();
  page->Show(this);
}

void CustomizeMenu::SpendResourceAnalytics(int count, const std::string& itemCodeName, int, const std::string& type) {
  std::string model;
  if (CarCustomize* car = CurrentCustomize())
    if (auto* property = car->gameObject().GetComponent<CarProperty>()) model = property->codeName;
  // The item id joins model and item, as in "Samand-Height". Without a car the event is still
  // sent, with an empty model before the dash.
  platform::Analytics::ResourceEvent(platform::Analytics::FlowType::Sink, type, count, "Customize",
                                     model + "-" + itemCodeName);
}

const engine::MethodTable& CustomizeMenu::methods() const {
  // Built on the first call and shared by all instances afterwards. The qualified call picks the
  // base page's table; an unqualified one would come back into this override.
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->ui::Page::methods());
    t.Add("ShowPelak", &CustomizeMenu::ShowPelak)
        .Add("ShowHood", &CustomizeMenu::ShowHood)
        .Add("ShowSpoiler", &CustomizeMenu::ShowSpoiler)
        .Add("ShowBodyKitFront", &CustomizeMenu::ShowBodyKitFront)
        .Add("ShowBodyKitBack", &CustomizeMenu::ShowBodyKitBack)
        .Add("ShowCarPaint", &CustomizeMenu::ShowCarPaint)
        .Add("ShowWheels", &CustomizeMenu::ShowWheels)
        .Add("ShowHeight", &CustomizeMenu::ShowHeight)
        .Add("ShowSticker", &CustomizeMenu::ShowSticker);
    return t;
  }();
  return table;
}

// ---- choice pages ----------------------------------------------------------------------------

void CustomizeChoicePage::FillCar() { car = CurrentCustomize(); }

void CustomizeChoicePage::DressButton(ui::BTN& button, int index) {
  button.SetTexture(ui::Page::GetSpriteByName(std::to_string(index)));
}

// Rebuilds the page from nothing on each call. The old buttons go before the car check, so a page
// without a car ends up empty instead of showing stale choices.
void CustomizeChoicePage::Init() {
  FillCar();
  if (list) list->Clear();
  for (auto& b : btns)
    if (b) engine::Object::Destroy(&b->gameObject());
  btns.clear();
  if (!car) {
    engine::Log::Error("Customize: no car to work on");
    return;
  }
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    // The page works without a button template too: a bare object with a plain item button stands
    // in for it.
    engine::Object* o = itemBTN ? itemBTN.Instantiate() : nullptr;
    if (!o) {
      o = engine::Object::Create("item" + std::to_string(i));
      o->AddComponent<ui::OtherItemBTN>();
    }
    ui::BTN* b = o->GetComponent<ui::BTN>();
    // A button already on the template is kept, which is how a page gets colour buttons instead of
    // item buttons.
    if (!b) b = o->AddComponent<ui::OtherItemBTN>();
    b->SetObj(&gameObject());
    b->SetFunc("Preview");
    // The index travels as text because buttons call by method name with a string; Preview parses
    // it back.
    b->SetParam(std::to_string(i));
    DressButton(*b, i);
    b->isInList = true;
    if (auto* other = dynamic_cast<ui::OtherItemBTN*>(b)) other->SetSelected(i == Applied());
    if (auto* color = dynamic_cast<ui::ColorBTN*>(b)) color->SetSelected(i == Applied());
    if (list) list->AddItem(o);
    btns.emplace_back(b);
  }
  EaseCamera(*this, CameraSpeed(), CameraDamping());
  // Paint and sticker lists are first put at their middle item, for example 4 of 9. The Preview
  // call below then moves them to the applied item through AfterPreview.
  if (list && dynamic_cast<CustomizeMenuCarPaint*>(this)) list->ShowIndex(n / 2, false);
  if (list && dynamic_cast<StickerMenu*>(this)) list->ShowIndex(n / 2, false);
  // Comes last, because it marks the selection on the buttons built above and sets previewIndex,
  // which may still hold a choice from an earlier visit.
  Preview(std::to_string(Applied()));
}

void CustomizeChoicePage::Preview(std::string index) {
  if (!car) return;
  // The inner max keeps the upper bound at 0 when there are no items, since clamp requires its
  // upper bound not to be below the lower. A text that is not a number selects item 0.
  previewIndex = std::clamp(ParseIndex(index), 0, std::max(0, Count() - 1));
  PreviewChoice(previewIndex);
  AfterPreview();
  // Runs after previewIndex is set, as prices and button states are read from it.
  UpdateUI();
}

void CustomizeChoicePage::UpdateUI() {
  if (!car || Count() == 0) return;
  // An owned item shows exactly one of two things: the set button, or the label saying it is
  // already on the car. The buy widgets appear only for items not yet owned.
  if (IsBought(previewIndex)) {
    ShowObj(btnCoin, false);
    ShowObj(btnGold, false);
    ShowObj(btnSet, previewIndex != Applied());
    ShowObj(curentTxt, previewIndex == Applied());
    ShowObj(buyText, false);
  } else {
    ShowObj(btnSet, false);
    ShowObj(curentTxt, false);
    ShowObj(buyText, true);
    const Cost cost = CostOf(previewIndex);
    switch (cost.type) {
      case Enums::CostType::coin: ShowObj(btnCoin, true), ShowObj(btnGold, false); break;
      case Enums::CostType::gold: ShowObj(btnCoin, false), ShowObj(btnGold, true); break;
      case Enums::CostType::both: ShowObj(btnCoin, true), ShowObj(btnGold, true); break;
      case Enums::CostType::money: break;
    }
    if (btnCoin) {
      // Buy charges this same field, so the label and the amount taken agree.
      btnCoin->SetText(std::to_string(cost.coin));
      btnCoin->SetTextColor(TextColor(GameNetwork::HasCoins(cost.coin)));
    }
    if (btnGold) {
      btnGold->SetText(std::to_string(cost.gold));
      btnGold->SetTextColor(TextColor(GameNetwork::HasGems(cost.gold)));
    }
  }
  // Position i in btns is choice i, which is why Init adds buttons strictly in index order.
  for (size_t i = 0; i < btns.size(); ++i) {
    if (!btns[i]) continue;
    const bool on = static_cast<int>(i) == previewIndex;
    if (auto* other = dynamic_cast<ui::OtherItemBTN*>(btns[i].get())) other->SetSelected(on);
    if (auto* color = dynamic_cast<ui::ColorBTN*>(btns[i].get())) color->SetSelected(on);
  }
}

// Expects the previewed item to be owned: UpdateUI offers the set button only then, and Buy marks
// the item before coming here.
void CustomizeChoicePage::SetViewing() {
  if (!car) return;
  if (const char* step = MissionStep()) GarageHooks::DailyMissionStep(step);
  ApplyChoice(previewIndex);
  if (dynamic_cast<CustomizeMenuCarPaint*>(this) || dynamic_cast<StickerMenu*>(this)) PlayPaint(true);
  // Now that the previewed item is the applied one, this swaps the set button for the label.
  UpdateUI();
}

void CustomizeChoicePage::BuyWithCoin() { Buy(false); }
void CustomizeChoicePage::BuyWithGold() { Buy(true); }

void CustomizeChoicePage::Buy(bool withGems) {
  // An owned item is turned away here, so a second press cannot charge again.
  if (!car || IsBought(previewIndex)) return;
  const int price = !withGems ? CostOf(previewIndex).coin : dynamic_cast<StickerMenu*>(this) ? 1 : CostOf(previewIndex).gold;
  if (!(withGems ? GameNetwork::HasGems(price) : GameNetwork::HasCoins(price))) {
    engine::Log::Info(withGems ? "NotEnoughGold" : "NotEnoughCoins");
    // The purchase ends here with nothing taken; the item stays previewed while the store opens.
    GarageHooks::ShowStoreMenu(this, "ShowCoins");
    return;
  }
  if (withGems)
    GameNetwork::UseGems(price);
  else
    GameNetwork::UseCoins(price);
  CustomizeMenu::SpendResourceAnalytics(price, Label(), previewIndex, withGems ? "Gem" : "Coin");
  // Pages that buy through SetViewing also get its mission step and paint sound, and the item must
  // be marked as owned before that call. The others apply the item directly and skip both.
  if (BuyThroughSetViewing()) {
    MarkBought(previewIndex);
    SetViewing();
  } else {
    ApplyChoice(previewIndex);
    MarkBought(previewIndex);
    UpdateUI();
  }
  StartRoutine(ManageAfterUpdateAsync());
}

// Runs beside the page after a purchase. The level-up is checked only after the experience has
// been added, since this very purchase may cause it; its window then opens 2.4 seconds after the
// purchase.
engine::Routine CustomizeChoicePage::ManageAfterUpdateAsync() {
  co_await engine::WaitSeconds(0.7f);
  const int xp = engine::Random::Range(10, 25);
  frontend::MenuHooks::AddAsset("xp", xp);
  // The same amount goes to both calls, so the figure given to the menu matches what the player
  // receives.
  GarageHooks::AddXP(xp);
  if (!GarageHooks::LevelUpWaiting()) co_return;
  co_await engine::WaitSeconds(1.7f);
  GarageHooks::ShowLevelUp();
}

void CustomizeChoicePage::Back() {
  // Puts the applied item back on the car, which would otherwise leave the page wearing a choice
  // that was only tried. Calling PreviewChoice rather than Preview skips the paint sound and list
  // scrolling.
  if (car) PreviewChoice(Applied());
  ui::Page::Back();
}

const engine::MethodTable& CustomizeChoicePage::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->ui::Page::methods());
    t.Add("Init", &CustomizeChoicePage::Init)
        .Add("Preview", &CustomizeChoicePage::Preview)
        .Add("Back", &CustomizeChoicePage::Back)
        .Add("UpdateUI", &CustomizeChoicePage::UpdateUI)
        .Add("SetViewing", &CustomizeChoicePage::SetViewing)
        .Add("BuyWithCoin", &CustomizeChoicePage::BuyWithCoin)
        .Add("BuyWithGold", &CustomizeChoicePage::BuyWithGold);
    return t;
  }();
  return table;
}

// Group pages.
template <class G>
int CustomizeGroupPage<G>::Count() const {
  // Group() is null without a car, and the members below then answer as an empty page would: no
  // items, index 0, a default price.
  return Group() ? Group()->count() : 0;
}
template <class G>
int CustomizeGroupPage<G>::Applied() const {
  return Group() ? Group()->selectedIndex : 0;
}
template <class G>
void CustomizeGroupPage<G>::PreviewChoice(int index) {
  if (Group()) Group()->Preview(index);
}
template <class G>
void CustomizeGroupPage<G>::ApplyChoice(int index) {
  if (Group()) Group()->Set(index);
}
template <class G>
bool CustomizeGroupPage<G>::IsBought(int index) const {
  // Item 0 counts as owned whatever the record says, so there is always a choice to go back to.
  // The index must not be negative, which the clamp in Preview ensures.
  return index == 0 || (Group() && index < Group()->count() && Group()->items[static_cast<size_t>(index)].bought);
}
template <class G>
void CustomizeGroupPage<G>::MarkBought(int index) {
  if (Group()) Group()->SetBought(index, true);
}
template <class G>
Cost CustomizeGroupPage<G>::CostOf(int index) const {
  return Group() && index < Group()->count() ? Group()->items[static_cast<size_t>(index)].cost : Cost();
}
// The member definitions sit in this source file, so other files can link only against the group
// types instantiated here. A page over a new group type needs its own line.
template class CustomizeGroupPage<CustomizeItemGroup>;
template class CustomizeGroupPage<CustomizeCarColorItemGroup>;

// These pages differ only in the group they point at; everything else comes from
// CustomizeGroupPage.
CustomizeItemGroup* CustomizeMenuHood::Group() const { return car ? &car->hoods : nullptr; }
CustomizeItemGroup* CustomizeMenuSpoiler::Group() const { return car ? &car->spoilers : nullptr; }
CustomizeItemGroup* CustomizeMenuBodyKitFront::Group() const { return car ? &car->bodyKitFront : nullptr; }
CustomizeItemGroup* CustomizeMenuBodyKitBack::Group() const { return car ? &car->bodyKitBack : nullptr; }

// Paint.
void CustomizeMenuCarPaint::FillCar() { car = CurrentCustomize(); }
CustomizeCarColorItemGroup* CustomizeMenuCarPaint::Group() const { return car ? &car->carColor : nullptr; }
// Init ends in a preview, so the list scrolls and the paint sound is requested on opening the page
// as well, not just on a tap.
void CustomizeMenuCarPaint::AfterPreview() {
  if (list) list->ShowIndex(previewIndex, true);
  PlayPaint(false);
}
// Replaces the index sprite with the paint's own colour. Other button kinds are left undressed,
// and the car is known to exist because Init checks it before building buttons.
void CustomizeMenuCarPaint::DressButton(ui::BTN& button, int index) {
  if (auto* color = dynamic_cast<ui::ColorBTN*>(&button)) {
    const auto& mat = car->carColor.items[static_cast<size_t>(index)].mat;
    if (mat) color->SetColor(mat->GetColor("_Color"));
  }
}

// Wheels.
int CustomizeMenuWheels::Count() const { return car ? car->wheels.count() : 0; }
int CustomizeMenuWheels::Applied() const { return car ? car->wheels.selectedWheel : 0; }
// There is no car check in this or the next line: the base page makes its own before it calls
// them.
void CustomizeMenuWheels::PreviewChoice(int index) { car->wheels.PreviewWheel(index); }
void CustomizeMenuWheels::ApplyChoice(int index) { car->wheels.SetWheel(index); }
bool CustomizeMenuWheels::IsBought(int index) const {
  return index == 0 || (index < Count() && car->wheels.wheelItems[static_cast<size_t>(index)].bought);
}
void CustomizeMenuWheels::MarkBought(int index) { car->wheels.SetBoughtWheel(index, true); }
Cost CustomizeMenuWheels::CostOf(int index) const {
  // Without a car Count() is 0, so the comparison fails before the car is touched.
  return index < Count() ? car->wheels.wheelItems[static_cast<size_t>(index)].cost : Cost();
}
void CustomizeMenuWheels::ShowTires() {
  if (!tiresPage) return;
  Hide();
  tiresPage->Show(this);
}
void CustomizeMenuWheels::ShowSuspension() {
  if (!suspensionPage) return;
  Hide();
  suspensionPage->Show(this);
}
const engine::MethodTable& CustomizeMenuWheels::methods() const {
  static const engine::MethodTable table = [this] {
    // Extends the choice page's table rather than the plain page's, so preview and buying stay
    // reachable by name.
    engine::MethodTable t(&this->CustomizeChoicePage::methods());
    t.Add("ShowTires", &CustomizeMenuWheels::ShowTires).Add("ShowSuspension", &CustomizeMenuWheels::ShowSuspension);
    return t;
  }();
  return table;
}

// Stickers.
void StickerMenu::FillCar() { car = CurrentCustomize(); }
int StickerMenu::Count() const {
  StickerAtolie* a = StickerAtolie::instance();
  // The number of stickers comes from the shared pattern list, not from the car, and is 0 while
  // that list does not exist.
  return a ? a->count() : 0;
}
int StickerMenu::Applied() const { return car ? car->carColor.selectedStickerIndex : 0; }
void StickerMenu::PreviewChoice(int index) { car->carColor.PreviewSticker(index); }
void StickerMenu::ApplyChoice(int index) { car->carColor.SetSticker(index); }
bool StickerMenu::IsBought(int index) const { return car->carColor.IsStickerBought(index); }
void StickerMenu::MarkBought(int index) { car->carColor.SetBoughtSticker(index, true); }
// Prices the previewed sticker. With a multiplier of 2 and a remote parameter of 50 the scale is
// 1.5, so a 1500 coin pattern gives 2250, cut down to 2000 as a multiple of 500.
int StickerMenu::GetCost() const {
  StickerAtolie* a = StickerAtolie::instance();
  if (!a || !car || a->count() == 0) return 0;
  const int k = std::clamp(previewIndex, 0, a->count() - 1);
  const float scale = engine::Mathf::Lerp(1.0f, car->multiplier, GameNetwork::RemoteParam_0_To_100() / 100.0f);
  const float raw = scale * static_cast<float>(a->stickerPatterns[static_cast<size_t>(k)].cost.coin);
  const int64_t whole = std::isfinite(raw) ? static_cast<int64_t>(raw) : 0;
  return static_cast<int>(500 * (whole / 500));
}
// The index is ignored in favour of previewIndex, which is what UpdateUI and Buy pass anyway. A
// caller wanting another sticker's price has to preview it first.
Cost StickerMenu::CostOf(int) const {
  Cost c;
  c.type = Enums::CostType::coin;
  c.coin = GetCost();
  c.gold = 1;
  return c;
}
void StickerMenu::AfterPreview() {
  if (list) list->ShowIndex(previewIndex, true);
  PlayPaint(false);
}

// ---- tyres -----------------------------------------------------------------------------------

void CustomizeMenuTires::Init() {
  car = CurrentCustomize();
  if (list) list->Clear();
  if (!car) return;
  for (size_t i = 0; i < car->wheels.tireColors.size(); ++i) {
    engine::Object* o = tireBTN ? tireBTN.Instantiate() : nullptr;
    if (!o) o = engine::Object::Create("tire" + std::to_string(i));
    ui::BTN* b = o->GetComponent<ui::BTN>();
    if (!b) b = o->AddComponent<ui::BTN>();
    b->SetObj(&gameObject());
    // Tyre colours have no preview or price here: a tap goes straight to Set, and so Back has
    // nothing to undo.
    b->SetFunc("Set");
    b->SetParam(std::to_string(i));
    b->SetTexture(ui::Page::GetSpriteByName(car->wheels.tireColors[i].iconSprite));
    b->isInList = true;
    if (list) list->AddItem(o);
  }
  EaseCamera(*this, 5.0f, 8.0f);
}

void CustomizeMenuTires::Set(std::string index) {
  // Text that is not a number selects colour 0; the upper end of the range is not checked at this
  // point.
  if (car) car->wheels.SetTireColor(ParseIndex(index));
}

const engine::MethodTable& CustomizeMenuTires::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->ui::Page::methods());
    t.Add("Set", &CustomizeMenuTires::Set);
    return t;
  }();
  return table;
}

// ---- offset and camber -----------------------------------------------------------------------

void CustomizeMenuSuspension::Init() {
  car = CurrentCustomize();
  if (!car) return;
  // The bars start from the applied values, the same ones Back returns to.
  if (deltaXSeek) deltaXSeek->SetValue(car->wheels.deltaPosX);
  if (angleSeek) angleSeek->SetValue(car->wheels.angle);
  ShowObj(btnSetDeltax, false);
  ShowObj(btnSetAngle, false);
  EaseCamera(*this, 5.0f, 8.0f);
}

// Drops both unsaved adjustments by previewing the applied values again.
void CustomizeMenuSuspension::Back() {
  if (car) {
    car->wheels.PreviewDeltaX(car->wheels.deltaPosX);
    car->wheels.PreviewAngle(car->wheels.angle);
  }
  ui::Page::Back();
}

void CustomizeMenuSuspension::PreviewDeltaX(float v) {
  if (car) car->wheels.PreviewDeltaX(v);
}
// Leaves the car alone: it only remembers the value and offers the save button. PreviewDeltaX
// shows a value on the car, and SaveDeltaX applies the remembered one.
void CustomizeMenuSuspension::SetDeltaX(float v) {
  newDeltaX = v;
  ShowObj(btnSetDeltax, true);
}
void CustomizeMenuSuspension::SaveDeltaX() {
  if (car) car->wheels.SetDeltaX(newDeltaX);
  ShowObj(btnSetDeltax, false);
}
void CustomizeMenuSuspension::PreviewAngle(float v) {
  if (car) car->wheels.PreviewAngle(v);
}
// Works like SetDeltaX but with its own value and button, so offset and camber can be saved
// separately.
void CustomizeMenuSuspension::SetAngle(float v) {
  newAngle = v;
  ShowObj(btnSetAngle, true);
}
void CustomizeMenuSuspension::SaveAngle() {
  if (car) car->wheels.SetAngle(newAngle);
  ShowObj(btnSetAngle, false);
}

const engine::MethodTable& CustomizeMenuSuspension::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->ui::Page::methods());
    t.Add("PreviewDeltaX", &CustomizeMenuSuspension::PreviewDeltaX)
        .Add("SetDeltaX", &CustomizeMenuSuspension::SetDeltaX)
        .Add("SaveDeltaX", &CustomizeMenuSuspension::SaveDeltaX)
        .Add("PreviewAngle", &CustomizeMenuSuspension::PreviewAngle)
        .Add("SetAngle", &CustomizeMenuSuspension::SetAngle)
        .Add("SaveAngle", &CustomizeMenuSuspension::SaveAngle);
    return t;
  }();
  return table;
}

// ---- plate -----------------------------------------------------------------------------------

void CustomizeMenuPelak::Init() {
  car = CurrentCustomize();
  ShowObj(btnSet, false);
  EaseCamera(*this, 4.0f, 20.0f);
  if (!car) return;
  engine::Ref<CustomizeMenuPelak> self(this);
  // Subscribed only while the field has no listener, because Init can run again and a second
  // subscription would handle each edit twice. The captured reference is tested on each edit in
  // case the page is gone by then.
  if (pelakTxt && !pelakTxt->onTextEdit.HasSubscribers())
    pelakTxt->onTextEdit.Subscribe([self](std::string t) {
      if (self) self->PreviewPelak(std::move(t));
    });
  if (cityNoTxt && !cityNoTxt->onTextEdit.HasSubscribers())
    cityNoTxt->onTextEdit.Subscribe([self](std::string t) {
      if (self) self->PreviewCityNo(std::move(t));
    });
  if (pelakTxt) pelakTxt->SetText(car->pelak.pelak);
  if (cityNoTxt) cityNoTxt->SetText(std::to_string(car->pelak.cityNo));
  pelakChanged = cityNoChanged = false;
}

void CustomizeMenuPelak::Back() {
  if (car) car->pelak.PreviewCurrentData();
  ui::Page::Back();
}

void CustomizeMenuPelak::OnFrame() {
  ui::Page::OnFrame();
  if (!pelakRoot) return;
  // Requiring visible lets the plate sink back once the page is hidden, even if a field still has
  // focus.
  const bool typing = visible && ((pelakTxt && pelakTxt->isFocused()) || (cityNoTxt && cityNoTxt->isFocused()));
  const engine::Vector3 goal = typing ? engine::Vector3(0.0f, 3.5f, 0.0f) : engine::Vector3(0.0f);
  const engine::Vector3 p = pelakRoot->transform().localPosition();
  // Covers a share of the remaining distance each frame: at 0.05 seconds that is 0.3, so the first
  // step towards 3.5 is 1.05. The limit of 1 stops a long frame from overshooting.
  pelakRoot->transform().set_localPosition(p + (goal - p) * std::min(1.0f, 6.0f * engine::Time::deltaTime()));
}

void CustomizeMenuPelak::PreviewPelak(std::string text) {
  if (!car) return;
  pelakChanged = text != car->pelak.pelak;
  // Both flags count, so undoing an edit in one field keeps the button while the other still
  // differs.
  ShowObj(btnSet, pelakChanged || cityNoChanged);
  car->pelak.PreviewPelak(text);
}

void CustomizeMenuPelak::PreviewCityNo(std::string text) {
  if (!car) return;
  // Compared as text, so "07" counts as a change from 7 although it parses to the same number.
  cityNoChanged = text != std::to_string(car->pelak.cityNo);
  ShowObj(btnSet, pelakChanged || cityNoChanged);
  int n = 0;
  // A half-typed entry such as "-" does not parse, and the car keeps the last number previewed.
  if (ParseNumber(text, n)) car->pelak.PreviewCityNo(n);
}

void CustomizeMenuPelak::SetViewing() {
  if (!car) return;
  if (pelakTxt) car->pelak.SetPelak(pelakTxt->inputText);
  int n = 0;
  // The two fields are stored independently: a number that does not parse is skipped, while the
  // plate text above is still set.
  if (cityNoTxt && ParseNumber(cityNoTxt->inputText, n)) car->pelak.SetCityNo(n);
  pelakChanged = cityNoChanged = false;
  ShowObj(btnSet, false);
}

const engine::MethodTable& CustomizeMenuPelak::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->ui::Page::methods());
    t.Add("PreviewPelak", &CustomizeMenuPelak::PreviewPelak)
        .Add("PreviewCityNo", &CustomizeMenuPelak::PreviewCityNo)
        .Add("SetViewing", &CustomizeMenuPelak::SetViewing);
    return t;
  }();
  return table;
}

// ---- ride height -----------------------------------------------------------------------------

int CustomizeMenuHeight::GetCostByHeight(float h) {
  // Each band includes its upper end: -0.01 costs 250, -0.02 costs 500 and -0.04 costs 1000.
  // Heights above 0 also fall through to 1000.
  if (h > -0.02f && h <= 0.0f) return 250;
  if (h > -0.04f && h <= -0.02f) return 500;
  return 1000;
}

void CustomizeMenuHeight::Init() {
  car = CurrentCustomize();
  ShowObj(btnSet, false);
  EaseCamera(*this, 4.0f, 20.0f);
  if (!car) return;
  if (heightSeekBar) heightSeekBar->SetValue(car->height);
  // HeightChanged compares against this, so the set button stays hidden until the height really
  // differs from the applied one.
  previewHeght = car->height;
}

void CustomizeMenuHeight::Back() {
  if (car) car->PreviewHeight(car->height, true);
  ui::Page::Back();
}

void CustomizeMenuHeight::PreviewHeight(float h) {
  if (car) car->PreviewHeight(h, true);
}

void CustomizeMenuHeight::HeightChanged(float h) {
  // Limited before it is compared, priced and remembered, so the height SetViewing later applies
  // is the one the price was shown for.
  h = CarCustomize::SafeHeight(h);
  // Once shown, the button stays even if the bar returns to its starting height; only a purchase
  // or reopening the page hides it.
  if (btnSet && !btnSet->gameObject().activeSelf() && h != previewHeght) ShowObj(btnSet, true);
  previewHeght = h;
  const int price = GetCostByHeight(h);
  if (btnSet) {
    btnSet->SetText(std::to_string(price));
    btnSet->SetTextColor(TextColor(GameNetwork::HasCoins(price)));
  }
}

void CustomizeMenuHeight::SetViewing() {
  if (!car) return;
  // Priced again from the remembered height with the function behind the label, so the charge
  // equals the amount shown.
  const int price = GetCostByHeight(previewHeght);
  if (!GameNetwork::HasCoins(price)) {
    GarageHooks::ShowStoreMenu(this, "ShowCoins");
    // Without enough coins the height is not applied, and the set button stays for another try.
    return;
  }
  GameNetwork::UseCoins(price);
  GarageHooks::DailyMissionStep("Height");
  CustomizeMenu::SpendResourceAnalytics(price, "Height", 0, "Coin");
  car->SetHeight(previewHeght);
  ShowObj(btnSet, false);
}

void CustomizeMenuHeight::SetHeight(float h) {
  if (car) car->SetHeight(h);
}

const engine::MethodTable& CustomizeMenuHeight::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->ui::Page::methods());
    t.Add("PreviewHeight", &CustomizeMenuHeight::PreviewHeight)
        .Add("HeightChanged", &CustomizeMenuHeight::HeightChanged)
        .Add("SetViewing", &CustomizeMenuHeight::SetViewing)
        .Add("SetHeight", &CustomizeMenuHeight::SetHeight);
    return t;
  }();
  return table;
}

}  // namespace garage
