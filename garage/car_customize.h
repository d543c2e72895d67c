#pragma once
// The look of a car: paint and sticker, hood, spoiler, front and rear body kits, wheel model
// with rim and tyre colours, wheel offset and camber, ride height and number plate. Every car
// object carries a CarCustomize, which builds the model's look pieces from the content
// "garage/customize" and binds them to the car record. Choices are previewed on the car at once,
// written into the record by the Set operations (the record saves itself) and, when bought,
// remembered in the player's prefs so they can be applied again for free. Values that come from
// a record (another player's too) are clamped before they reach the car.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/curve.h"
#include "engine/object.h"
#include "engine/picture_maker.h"
#include "garage/cost.h"

namespace ui {
class CustomTextMesh;
}

namespace garage {

class CarData;
class CarCustomize;

// Render layers of the look pieces: a car's own, the thumbnail corner's and the sticker patterns'.
inline constexpr int kCarLayer = 14;
inline constexpr int kAtolieLayer = 15;
inline constexpr int kStickerLayer = 16;

// The price of choice i of n: the model's base price by its lower star, times the curve at the
// choice's place in the group and the model's multiplier, stepped down to a multiple of 500. A
// group of one choice prices it 0 (its place is taken as 0, not 0 / 0).
Cost CalculateCostByIndex(const engine::AnimationCurve& index2X, int i, int n, float multiplier, int star);

class CustomizeItem : public Item {
 public:
  engine::Ref<engine::Object> obj;  // the piece on the car that shows this choice; may be none
};

class CustomizeCarColorItem : public Item {
 public:
  std::shared_ptr<engine::Material> mat;
};

// Hoods, spoilers, front and rear body kits.
class CustomizeItemGroup {
 public:
  float multiplier = 1.0f;
  std::string codeName;
  int selectedIndex = 0;
  engine::AnimationCurve index2X;
  std::vector<CustomizeItem> items;
  std::shared_ptr<CarData> data;
  CarCustomize* customize = nullptr;

  void Init(std::shared_ptr<CarData> record, float mult, std::string key, CarCustomize* owner);
  void LoadBought();
  void Preview(int index);
  void CalculateAndFillItems();
  void Set(int index);
  void SetBought(int index, bool bought);
  void Randomize();
  int count() const { return static_cast<int>(items.size()); }
  // The prefs key of choice i's bought flag.
  std::string FlagKey(int i) const;

 private:
  int Clamped(int index) const;
};

// Paints, and the applied sticker laid over them.
class CustomizeCarColorItemGroup {
 public:
  float multiplier = 1.0f;
  std::string codeName;
  std::string stickerCodeName;
  int selectedIndex = 0;
  int selectedStickerIndex = 0;
  engine::AnimationCurve index2X;
  std::vector<CustomizeCarColorItem> items;
  std::shared_ptr<CarData> data;
  engine::Ref<engine::Renderer> renderer;
  engine::Ref<engine::Object> carObj;
  CarCustomize* customize = nullptr;

  void Init(std::shared_ptr<CarData> record, float mult, std::string key, engine::Renderer* paintRenderer,
            engine::Object* car, CarCustomize* owner);
  void Preview(int index);
  void Set(int index);
  void SetBought(int index, bool bought);
  void PreviewSticker(int index);
  void SetSticker(int index);
  void SetBoughtSticker(int index, bool bought);
  bool IsStickerBought(int index) const;
  void Randomize();
  int count() const { return static_cast<int>(items.size()); }
  std::string FlagKey(int i) const;
  std::string StickerFlagKey(int i) const;
};

// Wheel models with rim and tyre colours, offset and camber.
class CustomizeWheelItemGroup {
 public:
  static constexpr float kMaxDeltaPosX = 0.2f;
  static constexpr float kMaxAngle = 30.0f;

  float multiplier = 1.0f;
  std::string codeName;
  engine::AnimationCurve index2X;
  float wheelScale = 1.0f;
  float deltaPosX = 0.0f;
  float angle = 0.0f;
  float shadowAspect = 0.5f;  // the ground shadow's aspect ratio
  std::vector<engine::Ref<engine::Object>> wheelRoots;  // the four places the wheel looks hang from
  int ringColorsIndex = 0, tireColorsIndex = 0, selectedWheel = 0;
  std::vector<CustomizeCarColorItem> ringColors, tireColors;
  std::vector<CustomizeItem> wheelItems;  // obj unused: each model is built from its size
  std::vector<engine::Vector3> wheelSizes;  // width, diameter factor, rim factor per model
  std::shared_ptr<CarData> data;
  CarCustomize* customize = nullptr;
  std::vector<engine::Ref<engine::Object>> wheelsObj;
  float wheelRadius = 0.33f;  // the model's, from its wheel anchors

  void Init(std::shared_ptr<CarData> record, float mult, std::string key, CarCustomize* owner);
  void PreviewWheel(int index);
  void PreviewRingColor(int index);
  void PreviewTireColor(int index);
  void PreviewDeltaX(float d);
  void PreviewAngle(float a);
  void SetWheel(int index);
  void SetRingColor(int index);
  void SetTireColor(int index);
  void SetDeltaX(float d);
  void SetAngle(float a);
  void SetBoughtWheel(int index, bool bought);
  void Randomize();
  int count() const { return static_cast<int>(wheelItems.size()); }
  std::string FlagKey(int i) const;
  static float ShadowAspect(float d, float a);
  // A record's offset or camber made safe: finite and within its cap.
  static float SafeDeltaX(float d);
  static float SafeAngle(float a);

 private:
  void PlaceLooks();
  engine::Vector2 look_{0.0f};  // the offset and camber on show
};

// A plate display on the car.
class Pelak : public engine::Component {
 public:
  engine::Ref<ui::CustomTextMesh> pelakText, cityNoText;
  std::string shownPelak, shownCityNo;
  void ChangePelak(const std::string& text);
  void ChangeCityNo(const std::string& text);
};

class CustomizePelak {
 public:
  static constexpr const char* kDefault = "111ب11";
  static constexpr const char* kAlphabet = "آبپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";
  static constexpr size_t kMaxBytes = 32;  // a plate from a record is cut to this

  std::string codeName;
  std::string pelak;
  int cityNo = 11;
  std::shared_ptr<CarData> data;
  CarCustomize* customize = nullptr;
  std::vector<engine::Ref<Pelak>> allPelaks;

  void Init(std::shared_ptr<CarData> record, std::string key, CarCustomize* owner);
  void PreviewCurrentData();
  void PreviewPelak(const std::string& text);
  void PreviewCityNo(int number);
  void SetPelak(const std::string& text);
  void SetCityNo(int number);
  void GetAllPelaks();
  void Randomize();
  // A random plate drawn from the shared generator: three digits, a letter, two digits.
  static std::string RandomPelak();
  // Cut to kMaxBytes on a character boundary.
  static std::string Capped(const std::string& text);
};

// A body part that takes the paint's colour and the sticker.
class bodyKitItem : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Renderer>> bodykit;
  void ChangeColor(std::shared_ptr<engine::Material> mat);
  void ChangeSticker(std::shared_ptr<engine::Texture> image);
  const engine::MethodTable& methods() const override;
};

// The look of one wheel: a tyre box with a rim box inside.
class WheelLook : public engine::Component {
 public:
  engine::Ref<engine::Renderer> tire, rim;
  void ChangeRingColor(std::shared_ptr<engine::Material> mat);
  void ChangeTireColor(std::shared_ptr<engine::Material> mat);
  const engine::MethodTable& methods() const override;
};

class CarCustomize : public engine::Component {
 public:
  static constexpr const char* kContent = "garage/customize";
  static constexpr float kMinHeight = -0.1f, kMaxHeight = 0.1f;

  float multiplier = 1.0f;
  float height = 0.0f;         // applied; record "height"
  float previewHeight = 0.0f;  // the body glides toward it
  bool easeHeight = false;
  CustomizeItemGroup hoods, spoilers, bodyKitFront, bodyKitBack;
  CustomizeCarColorItemGroup carColor;
  CustomizeWheelItemGroup wheels;
  CustomizePelak pelak;
  engine::Ref<engine::BoxRenderer> carPaintRenderer;
  engine::Ref<engine::Object> looks;  // under the car body; the height moves it
  std::shared_ptr<CarData> data;

  // Builds the model's look pieces (once per object) from the content of that model.
  void Build(const std::string& modelCodeName, const engine::Vector3& bodySize, int fromStar, int toStar);
  // Binds the record: every group reads its applied choice and shows it.
  void Init(std::shared_ptr<CarData> record);
  std::pair<float, float> GetFromToStar() const { return {static_cast<float>(fromStar_), static_cast<float>(toStar_)}; }
  void PreviewHeight(float h, bool eased);
  void SetHeight(float h);
  // Every group drawn at random under one seed, the plate first.
  void Randomize(int seed);
  // Each piece of the look, in the car's render layer or another (the thumbnail corner's).
  void SetLayer(int layer);
  static float SafeHeight(float h);

  void Update() override;

 private:
  void PlaceHeight(float h);
  int fromStar_ = 1, toStar_ = 1;
  bool built_ = false;
};

// The sticker patterns: small scenes of boxes kept under a hidden root and rendered on request
// by their own camera into a square picture with a clear background. One for the whole run,
// made on first use.
class StickerAtolie : public engine::Component {
 public:
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Object> root;
  std::vector<CustomizeItem> stickerPatterns;
  std::shared_ptr<engine::Texture2D> renderImage;

  static StickerAtolie* instance();
  std::shared_ptr<engine::Texture2D> GetImage(int index, int size = 400);
  // Tuning aids: move, scale or turn a pattern's decal, then render it.
  std::shared_ptr<engine::Texture2D> ChangePos(int index, int size, float dx, float dy, float dz);
  std::shared_ptr<engine::Texture2D> ChangeSize(int index, int size, float factor);
  std::shared_ptr<engine::Texture2D> ChangeRotation(int index, int size, float ex, float ey, float ez);
  int count() const { return static_cast<int>(stickerPatterns.size()); }
  void Awake() override;
  void OnDestroy() override;

 private:
  void Load(const nlohmann::json& content);
};

// A developer aid: tunes a sticker pattern from the keyboard (keypad plus and minus scale it, P
// and minus turn it, the arrows move it) and shows it on a car. Changes last for the run only.
class TestStickerSizeAndPos : public engine::Component {
 public:
  engine::Ref<CarCustomize> carCustomize;
  int index = 0;
  void Update() override;
};

}  // namespace garage
