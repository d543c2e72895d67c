#pragma once
// Pictures made by hand: a camera draws what its culling mask sees (every visible renderer as a
// box: a BoxRenderer as its own turned box, any other renderer as its world box) with a depth
// buffer into a render target, each box in its material's "_Color" with the material's
// "_sticker" picture laid over every face; the target is then read back into an RGBA32 picture.
// Counts renders, live render targets (made here, neither released nor dropped) and live
// pictures (read back here and still held by someone).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/renderer.h"
#include "engine/texture2d.h"

namespace engine {

// A box of the given size around a centre in the object's own space.
class BoxRenderer : public Renderer {
 public:
  Vector3 center{0.0f};
  Vector3 size{1.0f};
  // The eight corners in world space, x fastest, then y, then z.
  std::vector<Vector3> WorldCorners() const;
  Bounds bounds() const override;
};

// A render target whose colour and depth buffers the picture maker draws into.
class PictureTarget : public RenderTexture {
 public:
  PictureTarget(int w, int h, int depthBits);
  std::vector<Color32> color;
  std::vector<float> depthBuffer;
};

class PictureMaker {
 public:
  static constexpr int kMaxSize = 2048;

  struct Counters {
    int64_t renders = 0;
    int liveTargets = 0;
    int livePictures = 0;
  };

  // A new size x size target (sizes clamped to 1..kMaxSize).
  static std::shared_ptr<PictureTarget> NewTarget(int width, int height, int depthBits = 24);
  // Draws what the camera sees into its target texture; false (nothing drawn) when the camera
  // has no target made here.
  static bool Render(const Camera& camera);
  // A new RGBA32 picture of the target's pixels, without mip maps.
  static std::shared_ptr<Texture2D> ReadPixels(const PictureTarget& target);
  static Counters counters();
};

}  // namespace engine
