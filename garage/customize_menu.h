#pragma once
// The customisation pages of the "Menu" scene: the hub with its nine sub-pages, and the choice
// pages (hood, spoiler, front and rear kits, paint, wheels, sticker) that preview a choice on the
// car as soon as it is pressed, apply an owned one with the set button, buy one with coins
// (written into the car record, remembered as bought, a little XP after), and undo the preview
// when left. The tyre, offset and camber, plate and height pages edit their values directly.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/routine.h"
#include "garage/cost.h"
#include "ui/page.h"

namespace ui {
class BTN;
class EditText;
class List;
class SeekBar;
}  // namespace ui

namespace garage {

class CarCustomize;
class CustomizeCarColorItemGroup;
class CustomizeItemGroup;

// The car the pages work on: the one set here, else the menu's current car.
CarCustomize* CurrentCustomize();
void SetCustomizeTarget(CarCustomize* car);

class CustomizeMenu : public ui::Page {
 public:
  engine::Ref<ui::Page> pelakPage, hoodPage, spoilerPage, bodyKitFrontPage, bodyKitBackPage, carPaintPage, wheelsPage,
      heightPage, stickerPage;

  void Init() override;
  void ShowPelak() { ShowSub(pelakPage.get()); }
  void ShowHood() { ShowSub(hoodPage.get()); }
  void ShowSpoiler() { ShowSub(spoilerPage.get()); }
  void ShowBodyKitFront() { ShowSub(bodyKitFrontPage.get()); }
  void ShowBodyKitBack() { ShowSub(bodyKitBackPage.get()); }
  void ShowCarPaint() { ShowSub(carPaintPage.get()); }
  void ShowWheels() { ShowSub(wheelsPage.get()); }
  void ShowHeight() { ShowSub(heightPage.get()); }
  void ShowSticker() { ShowSub(stickerPage.get()); }
  // One spending event of the current car's item ("Coin" or "Gem").
  static void SpendResourceAnalytics(int count, const std::string& itemCodeName, int index, const std::string& type);
  const engine::MethodTable& methods() const override;

 private:
  void ShowSub(ui::Page* page);
};

// The shared protocol of the choice pages.
class CustomizeChoicePage : public ui::Page {
 public:
  engine::Ref<CarCustomize> car;
  engine::Ref<ui::List> list;
  engine::ObjectTemplate itemBTN;  // one button per choice; a plain OtherItemBTN when unset
  engine::Ref<ui::BTN> btnGold, btnCoin, btnSet;
  std::vector<engine::Ref<ui::BTN>> btns;
  engine::Ref<engine::Object> buyText, curentTxt;
  int previewIndex = 0;

  void Init() override;
  void Back() override;
  void Preview(std::string index);
  void UpdateUI();
  virtual void SetViewing();
  void BuyWithCoin();
  void BuyWithGold();
  engine::Routine ManageAfterUpdateAsync();
  const engine::MethodTable& methods() const override;

 protected:
  virtual int Count() const = 0;
  virtual int Applied() const = 0;
  virtual void PreviewChoice(int index) = 0;
  virtual void ApplyChoice(int index) = 0;
  virtual bool IsBought(int index) const = 0;
  virtual void MarkBought(int index) = 0;
  virtual Cost CostOf(int index) const = 0;
  virtual const char* Label() const = 0;
  // The daily-mission step counted on every set; none by default.
  virtual const char* MissionStep() const { return nullptr; }
  // The hood and the body kits apply a purchase themselves; the others through SetViewing.
  virtual bool BuyThroughSetViewing() const { return true; }
  virtual float CameraSpeed() const { return 8.0f; }
  virtual float CameraDamping() const { return 8.0f; }
  virtual void AfterPreview() {}
  virtual void DressButton(ui::BTN& button, int index);
  virtual void FillCar();

 private:
  void Buy(bool withGems);
};

// A page over one group of choices that keeps them in `items`, each with its price and bought
// flag: the part groups and the paints.
template <class G>
class CustomizeGroupPage : public CustomizeChoicePage {
 protected:
  virtual G* Group() const = 0;
  int Count() const override;
  int Applied() const override;
  void PreviewChoice(int index) override;
  void ApplyChoice(int index) override;
  bool IsBought(int index) const override;
  void MarkBought(int index) override;
  Cost CostOf(int index) const override;
};
extern template class CustomizeGroupPage<CustomizeItemGroup>;
extern template class CustomizeGroupPage<CustomizeCarColorItemGroup>;

// Hood, spoiler, front and rear kits: one part group each.
class CustomizePartPage : public CustomizeGroupPage<CustomizeItemGroup> {
 protected:
  bool BuyThroughSetViewing() const override { return false; }
};

class CustomizeMenuHood : public CustomizePartPage {
 protected:
  CustomizeItemGroup* Group() const override;
  const char* Label() const override { return "Hood"; }
  float CameraDamping() const override { return 12.0f; }
};
class CustomizeMenuSpoiler : public CustomizePartPage {
 protected:
  CustomizeItemGroup* Group() const override;
  const char* Label() const override { return "Spoiler"; }
  const char* MissionStep() const override { return "Spoiler"; }
  bool BuyThroughSetViewing() const override { return true; }
  float CameraDamping() const override { return 12.0f; }
};
class CustomizeMenuBodyKitFront : public CustomizePartPage {
 protected:
  CustomizeItemGroup* Group() const override;
  const char* Label() const override { return "BodyKitFront"; }
};
class CustomizeMenuBodyKitBack : public CustomizePartPage {
 protected:
  CustomizeItemGroup* Group() const override;
  const char* Label() const override { return "BodyKitBack"; }
};

class CustomizeMenuCarPaint : public CustomizeGroupPage<CustomizeCarColorItemGroup> {
 protected:
  CustomizeCarColorItemGroup* Group() const override;
  const char* Label() const override { return "Color"; }
  const char* MissionStep() const override { return "Color"; }
  float CameraSpeed() const override { return 7.0f; }
  void AfterPreview() override;
  void DressButton(ui::BTN& button, int index) override;
  void FillCar() override;
};

class CustomizeMenuWheels : public CustomizeChoicePage {
 public:
  engine::Ref<ui::Page> tiresPage, suspensionPage;
  void ShowTires();
  void ShowSuspension();
  const engine::MethodTable& methods() const override;

 protected:
  int Count() const override;
  int Applied() const override;
  void PreviewChoice(int index) override;
  void ApplyChoice(int index) override;
  bool IsBought(int index) const override;
  void MarkBought(int index) override;
  Cost CostOf(int index) const override;
  const char* Label() const override { return "Wheel"; }
  const char* MissionStep() const override { return "Ring"; }
  float CameraSpeed() const override { return 5.0f; }
};

class StickerMenu : public CustomizeChoicePage {
 public:
  // The coin price of the pattern: its base price times the car's multiplier, stepped down.
  int GetCost() const;

 protected:
  int Count() const override;
  int Applied() const override;
  void PreviewChoice(int index) override;
  void ApplyChoice(int index) override;
  bool IsBought(int index) const override;
  void MarkBought(int index) override;
  Cost CostOf(int index) const override;
  const char* Label() const override { return "Sticker"; }
  const char* MissionStep() const override { return "Sticker"; }
  float CameraSpeed() const override { return 7.0f; }
  void AfterPreview() override;
  void FillCar() override;
};

class CustomizeMenuTires : public ui::Page {
 public:
  engine::Ref<CarCustomize> car;
  engine::Ref<ui::List> list;
  engine::ObjectTemplate tireBTN;
  void Init() override;
  void Set(std::string index);
  const engine::MethodTable& methods() const override;
};

class CustomizeMenuSuspension : public ui::Page {
 public:
  engine::Ref<CarCustomize> car;
  engine::Ref<ui::SeekBar> deltaXSeek, angleSeek;
  engine::Ref<engine::Object> btnSetDeltax, btnSetAngle;
  float newDeltaX = 0.0f, newAngle = 0.0f;
  void Init() override;
  void Back() override;
  void PreviewDeltaX(float v);
  void SetDeltaX(float v);
  void SaveDeltaX();
  void PreviewAngle(float v);
  void SetAngle(float v);
  void SaveAngle();
  const engine::MethodTable& methods() const override;
};

class CustomizeMenuPelak : public ui::Page {
 public:
  engine::Ref<ui::EditText> pelakTxt, cityNoTxt;
  engine::Ref<engine::Object> pelakRoot;
  engine::Ref<CarCustomize> car;
  engine::Ref<ui::BTN> btnSet;
  bool pelakChanged = false, cityNoChanged = false;
  void Init() override;
  void Back() override;
  void OnFrame() override;
  void PreviewPelak(std::string text);
  void PreviewCityNo(std::string text);
  void SetViewing();
  const engine::MethodTable& methods() const override;
};

class CustomizeMenuHeight : public ui::Page {
 public:
  engine::Ref<CarCustomize> car;
  engine::Ref<ui::SeekBar> heightSeekBar;
  engine::Ref<ui::BTN> btnSet;
  float previewHeght = 0.0f;
  void Init() override;
  void Back() override;
  void PreviewHeight(float h);
  void HeightChanged(float h);
  void SetViewing();
  void SetHeight(float h);
  static int GetCostByHeight(float h);
  const engine::MethodTable& methods() const override;
};

}  // namespace garage
