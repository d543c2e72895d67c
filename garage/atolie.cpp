/*
 * Turns a car record into a square picture. A request first looks for an equal record and size in
 * the cache; on a miss the shared Atolie builds the car at its anchor, moves it to the layer its
 * camera sees, renders it and destroys it. The shared component, the cache and the render counter
 * live together in one engine state object, and the component registers itself there when it
 * wakes.
 */
#include "garage/atolie.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/runtime.h"
#include "garage/car_customize.h"
#include "garage/car_data.h"
#include "garage/create_car.h"
#include "garage/detail/square_picture.h"
#include "vehicle/car.h"

namespace garage {

namespace {
struct AtolieState {
  engine::Ref<Atolie> instance;
  std::vector<Atolie::CarImageCache> images;
  int64_t renders = 0;
};
AtolieState& S() { return engine::State<AtolieState>(); }
}  // namespace

Atolie::CarImageCache::CarImageCache(const CarData& record, int pictureSize, std::shared_ptr<engine::Texture2D> image)
    : carDataJson(const_cast<CarData&>(record).GetJson()), size(pictureSize), texture(std::move(image)) {}

// The whole record is compared, so a change to any field in it is a miss. The texture is left out,
// which lets a key without a picture find a stored entry.
bool Atolie::CarImageCache::IsEqual(const CarImageCache& other) const {
  return size == other.size && carDataJson == other.carDataJson;
}

std::vector<Atolie::CarImageCache>& Atolie::CarImageCache::images() { return S().images; }

std::shared_ptr<engine::Texture2D> Atolie::CarImageCache::GetImage(CarData& record, int size) {
  const CarImageCache key(record, size);
  for (const auto& e : S().images)
    if (e.IsEqual(key)) return e.texture;
  return nullptr;
}

void Atolie::CarImageCache::AddToCache(CarImageCache entry) {
  auto& list = S().images;
  for (const auto& e : list)
    if (e.IsEqual(entry)) return;
  list.push_back(std::move(entry));
  // The eleventh entry pushes out the first one added. Hits do not move an entry, so age counts
  // and not use.
  if (list.size() > kMax) list.erase(list.begin());
}

Atolie* Atolie::instance() {
  if (!S().instance) {
    engine::Object* o = engine::Object::Create("Atolie");
    o->transform().set_position({0.0f, -2000.0f, 0.0f});
    // Nothing is assigned here because Awake stores the new component in the state.
    o->AddComponent<Atolie>();
  }
  return S().instance.get();
}

int64_t Atolie::renderCount() { return S().renders; }

void Atolie::Awake() {
  S().instance = this;
  if (!carPos) {
    carPos = engine::Object::Create("carPos");
    carPos->transform().SetParent(&transform(), false);
  }
  if (!cam) {
    engine::Object* c = engine::Object::Create("cam");
    c->transform().SetParent(&transform(), false);
    c->transform().set_localPosition({3.6f, 2.4f, 4.4f});
    c->transform().LookAt(carPos->transform().position() + engine::Vector3(0.0f, 0.6f, 0.0f));
    cam = c->AddComponent<engine::Camera>();
    cam->fieldOfView = 40.0f;
    cam->backgroundColor = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
  }
  cam->cullingMask = 1 << kAtolieLayer;
  // The camera stays off and draws when Render hands it over.
  cam->set_enabled(false);
}

void Atolie::OnDestroy() {
  // Another instance that has registered since must stay registered.
  if (S().instance.get() == this) S().instance = nullptr;
}

void Atolie::SetLayerRecursively(engine::Object* object, int layer, int fromLayer) {
  if (!object) return;
  // Children are visited even when the parent is on another layer and stays there.
  if (object->layer() == fromLayer) object->set_layer(layer);
  for (int i = 0; i < object->transform().childCount(); ++i)
    SetLayerRecursively(&object->transform().GetChild(i)->gameObject(), layer, fromLayer);
}

std::shared_ptr<engine::Texture2D> Atolie::GetImage(const std::shared_ptr<CarData>& record, int size) {
  if (!record) return nullptr;
  // Clamping comes before the lookup, so requests for 5000 and 1024 share one cache entry.
  size = std::clamp(size, 1, kMaxSize);
  if (auto hit = CarImageCache::GetImage(*record, size)) {
    if (Atolie* a = instance()) a->renderImage = hit;
    return hit;
  }
  Atolie* a = instance();
  auto image = a ? a->Render(record, size) : nullptr;
  // A failed render is not stored, so the next request tries again.
  if (image) CarImageCache::AddToCache(CarImageCache(*record, size, image));
  return image;
}

std::shared_ptr<engine::Texture2D> Atolie::Render(const std::shared_ptr<CarData>& record, int size) {
  // Built from a copy: building may rename a record whose model is missing, and the picture's
  // car must not save itself.
  auto copy = std::make_shared<CarData>(record->GetJson());
  const engine::Transform& at = carPos->transform();
  engine::Object* car = CreateCar::Create(copy, at.position(), 0.0f);
  if (!car) {
    engine::Log::Error("Atolie: no car could be built for the picture");
    return nullptr;
  }
  car->transform().set_rotation(at.rotation());
  if (auto* c = car->GetComponent<vehicle::Car>()) c->PlaceOnGround();
  // Must happen before the render, as the camera's mask lets through this layer alone.
  SetLayerRecursively(car, kAtolieLayer, kCarLayer);
  renderImage = detail::RenderSquare(*cam, size);
  ++S().renders;
  engine::Object::DestroyImmediate(car);
  return renderImage;
}

}  // namespace garage
