/*
 * Builds a car's changeable look and keeps it in step with the car's record. Build creates the
 * paint box, parts, wheel choices and plate from the content; Init then gives every group the
 * record, from which it reads its selection and shows it. In the groups, Preview methods change
 * what is seen, while Set methods also store the choice in the record. Bought flags are kept apart
 * from the record, through GameNetwork. Paint, stickers and wheel colours reach the pieces as
 * messages sent by name, and sticker images come from a shared component with its own camera.
 */
#include "garage/car_customize.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/utf8.h"
#include "garage/car_data.h"
#include "garage/design_manager.h"
#include "garage/detail/square_picture.h"
#include "network/game_network.h"
#include "ui/custom_text_mesh.h"
#include "vehicle/car.h"

namespace garage {

using engine::Vector3;
using nlohmann::json;
using Zandrel::GameNetwork;

namespace {

// Upper limit for each list taken from the content: paints, parts, wheels, wheel colours and
// sticker patterns. Entries beyond it are ignored.
constexpr size_t kMaxChoices = 64;

// The price rule's steps; a ratio made safe for a single choice.
int32_t RoundCost(int64_t raw) { return static_cast<int32_t>(500 * (raw / 500)); }

engine::Color ColorOf(const json& j, const engine::Color& fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  // Alpha starts at 1 and not at the fallback's alpha. A component that is no number keeps the
  // fallback's value, so [0.2, "x", 0.5] over white gives 0.2, 1, 0.5 and alpha 1.
  float c[4] = {fallback.r, fallback.g, fallback.b, 1.0f};
  for (size_t i = 0; i < std::min<size_t>(4, j.size()); ++i)
    if (j[i].is_number()) c[i] = engine::Mathf::Clamp01(j[i].get<float>());
  return {c[0], c[1], c[2], c[3]};
}

// Two numbers are enough, and the third then comes from the fallback. Components are limited to
// -10 to 10, and one that is not finite keeps the fallback's value.
Vector3 VecOf(const json& j, const Vector3& fallback) {
  if (!j.is_array() || j.size() < 2) return fallback;
  Vector3 v = fallback;
  for (size_t i = 0; i < std::min<size_t>(3, j.size()); ++i)
    if (j[i].is_number()) {
      const float f = j[i].get<float>();
      if (std::isfinite(f)) v[static_cast<int>(i)] = std::clamp(f, -10.0f, 10.0f);
    }
  return v;
}

std::shared_ptr<engine::Material> PaintMaterial(const engine::Color& c, const std::string& name) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->SetColor("_Color", c);
  return m;
}

engine::Object* Child(engine::Object* parent, const std::string& name, int layer) {
  engine::Object* o = engine::Object::Create(name);
  o->transform().SetParent(&parent->transform(), false);
  o->set_layer(layer);
  return o;
}

engine::BoxRenderer* Box(engine::Object* on, const Vector3& center, const Vector3& size, const engine::Color& c) {
  auto* r = on->AddComponent<engine::BoxRenderer>();
  r->center = center;
  r->size = size;
  r->material.SetColor("_Color", c);
  return r;
}

// The model's entry over the defaults, key by key.
json ModelContent(const std::string& model) {
  static const json empty = json::object();
  const auto content = engine::Resources::LoadJson(CarCustomize::kContent);
  if (!content || !content->is_object()) {
    engine::Log::Error("CarCustomize: the content \"garage/customize\" is unreadable");
    return empty;
  }
  json out = content->value("default", json::object());
  if (!out.is_object()) out = json::object();
  const json cars = content->value("cars", json::object());
  // A key of the model replaces the default value as a whole: a model with its own "paints" gets
  // that list alone, not both lists joined.
  if (cars.is_object() && cars.contains(model) && cars[model].is_object())
    for (const auto& [k, v] : cars[model].items()) out[k] = v;
  return out;
}

// Each key is a pair of place and factor. Malformed pairs are skipped and sixteen keys at most are
// taken; with none left, the curve is a straight line from 0 to 1.
engine::AnimationCurve CurveOf(const json& j) {
  engine::AnimationCurve c;
  if (j.is_array())
    for (const auto& k : j)
      if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number() && c.length() < 16)
        c.AddKey(k[0].get<float>(), k[1].get<float>());
  if (c.length() == 0) c = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  return c;
}

void Broadcast(engine::Object* root, const char* message, const std::any& arg) {
  if (root) root->BroadcastMessage(message, arg);
}

// Parts not on show take the paint and the sticker too, so that they show them when chosen.
template <class F>
void EachHiddenKit(engine::Object* root, F&& f) {
  if (!root) return;
  // Kits that are active are left out because the callers reach those with a broadcast just
  // before.
  for (bodyKitItem* kit : root->GetComponentsInChildren<bodyKitItem>(true))
    if (!kit->gameObject().activeInHierarchy()) f(*kit);
}

std::string Decimal(int i) { return std::to_string(i); }

}  // namespace

// The price is the curve's factor times the star's base times a scale that moves from 1 to the
// multiplier as the remote parameter goes from 0 to 100, cut down to a multiple of 500. Choice 2
// of 5 has place 0.5; with a factor of 0.5, a base of 10000, a multiplier of 1.5 and the parameter
// at 50, the scale is 1.25 and 6250 becomes 6000. Results below 500 become 0.
Cost CalculateCostByIndex(const engine::AnimationCurve& index2X, int i, int n, float multiplier, int star) {
  Cost c;
  c.type = Enums::CostType::coin;
  c.gold = 0;
  c.newCoin = 0;
  const int32_t base = DesignManager::GetXByStar(star);
  // A single choice would divide by zero, so it takes place 0.
  const float place = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
  const float f = index2X.Evaluate(place);
  const float scale = engine::Mathf::Lerp(1.0f, multiplier, GameNetwork::RemoteParam_0_To_100() / 100.0f);
  const float raw = f * static_cast<float>(base) * scale;
  // Turning an infinite or undefined float into an integer has no defined result, so such a price
  // is 0.
  c.coin = std::isfinite(raw) ? RoundCost(static_cast<int64_t>(raw)) : 0;
  return c;
}

// ---- part groups -----------------------------------------------------------------------------

void CustomizeItemGroup::Init(std::shared_ptr<CarData> record, float mult, std::string key, CarCustomize* owner) {
  data = std::move(record);
  multiplier = mult;
  codeName = std::move(key);
  customize = owner;
  // Needs data and codeName already set, since both are part of the flag's key.
  LoadBought();
  selectedIndex = data ? Clamped(data->GetInteger(codeName, 0)) : 0;
  // Preview and not Set, so opening a car writes nothing to its record.
  Preview(selectedIndex);
  CalculateAndFillItems();
}

// Flags belong to a car's code name and not to a single record: the third hood of a car named
// Hornet is "Hornet.hood.2". Changing this form would lose the flags already stored.
std::string CustomizeItemGroup::FlagKey(int i) const {
  return (data ? data->CodeName() : std::string()) + "." + codeName + "." + Decimal(i);
}

// Too high an index is logged and becomes the last item, a negative one quietly becomes 0. With
// three items, 7 gives 2 and -1 gives 0.
int CustomizeItemGroup::Clamped(int index) const {
  if (items.empty()) return 0;
  if (index >= count()) {
    engine::Log::Error(codeName + "error Index");
    return count() - 1;
  }
  return std::max(0, index);
}

void CustomizeItemGroup::LoadBought() {
  if (items.empty()) return;
  // The first item counts as bought without asking for a flag.
  items[0].bought = true;
  for (int i = 1; i < count(); ++i) items[static_cast<size_t>(i)].bought = GameNetwork::GetBoolean(FlagKey(i), false);
}

void CustomizeItemGroup::Preview(int index) {
  if (items.empty()) return;
  index = Clamped(index);
  // Everything is hidden before one item is shown, so the parts of a group never appear together.
  // An item without an object leaves the place bare.
  for (auto& item : items)
    if (item.obj) item.obj->SetActive(false);
  if (auto& obj = items[static_cast<size_t>(index)].obj) obj->SetActive(true);
}

void CustomizeItemGroup::CalculateAndFillItems() {
  const int star = customize ? static_cast<int>(customize->GetFromToStar().first) : 1;
  // The place on the curve depends on the item count, so adding an item to the list also shifts
  // the prices of the items before it.
  for (int i = 0; i < count(); ++i)
    items[static_cast<size_t>(i)].cost = CalculateCostByIndex(index2X, i, count(), multiplier, star);
}

// Fits the choice and stores it in the record. The bought flag is not consulted here.
void CustomizeItemGroup::Set(int index) {
  if (!data) {
    engine::Log::Error(codeName + "  CarData is Null");
    return;
  }
  index = Clamped(index);
  selectedIndex = index;
  data->SetInteger(codeName, index);
  Preview(index);
}

void CustomizeItemGroup::SetBought(int index, bool bought) {
  // An index out of range is ignored and not clamped, as clamping would mark a different item as
  // bought.
  if (index < 0 || index >= count()) return;
  GameNetwork::SetBoolean(FlagKey(index), bought);
  items[static_cast<size_t>(index)].bought = bought;
}

void CustomizeItemGroup::Randomize() {
  if (items.empty()) return;
  // Goes through Set, so the drawn part is stored like a chosen one. An empty group returns
  // earlier and takes no number from the generator.
  Set(engine::Random::Range(0, count()));
}

// ---- paint and sticker -----------------------------------------------------------------------

void CustomizeCarColorItemGroup::Init(std::shared_ptr<CarData> record, float mult, std::string key,
                                      engine::Renderer* paintRenderer, engine::Object* car, CarCustomize* owner) {
  data = std::move(record);
  multiplier = mult;
  codeName = std::move(key);
  stickerCodeName = codeName + ".sticker";
  renderer = paintRenderer;
  carObj = car;
  customize = owner;
  if (!items.empty()) {
    items[0].bought = true;
    for (int i = 1; i < count(); ++i) items[static_cast<size_t>(i)].bought = GameNetwork::GetBoolean(FlagKey(i), false);
  }
  selectedIndex = data ? std::max(0, data->GetInteger(codeName, 0)) : 0;
  if (!items.empty() && selectedIndex >= count()) selectedIndex = count() - 1;
  // Limited from below alone, because the number of patterns is not known to this group; the
  // sticker renderer clamps the upper end.
  selectedStickerIndex = data ? std::max(0, data->GetInteger(stickerCodeName, 0)) : 0;
  // Has to follow the sticker index, since Preview ends by showing that sticker too.
  Preview(selectedIndex);
  const int star = customize ? static_cast<int>(customize->GetFromToStar().first) : 1;
  for (int i = 0; i < count(); ++i)
    items[static_cast<size_t>(i)].cost = CalculateCostByIndex(index2X, i, count(), multiplier, star);
}

std::string CustomizeCarColorItemGroup::FlagKey(int i) const {
  return (data ? data->CodeName() : std::string()) + "." + codeName + "." + Decimal(i);
}
// Sticker flags use their own name, as in "Hornet.baseMaterial.sticker.3", so they cannot mix with
// the paint flags of the same car.
std::string CustomizeCarColorItemGroup::StickerFlagKey(int i) const {
  return (data ? data->CodeName() : std::string()) + "." + stickerCodeName + "." + Decimal(i);
}

void CustomizeCarColorItemGroup::Preview(int index) {
  if (items.empty()) return;
  if (index >= count()) {
    engine::Log::Error(codeName + "error Index");
    index = count() - 1;
  }
  index = std::max(0, index);
  const auto& mat = items[static_cast<size_t>(index)].mat;
  if (mat && renderer) {
    // Assigning the material replaces its textures too, so the sticker is taken out before and put
    // back after.
    auto sticker = renderer->material.GetTexture("_sticker");
    renderer->material = *mat;
    if (sticker) renderer->material.SetTexture("_sticker", sticker);
  }
  if (mat) {
    Broadcast(carObj.get(), "ChangeColor", mat);
    EachHiddenKit(carObj.get(), [&mat](bodyKitItem& kit) { kit.ChangeColor(mat); });
  }
  // Shows the selected sticker again, which also ends a preview of any other sticker.
  PreviewSticker(selectedStickerIndex);
}

void CustomizeCarColorItemGroup::Set(int index) {
  if (!data) {
    engine::Log::Error(codeName + "  CarData is Null");
    return;
  }
  // Without paints there is no upper limit to apply, and the index is stored as given, or as 0
  // when negative.
  if (!items.empty() && index >= count()) {
    engine::Log::Error(codeName + "error Index");
    index = count() - 1;
  }
  index = std::max(0, index);
  selectedIndex = index;
  data->SetInteger(codeName, index);
  Preview(index);
}

void CustomizeCarColorItemGroup::SetBought(int index, bool bought) {
  if (index < 0 || index >= count()) return;
  GameNetwork::SetBoolean(FlagKey(index), bought);
  items[static_cast<size_t>(index)].bought = bought;
}

void CustomizeCarColorItemGroup::PreviewSticker(int index) {
  StickerAtolie* atolie = StickerAtolie::instance();
  if (!atolie) return;
  // The image is rendered anew on each call. The selected index stays as it is, so the next paint
  // preview brings the selected sticker back.
  std::shared_ptr<engine::Texture> image = atolie->GetImage(index, 1024);
  if (renderer) renderer->material.SetTexture("_sticker", image);
  Broadcast(carObj.get(), "ChangeSticker", image);
  EachHiddenKit(carObj.get(), [&image](bodyKitItem& kit) { kit.ChangeSticker(image); });
}

void CustomizeCarColorItemGroup::SetSticker(int index) {
  if (!data) {
    engine::Log::Error(stickerCodeName + "  CarData is Null");
    return;
  }
  // The record keeps the index as given even beyond the last pattern; the picture then shows the
  // last one.
  selectedStickerIndex = std::max(0, index);
  data->SetInteger(stickerCodeName, selectedStickerIndex);
  PreviewSticker(selectedStickerIndex);
}

void CustomizeCarColorItemGroup::SetBoughtSticker(int index, bool bought) {
  GameNetwork::SetBoolean(StickerFlagKey(index), bought);
}

// Stickers have no item list here, so the stored flag is the one source for this answer. Sticker 0
// counts as bought without a flag.
bool CustomizeCarColorItemGroup::IsStickerBought(int index) const {
  return index == 0 || GameNetwork::GetBoolean(StickerFlagKey(index), false);
}

void CustomizeCarColorItemGroup::Randomize() {
  if (!data) return;
  const int paint = items.empty() ? 0 : engine::Random::Range(0, count());
  StickerAtolie* atolie = StickerAtolie::instance();
  const int patterns = atolie ? std::max(1, atolie->count()) : 1;
  const int sticker = engine::Random::Range(0, patterns);
  // Both selections are stored before the one Preview, which shows paint and sticker together.
  // Calling Set and then SetSticker would render the sticker twice.
  selectedIndex = paint;
  selectedStickerIndex = sticker;
  data->SetInteger(codeName, paint);
  data->SetInteger(stickerCodeName, sticker);
  Preview(paint);
}

// ---- wheels ----------------------------------------------------------------------------------

float CustomizeWheelItemGroup::SafeDeltaX(float d) {
  // Clamping does not remove an undefined number, so values that are not finite are replaced with
  // 0 first.
  return std::isfinite(d) ? std::clamp(d, -kMaxDeltaPosX, kMaxDeltaPosX) : 0.0f;
}
float CustomizeWheelItemGroup::SafeAngle(float a) { return std::isfinite(a) ? std::clamp(a, -kMaxAngle, kMaxAngle) : 0.0f; }

float CustomizeWheelItemGroup::ShadowAspect(float d, float a) {
  // The offset moves the first part from 0.5 to 0.55 and the camber adds up to 0.2; the constant
  // turns degrees into radians. An offset of 0.05 with 30 degrees gives 0.525 + 0.2 * 0.5 = 0.625.
  return engine::Mathf::Lerp(0.5f, 0.55f, d / 0.1f) + engine::Mathf::Lerp(0.0f, 0.2f, std::sin(a * 0.017453292f));
}

// The extra ".wheel." parts the wheel flags from other flags under the same group name, as in
// "Hornet.wheels.wheel.2".
std::string CustomizeWheelItemGroup::FlagKey(int i) const {
  return (data ? data->CodeName() : std::string()) + "." + codeName + ".wheel." + Decimal(i);
}

void CustomizeWheelItemGroup::Init(std::shared_ptr<CarData> record, float mult, std::string key, CarCustomize* owner) {
  data = std::move(record);
  multiplier = mult;
  codeName = std::move(key);
  customize = owner;
  // Offset and angle are both read before any preview, because each of the two previews also uses
  // the other's stored value.
  deltaPosX = data ? SafeDeltaX(data->GetFloat(codeName + ".deltaPosX", 0.0f)) : 0.0f;
  angle = data ? SafeAngle(data->GetFloat(codeName + ".angle", 0.0f)) : 0.0f;
  ringColorsIndex = data ? std::max(0, data->GetInteger(codeName + ".ringColorsIndex", 0)) : 0;
  tireColorsIndex = data ? std::max(0, data->GetInteger(codeName + ".tireColorsIndex", 0)) : 0;
  selectedWheel = data ? std::max(0, data->GetInteger(codeName + ".selectedWheel", 0)) : 0;
  if (!wheelItems.empty()) {
    wheelItems[0].bought = true;
    for (int i = 1; i < count(); ++i)
      wheelItems[static_cast<size_t>(i)].bought = GameNetwork::GetBoolean(FlagKey(i), false);
  }
  PreviewDeltaX(deltaPosX);
  PreviewAngle(angle);
  // Comes after the offset and angle previews, which leave both values in look_; the wheels
  // created here are then placed by them.
  PreviewWheel(selectedWheel);
  const int star = customize ? static_cast<int>(customize->GetFromToStar().first) : 1;
  for (int i = 0; i < count(); ++i)
    wheelItems[static_cast<size_t>(i)].cost = CalculateCostByIndex(index2X, i, count(), multiplier, star);
}

namespace {
int ClampIndex(int index, int n, const std::string& key) {
  // With no choices the index is 0, so callers must still check for an empty list before they use
  // it.
  if (n <= 0) return 0;
  if (index >= n) {
    engine::Log::Error(key + "error Index");
    return n - 1;
  }
  return std::max(0, index);
}
}  // namespace

// Replaces the wheel models on all anchors. The old ones go first, then each anchor gets a tyre
// box with a rim box, and finally position, tilt and colours are applied again, because new models
// start without them.
void CustomizeWheelItemGroup::PreviewWheel(int index) {
  index = ClampIndex(index, count(), codeName);
  for (auto& o : wheelsObj)
    if (o) engine::Object::DestroyImmediate(o.get());
  wheelsObj.clear();
  if (!wheelItems.empty()) {
    // A wheel without a size entry takes the same width, diameter factor and rim share that Build
    // uses as defaults.
    const Vector3 s = index < static_cast<int>(wheelSizes.size()) ? wheelSizes[static_cast<size_t>(index)]
                                                                  : Vector3(0.22f, 1.0f, 0.6f);
    for (auto& root : wheelRoots) {
      if (!root) continue;
      // Runs backwards because destroying a child at once shortens the list being walked. It also
      // removes wheel models that are not in wheelsObj.
      for (int c = root->transform().childCount() - 1; c >= 0; --c) {
        engine::Object& child = root->transform().GetChild(c)->gameObject();
        if (child.name() == "WHEEL") engine::Object::DestroyImmediate(&child);
      }
      // With a radius of 0.35, a diameter factor of 1 and a rim share of 0.6, the tyre is 0.7 high
      // and the rim 0.42. The rim is 2 percent wider than the tyre so that its sides stand out and
      // can be seen.
      const float d = 2.0f * wheelRadius;
      engine::Object* look = Child(root.get(), "WHEEL", root->layer());
      look->transform().set_localScale(Vector3(wheelScale));
      auto* w = look->AddComponent<WheelLook>();
      w->tire = Box(look, Vector3(0.0f), {s.x, d * s.y, d * s.y}, engine::Color::black());
      engine::Object* rim = Child(look, "rim", root->layer());
      w->rim = Box(rim, Vector3(0.0f), {s.x * 1.02f, d * s.y * s.z, d * s.y * s.z}, engine::Color::white());
      wheelsObj.emplace_back(look);
    }
  }
  PlaceLooks();
  PreviewRingColor(ringColorsIndex);
  PreviewTireColor(tireColorsIndex);
  // The car looks up its wheels again, as the models it may have found before have just been
  // destroyed.
  if (customize)
    if (auto* car = customize->gameObject().GetComponent<vehicle::Car>()) car->AutoFindWheels();
}

void CustomizeWheelItemGroup::PreviewRingColor(int index) {
  if (ringColors.empty()) return;
  index = ClampIndex(index, static_cast<int>(ringColors.size()), codeName);
  // The message name must match the one in WheelLook's method table.
  for (auto& root : wheelRoots)
    if (root) root->BroadcastMessage("ChangeRingColor", ringColors[static_cast<size_t>(index)].mat);
}

void CustomizeWheelItemGroup::PreviewTireColor(int index) {
  if (tireColors.empty()) return;
  index = ClampIndex(index, static_cast<int>(tireColors.size()), codeName);
  for (auto& root : wheelRoots)
    if (root) root->BroadcastMessage("ChangeTireColor", tireColors[static_cast<size_t>(index)].mat);
}

void CustomizeWheelItemGroup::PlaceLooks() {
  // Left wheels mirror the right ones: the offset pushes every wheel outward, the camber tilts
  // every top inward.
  for (auto& root : wheelRoots) {
    if (!root) continue;
    // The side comes from the anchor's own x, with 0 counted as right. An offset of 0.05 becomes
    // -0.05 on the left and 0.05 on the right.
    const float side = root->transform().localPosition().x < 0.0f ? -1.0f : 1.0f;
    for (int c = 0; c < root->transform().childCount(); ++c) {
      engine::Transform& t = *root->transform().GetChild(c);
      if (t.gameObject().name() != "WHEEL") continue;
      t.set_localPosition({side * look_.x, 0.0f, 0.0f});
      t.set_localEulerAngles({0.0f, 0.0f, side * look_.y});
    }
  }
  shadowAspect = ShadowAspect(look_.x, look_.y);
}

void CustomizeWheelItemGroup::PreviewDeltaX(float d) {
  look_.x = SafeDeltaX(d);
  // The tilt goes back to the stored angle, so an angle that was merely previewed is dropped.
  // PreviewAngle does the same with the offset.
  look_.y = angle;
  PlaceLooks();
}

void CustomizeWheelItemGroup::PreviewAngle(float a) {
  look_.x = deltaPosX;
  look_.y = SafeAngle(a);
  PlaceLooks();
}

// Stores the clamped index under the key that Init reads, here "wheels.selectedWheel" for the
// group name CarCustomize passes. The other setters of this group follow the same pattern, so a
// key has to be changed in both places.
void CustomizeWheelItemGroup::SetWheel(int index) {
  if (!data) return engine::Log::Error(codeName + "  CarData is Null");
  selectedWheel = ClampIndex(index, count(), codeName);
  data->SetInteger(codeName + ".selectedWheel", selectedWheel);
  PreviewWheel(selectedWheel);
}

void CustomizeWheelItemGroup::SetRingColor(int index) {
  if (!data) return engine::Log::Error(codeName + "  CarData is Null");
  ringColorsIndex = ClampIndex(index, static_cast<int>(ringColors.size()), codeName);
  data->SetInteger(codeName + ".ringColorsIndex", ringColorsIndex);
  PreviewRingColor(ringColorsIndex);
}

void CustomizeWheelItemGroup::SetTireColor(int index) {
  if (!data) return engine::Log::Error(codeName + "  CarData is Null");
  tireColorsIndex = ClampIndex(index, static_cast<int>(tireColors.size()), codeName);
  data->SetInteger(codeName + ".tireColorsIndex", tireColorsIndex);
  PreviewTireColor(tireColorsIndex);
}

void CustomizeWheelItemGroup::SetDeltaX(float d) {
  if (!data) return engine::Log::Error(codeName + "  CarData is Null");
  // The cleaned value is what gets stored, so the record never receives a number that is not
  // finite from here.
  deltaPosX = SafeDeltaX(d);
  data->SetFloat(codeName + ".deltaPosX", deltaPosX);
  PreviewDeltaX(deltaPosX);
}

void CustomizeWheelItemGroup::SetAngle(float a) {
  if (!data) return engine::Log::Error(codeName + "  CarData is Null");
  angle = SafeAngle(a);
  data->SetFloat(codeName + ".angle", angle);
  PreviewAngle(angle);
}

void CustomizeWheelItemGroup::SetBoughtWheel(int index, bool bought) {
  if (index < 0 || index >= count()) return;
  GameNetwork::SetBoolean(FlagKey(index), bought);
  wheelItems[static_cast<size_t>(index)].bought = bought;
}

void CustomizeWheelItemGroup::Randomize() {
  if (wheelItems.empty() || !data) return;
  // Draws the wheel model alone; colours, offset and angle stay as they are.
  SetWheel(engine::Random::Range(0, count()));
}

// ---- plate -----------------------------------------------------------------------------------

void Pelak::ChangePelak(const std::string& text) {
  // Kept even when there is no text mesh, so the shown text can still be read from the plate.
  shownPelak = text;
  if (pelakText) pelakText->SetText(text);
}
void Pelak::ChangeCityNo(const std::string& text) {
  shownCityNo = text;
  if (cityNoText) cityNoText->SetText(text);
}

std::string CustomizePelak::Capped(const std::string& text) {
  if (text.size() <= kMaxBytes) return text;
  // The limit counts bytes, and a UTF-8 character may lie across it. Bytes of the form 10xxxxxx
  // continue a character, so the cut moves back to the first byte of that character and drops it
  // whole: a two-byte letter starting one byte before the limit is left out entirely.
  size_t cut = kMaxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

void CustomizePelak::Init(std::shared_ptr<CarData> record, std::string key, CarCustomize* owner) {
  data = std::move(record);
  codeName = std::move(key);
  customize = owner;
  pelak = data ? Capped(data->GetString(codeName, kDefault)) : kDefault;
  cityNo = data ? data->GetInteger(codeName + ".cityNo", 11) : 11;
  // Must come before the preview, which writes to the plates collected here.
  GetAllPelaks();
  PreviewCurrentData();
}

void CustomizePelak::PreviewCurrentData() {
  PreviewPelak(pelak);
  PreviewCityNo(cityNo);
}

void CustomizePelak::PreviewPelak(const std::string& text) {
  const std::string shown = Capped(text);
  for (auto& p : allPelaks)
    if (p) p->ChangePelak(shown);
}

void CustomizePelak::PreviewCityNo(int number) {
  // Limited so that two digits are shown: 5 appears as 10 and 120 as 99.
  for (auto& p : allPelaks)
    if (p) p->ChangeCityNo(Decimal(std::clamp(number, 10, 99)));
}

void CustomizePelak::SetPelak(const std::string& text) {
  pelak = Capped(text);
  if (data) data->SetString(codeName, pelak);
  PreviewPelak(pelak);
}

void CustomizePelak::SetCityNo(int number) {
  // The number is kept and stored as given; the limit applies to the plate's display alone.
  cityNo = number;
  if (data) data->SetInteger(codeName + ".cityNo", number);
  PreviewCityNo(number);
}

void CustomizePelak::GetAllPelaks() {
  allPelaks.clear();
  if (!customize) return;
  // The argument includes hidden objects, so a plate on a part not on show gets its text too.
  for (Pelak* p : customize->gameObject().GetComponentsInChildren<Pelak>(true)) allPelaks.emplace_back(p);
}

std::string CustomizePelak::RandomPelak() {
  // Converted to UTF-16 so that one position is one letter; in UTF-8 a cut by position could split
  // a letter of several bytes. The conversion is done once per run.
  static const std::u16string letters = engine::Utf::ToUtf16(kAlphabet);
  const int a = engine::Random::Range(100, 999);
  const int letter = engine::Random::Range(0, static_cast<int>(letters.size()));
  const int b = engine::Random::Range(10, 99);
  // Three digits, one letter and two digits, in this order.
  return Decimal(a) + engine::Utf::ToUtf8(letters.substr(static_cast<size_t>(letter), 1)) + Decimal(b);
}

void CustomizePelak::Randomize() {
  pelak = RandomPelak();
  if (data) data->SetString(codeName, pelak);
  cityNo = engine::Random::Range(10, 99);
  // Without a record the new plate is still shown, it is just not stored.
  if (data) data->SetInteger(codeName + ".cityNo", cityNo);
  PreviewCurrentData();
}

// ---- pieces that follow the paint and the wheel colours --------------------------------------

void bodyKitItem::ChangeColor(std::shared_ptr<engine::Material> mat) {
  if (!mat) return;
  for (auto& r : bodykit) {
    if (!r) continue;
    // Each piece keeps its own diffuse and sticker textures, which the assignment of the paint
    // material would overwrite.
    const auto diffuse = r->material.GetTexture("_Diffuse");
    const auto sticker = r->material.GetTexture("_sticker");
    r->material = *mat;
    if (diffuse) r->material.SetTexture("_Diffuse", diffuse);
    if (sticker) r->material.SetTexture("_sticker", sticker);
  }
}

void bodyKitItem::ChangeSticker(std::shared_ptr<engine::Texture> image) {
  for (auto& r : bodykit)
    if (r) r->material.SetTexture("_sticker", image);
}

// Makes the methods reachable by the names that broadcasts use. The table is built on the first
// call and shared by all objects of this class, so nothing that belongs to one object may go into
// it.
const engine::MethodTable& bodyKitItem::methods() const {
  static const engine::MethodTable table = [this] {
    // The qualified name calls the base version directly. A plain methods() would come back to
    // this function while its static table is still being built.
    engine::MethodTable t(&this->engine::Component::methods());
    t.Add("ChangeColor", &bodyKitItem::ChangeColor).Add("ChangeSticker", &bodyKitItem::ChangeSticker);
    return t;
  }();
  return table;
}

void WheelLook::ChangeRingColor(std::shared_ptr<engine::Material> mat) {
  // Takes over the colour alone, so the rim keeps the rest of its own material.
  if (mat && rim) rim->material.SetColor("_Color", mat->GetColor("_Color"));
}
void WheelLook::ChangeTireColor(std::shared_ptr<engine::Material> mat) {
  if (mat && tire) tire->material.SetColor("_Color", mat->GetColor("_Color"));
}

const engine::MethodTable& WheelLook::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->engine::Component::methods());
    t.Add("ChangeRingColor", &WheelLook::ChangeRingColor).Add("ChangeTireColor", &WheelLook::ChangeTireColor);
    return t;
  }();
  return table;
}

// ---- the car's look --------------------------------------------------------------------------

float CarCustomize::SafeHeight(float h) { return std::isfinite(h) ? std::clamp(h, kMinHeight, kMaxHeight) : 0.0f; }

// Creates the objects and choices for one model and works once per component; later calls return
// at once. It has to run before Init, which selects among the items made here.
void CarCustomize::Build(const std::string& model, const Vector3& bodySize, int fromStar, int toStar) {
  if (built_) return;
  built_ = true;
  fromStar_ = fromStar;
  toStar_ = toStar;
  const json c = ModelContent(model);
  const float m = c.value("multiplier", 1.0f);
  // A multiplier outside 0 to 100, both ends excluded, or one that is not finite counts as 1,
  // which leaves prices unscaled.
  multiplier = std::isfinite(m) && m > 0.0f && m < 100.0f ? m : 1.0f;
  const engine::AnimationCurve curve = CurveOf(c.value("index2X", json()));

  auto* car = gameObject().GetComponent<vehicle::Car>();
  engine::Object* body = car && car->body ? &car->body->gameObject() : &gameObject();
  // Parent of the paint, the parts and the plate, and the object that ride height moves. The
  // wheels hang on the car's own anchors and do not move with it.
  looks = Child(body, "looks", kCarLayer);
  engine::Object* paint = Child(looks.get(), "paint", kCarLayer);
  // The box floats 0.1 above the body's origin: with a height of 1.3 its centre is at 0.75 and its
  // underside at 0.1.
  carPaintRenderer = Box(paint, {0.0f, bodySize.y * 0.5f + 0.1f, 0.0f}, bodySize, engine::Color::white());

  const json paints = c.value("paints", json::array());
  carColor.index2X = curve;
  if (paints.is_array())
    for (size_t i = 0; i < std::min(kMaxChoices, paints.size()); ++i) {
      CustomizeCarColorItem item;
      item.mat = PaintMaterial(ColorOf(paints[i], engine::Color::white()), "paint" + std::to_string(i));
      carColor.items.push_back(item);
    }
  // An item without a material makes sure index 0 exists; previewing it leaves the paint as it is.
  if (carColor.items.empty()) carColor.items.push_back({});

  // Parts on top of the body are placed for a body 1.3 m tall and follow the model's own height.
  const float lift = bodySize.y - 1.3f;
  auto parts = [&](CustomizeItemGroup& group, const char* key, bool onTop) {
    group.index2X = curve;
    const json list = c.value(key, json::array());
    if (!list.is_array()) return;
    for (size_t i = 0; i < std::min(kMaxChoices, list.size()); ++i) {
      CustomizeItem item;
      // An entry without "size" still becomes an item, but one without an object: the choice of
      // nothing fitted. Keeping it also keeps item indices equal to the list's.
      if (list[i].is_object() && list[i].contains("size")) {
        engine::Object* o = Child(looks.get(), std::string(key) + std::to_string(i), kCarLayer);
        Vector3 center = VecOf(list[i].value("center", json()), Vector3(0.0f));
        // For a body 1.5 tall the lift is 0.2, so a centre at 1.1 moves to 1.3. Lower bodies give
        // a negative lift.
        if (onTop) center.y += lift;
        auto* r = Box(o, center, VecOf(list[i]["size"], Vector3(0.1f)), engine::Color::white());
        auto* kit = o->AddComponent<bodyKitItem>();
        kit->bodykit.emplace_back(r);
        // Hidden until the group's Preview picks it.
        o->SetActive(false);
        item.obj = o;
      }
      group.items.push_back(item);
    }
  };
  parts(hoods, "hood", true);
  parts(spoilers, "spoiler", true);
  parts(bodyKitFront, "bodyKitFront", false);
  parts(bodyKitBack, "bodyKitBack", false);

  wheels.index2X = curve;
  const json wheelList = c.value("wheels", json::array());
  if (wheelList.is_array())
    for (size_t i = 0; i < std::min(kMaxChoices, wheelList.size()); ++i) {
      const json& w = wheelList[i];
      // Skipped before either push, so wheelItems and wheelSizes stay equally long and share their
      // indices.
      if (!w.is_object()) continue;
      wheels.wheelItems.push_back({});
      const auto num = [&w](const char* k, float def, float lo, float hi) {
        const float v = w.value(k, def);
        return std::isfinite(v) ? std::clamp(v, lo, hi) : def;
      };
      wheels.wheelSizes.push_back({num("width", 0.22f, 0.05f, 1.0f), num("diameter", 1.0f, 0.5f, 2.0f), num("rim", 0.6f, 0.1f, 1.0f)});
    }
  auto colors = [&](std::vector<CustomizeCarColorItem>& out, const char* key) {
    const json list = c.value(key, json::array());
    if (!list.is_array()) return;
    for (size_t i = 0; i < std::min(kMaxChoices, list.size()); ++i) {
      CustomizeCarColorItem item;
      // An entry that is no colour turns white and is not skipped, so the indices stored in
      // records keep their meaning.
      item.mat = PaintMaterial(ColorOf(list[i], engine::Color::white()), std::string(key) + std::to_string(i));
      item.iconSprite = std::to_string(i);
      out.push_back(item);
    }
  };
  colors(wheels.ringColors, "ringColors");
  colors(wheels.tireColors, "tireColors");
  if (car) {
    for (engine::Transform* anchor : {car->wheelFL, car->wheelFR, car->wheelBL, car->wheelBR}) {
      if (!anchor) continue;
      // The anchor's height serves as the radius, with 0.05 as the minimum. One value serves all
      // wheels, taken from the last anchor present.
      wheels.wheelRadius = std::max(0.05f, anchor->localPosition().y);
      wheels.wheelRoots.emplace_back(&anchor->gameObject());
      anchor->gameObject().set_layer(kCarLayer);
    }
  }
  engine::Object* plate = Child(looks.get(), "pelak", kCarLayer);
  // Placed on the rear end, 0.01 behind the body, so the two surfaces do not lie in the same
  // plane.
  plate->transform().set_localPosition({0.0f, 0.4f, -bodySize.z * 0.5f - 0.01f});
  plate->AddComponent<Pelak>();
}

void CarCustomize::Init(std::shared_ptr<CarData> record) {
  data = std::move(record);
  // The names given here are the keys under which the choices are stored. Renaming one makes saved
  // cars fall back to that group's defaults.
  pelak.Init(data, "pelak", this);
  hoods.Init(data, multiplier, "hood", this);
  spoilers.Init(data, multiplier, "spoiler", this);
  bodyKitFront.Init(data, multiplier, "bodyKitFront", this);
  bodyKitBack.Init(data, multiplier, "bodyKitBack", this);
  wheels.Init(data, multiplier, "wheels", this);
  // Last, so that the parts on show take the paint and the sticker.
  carColor.Init(data, multiplier, "baseMaterial", carPaintRenderer.get(), &gameObject(), this);
  height = data ? SafeHeight(data->GetFloat("height", 0.0f)) : 0.0f;
  // Without easing, so the car appears at its stored height at once.
  PreviewHeight(height, false);
}

void CarCustomize::PlaceHeight(float h) {
  if (looks) looks->transform().set_localPosition({0.0f, h, 0.0f});
}

void CarCustomize::PreviewHeight(float h, bool eased) {
  // Changes the target and not the stored height. A call without easing also stops an easing still
  // in progress.
  previewHeight = SafeHeight(h);
  easeHeight = eased;
  if (!eased) PlaceHeight(previewHeight);
}

void CarCustomize::SetHeight(float h) {
  height = SafeHeight(h);
  if (data) data->SetFloat("height", height);
  PreviewHeight(height, true);
}

void CarCustomize::Update() {
  if (!easeHeight || !looks) return;
  const float y = looks->transform().localPosition().y;
  // Moves by a share of what is left: at 60 frames a second about 13 percent per frame. The share
  // is limited to 1, reached from 0.125 seconds on, so a slow frame cannot overshoot the target.
  const float next = y + (previewHeight - y) * engine::Mathf::Clamp01(engine::Time::deltaTime() * 8.0f);
  // Each step covers a share of the rest and would approach the target without end, so the last
  // 0.0001 is jumped and the easing switched off.
  PlaceHeight(std::fabs(next - previewHeight) < 1e-4f ? previewHeight : next);
  if (std::fabs(next - previewHeight) < 1e-4f) easeHeight = false;
}

void CarCustomize::Randomize(int seed) {
  // A given seed draws the same looks on every client and leaves the shared generator where it
  // was; -1 draws on from the generator's current sequence.
  const int32_t oldSeed = engine::Random::seed();
  const engine::RandomGenerator::State oldState = engine::Random::state();
  if (seed != -1) engine::Random::InitState(seed);
  // All groups draw from one sequence, so this order and the number of choices in each group are
  // part of the result: moving a line gives other looks for the same seed.
  pelak.Randomize();
  hoods.Randomize();
  spoilers.Randomize();
  bodyKitFront.Randomize();
  bodyKitBack.Randomize();
  carColor.Randomize();
  wheels.Randomize();
  if (seed != -1) {
    // The seed is put back first, because starting from a seed resets the sequence; the saved
    // position in it must be restored after that.
    engine::Random::InitState(oldSeed);
    engine::Random::set_state(oldState);
  }
}

void CarCustomize::SetLayer(int layer) {
  // Hidden parts are included, so a part chosen later is already on the right layer.
  for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>(true))
    r->gameObject().set_layer(layer);
}

// ---- sticker patterns ------------------------------------------------------------------------

namespace {
struct StickerState {
  engine::Ref<StickerAtolie> instance;
};
StickerState& SS() { return engine::State<StickerState>(); }
}  // namespace

StickerAtolie* StickerAtolie::instance() {
  if (!SS().instance) {
    engine::Object* o = engine::Object::Create("StickerAtolie");
    // Keeps the component across scene changes, so the patterns are not loaded again for each
    // scene.
    engine::Object::DontDestroyOnLoad(o);
    o->AddComponent<StickerAtolie>();
  }
  return SS().instance.get();
}

void StickerAtolie::Awake() {
  // A second component removes its own object and leaves the first one registered.
  if (SS().instance && SS().instance.get() != this) {
    engine::Object::Destroy(&gameObject());
    return;
  }
  SS().instance = this;
  // Far below the scenes, in a layer only its camera sees.
  gameObject().transform().set_position({0.0f, -1000.0f, 0.0f});
  root = Child(&gameObject(), "patterns", kStickerLayer);
  engine::Object* camObject = Child(&gameObject(), "cam", kStickerLayer);
  // Centred on 0.5, 0.5 with a half height of 0.5, the camera covers the square from 0 to 1 in
  // both directions, so pattern coordinates are shares of the image.
  camObject->transform().set_localPosition({0.5f, 0.5f, -5.0f});
  cam = camObject->AddComponent<engine::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 0.5f;
  cam->cullingMask = 1 << kStickerLayer;
  cam->backgroundColor = engine::Color::clear();
  cam->set_enabled(false);
  const auto content = engine::Resources::LoadJson(CarCustomize::kContent);
  Load(content ? content->value("stickers", json::array()) : json::array());
  // The patterns are active during a render only; GetImage switches them on and off again.
  root->SetActive(false);
}

void StickerAtolie::OnDestroy() {
  if (SS().instance.get() == this) SS().instance = nullptr;
}

void StickerAtolie::Load(const json& list) {
  if (list.is_array())
    for (size_t i = 0; i < std::min(kMaxChoices, list.size()); ++i) {
      const json& p = list[i];
      CustomizeItem item;
      engine::Object* pattern = Child(root.get(), "pattern" + std::to_string(i), kStickerLayer);
      // The shapes hang on this inner object so that the whole drawing can be moved, scaled or
      // turned as one; Decal finds it as the pattern's first child.
      engine::Object* decal = Child(pattern, "decal", kStickerLayer);
      // An entry that is no object, or has no shapes, still counts as a pattern and gives an empty
      // image, which keeps the indices equal to the list's.
      const json shapes = p.is_object() ? p.value("shapes", json::array()) : json::array();
      if (shapes.is_array())
        for (size_t s = 0; s < std::min<size_t>(16, shapes.size()); ++s) {
          if (!shapes[s].is_object()) continue;
          const Vector3 c = VecOf(shapes[s].value("center", json()), Vector3(0.5f, 0.5f, 0.0f));
          const Vector3 size = VecOf(shapes[s].value("size", json()), Vector3(0.1f));
          engine::Object* shape = Child(decal, "shape", kStickerLayer);
          Box(shape, {c.x, c.y, 0.0f}, {size.x, size.y, 0.01f}, ColorOf(shapes[s].value("color", json()), engine::Color::white()));
        }
      const int coin = p.is_object() ? p.value("coin", 0) : 0;
      item.cost.coin = std::clamp(coin, 0, 10000000);
      item.obj = pattern;
      stickerPatterns.push_back(item);
    }
  // At least one pattern must exist, because GetImage clamps to count() - 1 and a range from 0 to
  // -1 is not valid for std::clamp.
  if (stickerPatterns.empty()) {
    CustomizeItem none;
    none.obj = Child(root.get(), "pattern0", kStickerLayer);
    stickerPatterns.push_back(none);
  }
}

std::shared_ptr<engine::Texture2D> StickerAtolie::GetImage(int index, int size) {
  root->SetActive(true);
  const int k = std::clamp(index, 0, count() - 1);
  // Shows the wanted pattern and hides the others, since all of them occupy the same square in
  // front of the camera.
  for (int i = 0; i < count(); ++i)
    if (auto& o = stickerPatterns[static_cast<size_t>(i)].obj) o->SetActive(i == k);
  renderImage = detail::RenderSquare(*cam, size);
  root->SetActive(false);
  return renderImage;
}

namespace {
engine::Transform* Decal(StickerAtolie& a, int index) {
  if (a.count() == 0) return nullptr;
  const auto& obj = a.stickerPatterns[static_cast<size_t>(std::clamp(index, 0, a.count() - 1))].obj;
  return obj && obj->transform().childCount() > 0 ? obj->transform().GetChild(0) : nullptr;
}
}  // namespace

std::shared_ptr<engine::Texture2D> StickerAtolie::ChangePos(int index, int size, float dx, float dy, float dz) {
  // The change stays on the pattern, so repeated calls add up and later images of this sticker
  // show it as well.
  if (engine::Transform* d = Decal(*this, index)) d->set_position(d->position() + Vector3(dx, dy, dz));
  return GetImage(index, size);
}

std::shared_ptr<engine::Texture2D> StickerAtolie::ChangeSize(int index, int size, float factor) {
  if (engine::Transform* d = Decal(*this, index)) d->set_localScale(d->localScale() * factor);
  return GetImage(index, size);
}

std::shared_ptr<engine::Texture2D> StickerAtolie::ChangeRotation(int index, int size, float ex, float ey, float ez) {
  if (engine::Transform* d = Decal(*this, index)) d->set_eulerAngles(d->eulerAngles() + Vector3(ex, ey, ez));
  return GetImage(index, size);
}

void TestStickerSizeAndPos::Update() {
  StickerAtolie* a = StickerAtolie::instance();
  if (!a) return;
  bool changed = false;
  // Size changes once per press, while the turn and move keys below act in every frame they are
  // held. Growing by 1.1 and shrinking by 0.9 gives 0.99, so one press of each does not restore
  // the size exactly.
  if (engine::Input::GetKeyDown("[+]")) {
    a->ChangeSize(index, 400, 1.1f), changed = true;
  } else if (engine::Input::GetKeyDown("[-]")) {
    a->ChangeSize(index, 400, 0.9f), changed = true;
  }
  if (engine::Input::GetKey("p")) {
    a->ChangeRotation(index, 400, 0.0f, -2.0f, 0.0f), changed = true;
  } else if (engine::Input::GetKey("-")) {
    a->ChangeRotation(index, 400, 0.0f, 2.0f, 0.0f), changed = true;
  }
  // Opposite keys held together cancel each other out.
  const float h = (engine::Input::GetKey("right") ? 1.0f : 0.0f) - (engine::Input::GetKey("left") ? 1.0f : 0.0f);
  const float v = (engine::Input::GetKey("up") ? 1.0f : 0.0f) - (engine::Input::GetKey("down") ? 1.0f : 0.0f);
  if (h != 0.0f || v != 0.0f) a->ChangePos(index, 400, h, 0.0f, v), changed = true;
  // The images returned above are not used; this renders the changed pattern again and puts it on
  // the car.
  if (changed && carCustomize) carCustomize->carColor.PreviewSticker(index);
}

}  // namespace garage
