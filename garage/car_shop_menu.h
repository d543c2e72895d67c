#pragma once
// The car shop of the showroom scene "AutoShow": the buyable cars one at a time, each built in
// the showroom with its base stats, bought for coins or gems into a new car record (the public
// object "CAR") that becomes the selected car; the page shown for a while after a purchase; and
// the pop-up car picture that removes itself. The catalogue (order weights, and the models the
// shop shows without a remote flag) is the content "garage/shop"; unlock levels and prices are
// the car catalogue's.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/renderer.h"
#include "engine/routine.h"
#include "garage/cost.h"
#include "ui/page.h"

namespace ui {
class BTN;
class CustomTextMesh;
class ProgressBar;
class TutorialMiniCircleWindow;
class TutorialWindow;
}  // namespace ui
namespace vehicle {
class Car;
}

namespace garage {

class CarData;
class NewCarBoughtMenu;

class CarShopMenu : public ui::Page {
 public:
  static constexpr const char* kContent = "garage/shop";
  static constexpr const char* kFirstBought = "first_firstCarBought";
  static constexpr const char* kSecondBought = "second_firstCarBought";
  static constexpr const char* kFree = "رایگان";

  struct ShopCarDetail {
    std::string codeName;
    float orderLevel = 0.0f;
    int unlockLvl = 1;
    Cost cost;
    bool canShow() const;
    bool CanBuyCoin() const;
    bool CanBuyGem() const;
  };

  std::vector<ShopCarDetail> shopCarItems;  // the whole catalogue, filled on creation
  std::vector<ShopCarDetail> availabeCarItems;
  int shopCarIndex = -1;
  ShopCarDetail addingCar;
  int addingCarIndex = -1;
  bool addAddingCar = false;

  engine::Ref<ui::Page> orbitMenu;
  engine::Ref<NewCarBoughtMenu> newCarBoghtMenu;
  engine::Ref<ui::BTN> btnGold, btnCoin;
  engine::Ref<engine::Object> txtOwned, txtBuyOneAsset, txtBuyTwoAsset, nextBtn, prevBtn, lockView, footer;
  engine::Ref<ui::ProgressBar> speed, acceleration, handling, nitros;
  engine::Ref<ui::CustomTextMesh> unlockLvlTxt;
  engine::Ref<ui::TutorialMiniCircleWindow> buyTutorial;

  std::vector<std::shared_ptr<CarData>> myCarsData;
  bool tutorialEventSent = false;
  bool carLocked = false;
  engine::Ref<vehicle::Car> currentCar;
  engine::Ref<engine::Object> currentCarObj;

  static CarShopMenu* p();
  // The content's catalogue (every car the shop knows), loaded once per run.
  static const std::vector<ShopCarDetail>& Catalogue();
  // The always-shown models.
  static const std::vector<std::string>& AlwaysShown();
  static std::vector<std::shared_ptr<CarData>> GetMyCarsData();
  static bool HasUserThisCar(const std::string& codeName);
  static const ShopCarDetail* GetShopCarDetailOfCodeName(const std::string& codeName);
  // A random plate written into the record, the shared generator's state kept.
  static void SetRandomPelak(CarData& record);

  void Awake() override;
  void OnDestroy() override;
  void Init() override;
  void OnHideMenu() override;
  void Back() override;
  void OnFrame() override;

  void ShowShopCar(int index);
  void ShowShopCar() { ShowShopCar(shopCarIndex); }
  void UpdateUI();
  void SyncProgressWithCar();
  void FirstShow();
  void AddCarToMyCars();
  void NextCar();
  void PrevCar();
  void NextShopCars() { ShowShopCar(shopCarIndex + 1); }
  void PrevShopCars() { ShowShopCar(shopCarIndex - 1); }
  void BuyCoin();
  void BuyGold();
  void GotoOrbitCameraMenu();
  const engine::MethodTable& methods() const override;

 private:
  void Buy(bool withGems);
  const ShopCarDetail* Shown() const;
};

class NewCarBoughtMenu : public ui::Page {
 public:
  static constexpr float kSeconds = 5.0f;
  std::vector<engine::Ref<ui::TutorialWindow>> tutorials;
  engine::Ref<CarShopMenu> shop;
  void Init() override;
  engine::Routine BackToShop();
  void SayCongratulations();
};

class UnlockCarView : public engine::Component {
 public:
  static constexpr float kSeconds = 5.0f;
  static constexpr size_t kMaxJson = 64 * 1024;
  engine::Ref<engine::Renderer> carPlane;
  float time = 0.0f;
  void SetCar(const std::string& codeName);
  void SetCarJson(const std::string& text);
  void FixedUpdate() override;
};

// The "AutoShow" scene: the shop with its after-purchase page and the photo mode.
void RegisterCarShopScene();

}  // namespace garage
