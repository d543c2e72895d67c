#pragma once
// Car pictures for screens that show a car not on stage: the car is built from its record in a
// hidden corner, rendered once by its own camera into a square picture and removed again. The
// last ten pictures are kept, keyed by a copy of the whole record and the size, so a second
// request for the same look and size renders nothing.
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/texture2d.h"

namespace garage {

class CarData;

class Atolie : public engine::Component {
 public:
  static constexpr int kMaxSize = 1024;

  class CarImageCache {
   public:
    static constexpr size_t kMax = 10;
    nlohmann::json carDataJson;  // a copy of the record when the picture was made
    int size = 0;
    std::shared_ptr<engine::Texture2D> texture;

    CarImageCache(const CarData& record, int pictureSize, std::shared_ptr<engine::Texture2D> image = nullptr);
    bool IsEqual(const CarImageCache& other) const;
    static std::shared_ptr<engine::Texture2D> GetImage(CarData& record, int size);
    static void AddToCache(CarImageCache entry);
    static std::vector<CarImageCache>& images();
  };

  engine::Ref<engine::Object> carPos;
  engine::Ref<engine::Camera> cam;
  std::shared_ptr<engine::Texture2D> renderImage;

  // The scene's, made in a hidden corner when the scene has none.
  static Atolie* instance();
  // A size x size picture of the car (sizes clamped to 1..kMaxSize); none without a record.
  static std::shared_ptr<engine::Texture2D> GetImage(const std::shared_ptr<CarData>& record, int size = 400);
  // Every part of the object on the render layer from `fromLayer` moves to `layer`.
  static void SetLayerRecursively(engine::Object* object, int layer, int fromLayer);
  // Renders made since the start of the run (cache hits not counted).
  static int64_t renderCount();

  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::Texture2D> Render(const std::shared_ptr<CarData>& record, int size);
};

}  // namespace garage
