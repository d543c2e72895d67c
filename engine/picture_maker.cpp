/*
 * Draws boxes in software, on the CPU. Render clears the target, turns each renderer it accepts
 * into eight corners, and splits each of the six faces into two triangles; Canvas fills those
 * pixel by pixel against the depth buffer. Corner order is shared: bit 0 of an index picks x, bit
 * 1 y and bit 2 z, and the face table relies on it. NewTarget and ReadPixels also note what they
 * hand out in the run's state, which counters later reads.
 */
#include "engine/picture_maker.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/runtime.h"

namespace engine {

namespace {

struct PictureState {
  int64_t renders = 0;
  // Weak, so counting keeps nothing alive: a target or picture goes when its last outside holder
  // lets go.
  std::vector<std::weak_ptr<PictureTarget>> targets;
  std::vector<std::weak_ptr<Texture2D>> pictures;
};
PictureState& S() { return State<PictureState>(); }

// Called before each push, so entries of dropped objects don't pile up.
template <class T>
void Prune(std::vector<std::weak_ptr<T>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
}

// A corner as the camera sees it: pixel position and distance in front.
struct Projected {
  float x = 0, y = 0, z = 0;
  Vector2 uv{0.0f};
};

// Clamping comes first because a value past 255 would wrap in the cast; 0.5 becomes 127.5 and
// rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }

struct Canvas {
  PictureTarget& target;
  float nearClip;

  // Fills by barycentric weights: w0, w1 and w2 say how near a pixel is to a, b and c, and they
  // also blend depth and uv.
  void Triangle(const Projected& a, const Projected& b, const Projected& c, const Color& tint,
                const Texture2D* sticker) {
    // Twice the signed area. The weights are divided by it, sign included, so either winding gives
    // positive weights inside.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-9f) return;
    const int w = target.width, h = target.height;
    // The bounding box is cut to the target, so a triangle wholly outside leaves an empty loop and
    // no index leaves the buffers.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // With a (0,0), b (4,0), c (0,4) the area is 16; pixel (1,1) is sampled at (1.5,1.5) and
        // gets w0 = 4/16 = 0.25, w1 = 6/16 = 0.375 and w2 = 0.375.
        const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
        const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
        const float z = w0 * a.z + w1 * b.z + w2 * c.z;
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        // The buffer starts at the far plane, so this test also cuts what lies beyond it. At equal
        // depth the pixel drawn first stays.
        if (z < nearClip || z >= target.depthBuffer[i]) continue;
        target.depthBuffer[i] = z;
        Color out = tint;
        if (sticker && sticker->width > 0 && sticker->height > 0) {
          const Vector2 uv = a.uv * w0 + b.uv * w1 + c.uv * w2;
          // A uv of exactly 1 would index one past the edge: at width 4 it gives 4, clamped to 3.
          const int sx = Mathf::Clamp(static_cast<int>(uv.x * static_cast<float>(sticker->width)), 0, sticker->width - 1);
          const int sy = Mathf::Clamp(static_cast<int>(uv.y * static_cast<float>(sticker->height)), 0, sticker->height - 1);
          const Color32 s = sticker->GetPixel(sx, sy);
          const float k = static_cast<float>(s.a) / 255.0f;
          // The sticker covers the tint by its own alpha and is not shaded; only the tint arrives
          // already lit.
          out = Color(out.r * (1 - k) + s.r / 255.0f * k, out.g * (1 - k) + s.g / 255.0f * k,
                      out.b * (1 - k) + s.b / 255.0f * k, 1.0f);
        }
        // Alpha comes from the tint even under a sticker, and nothing is blended with the pixel
        // that was there.
        target.color[i] = Color32{ToByte(out.r), ToByte(out.g), ToByte(out.b), ToByte(tint.a)};
      }
    }
  }
};

// Must keep the bit order of WorldCorners; corner 5, for example, is (hi.x, lo.y, hi.z).
std::array<Vector3, 8> CornersOf(const Bounds& b) {
  std::array<Vector3, 8> c;
  const Vector3 lo = b.min(), hi = b.max();
  for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  return c;
}

}  // namespace

std::vector<Vector3> BoxRenderer::WorldCorners() const {
  std::vector<Vector3> c(8);
  const Vector3 half = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    const Vector3 local = center + Vector3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                           (i & 4) ? half.z : -half.z);
    c[static_cast<size_t>(i)] = transform().TransformPoint(local);
  }
  return c;
}

Bounds BoxRenderer::bounds() const {
  const auto c = WorldCorners();
  // Starts as a point at the first corner, so the world origin isn't drawn into the box.
  Bounds b(c[0], Vector3(0.0f));
  for (const auto& p : c) b.Encapsulate(p);
  return b;
}

// Pixels are stored row by row, at y * w + x. The sizes are not clamped here; NewTarget does that.
PictureTarget::PictureTarget(int w, int h, int depthBits) : RenderTexture(w, h, depthBits) {
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  color.assign(n, Color32{0, 0, 0, 0});
  depthBuffer.assign(n, INFINITY);
}

std::shared_ptr<PictureTarget> PictureMaker::NewTarget(int width, int height, int depthBits) {
  auto t = std::make_shared<PictureTarget>(Mathf::Clamp(width, 1, kMaxSize), Mathf::Clamp(height, 1, kMaxSize), depthBits);
  Prune(S().targets);
  S().targets.push_back(t);
  return t;
}

bool PictureMaker::Render(const Camera& camera) {
  // The cast gives null for a missing texture and for another kind of render texture; both end
  // here, before the render is counted.
  auto* target = dynamic_cast<PictureTarget*>(camera.targetTexture.get());
  if (!target || target->released()) return false;
  ++S().renders;
  const Color bg = camera.backgroundColor;
  std::fill(target->color.begin(), target->color.end(), Color32{ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), ToByte(bg.a)});
  std::fill(target->depthBuffer.begin(), target->depthBuffer.end(), camera.farClipPlane);
  // An orthographic camera gets no near limit, so boxes nearer than its near plane, or behind it,
  // are still drawn.
  Canvas canvas{*target, camera.orthographic ? -INFINITY : camera.nearClipPlane};
  const Vector3 forward = camera.transform().forward();
  // Each row walks round one face, in the order low x, high x, low y, high y, low z, high z.
  // Neighbours differ in one bit, so the quad never crosses itself and its corners match kUV.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  static const Vector2 kUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (Renderer* r : Object::FindObjectsOfType<Renderer>()) {
    if (!r->isVisible()) continue;
    const int layer = r->gameObject().layer();
    // The range check comes before the shift, since shifting by a negative count or by more than
    // 31 is undefined.
    if (layer < 0 || layer > 31 || !(camera.cullingMask & (1 << layer))) continue;
    std::array<Vector3, 8> corners;
    if (const auto* box = dynamic_cast<const BoxRenderer*>(r)) {
      const auto c = box->WorldCorners();
      std::copy(c.begin(), c.end(), corners.begin());
    } else {
      corners = CornersOf(r->bounds());
    }
    const Color tint = r->material.GetColor("_Color");
    const auto sticker = std::dynamic_pointer_cast<Texture2D>(r->material.GetTexture("_sticker"));
    for (const auto& face : kFaces) {
      const Vector3 a = corners[face[0]], b = corners[face[1]], d = corners[face[3]];
      Vector3 n = glm::cross(b - a, d - a);
      const float len = glm::length(n);
      // The absolute value makes the normal's direction irrelevant. A face collapsed to a line or
      // point has no normal and counts as fully facing, which avoids dividing by zero.
      const float facing = len > 0.0f ? std::fabs(glm::dot(n / len, forward)) : 1.0f;
      // Runs from 0.55 edge-on to 1.0 head-on; a face turned 60 degrees has facing 0.5 and gets
      // 0.775.
      const float shade = 0.55f + 0.45f * facing;
      const Color lit(tint.r * shade, tint.g * shade, tint.b * shade, tint.a);
      Projected p[4];
      bool behind = false;
      for (int k = 0; k < 4; ++k) {
        const Vector3 v = camera.WorldToViewportPoint(corners[face[k]]);
        if (!camera.orthographic && v.z < camera.nearClipPlane) behind = true;
        p[k] = {v.x * static_cast<float>(target->width), v.y * static_cast<float>(target->height), v.z, kUV[k]};
      }
      if (behind) continue;  // no clipping: a face reaching behind the camera is left out
      // Both triangles share the diagonal from p[0] to p[2], so together they cover the quad.
      canvas.Triangle(p[0], p[1], p[2], lit, sticker.get());
      canvas.Triangle(p[0], p[2], p[3], lit, sticker.get());
    }
  }
  return true;
}

std::shared_ptr<Texture2D> PictureMaker::ReadPixels(const PictureTarget& target) {
  auto picture = std::make_shared<Texture2D>(target.width, target.height, TextureFormat::RGBA32, false);
  picture->SetPixels32(target.color);
  Prune(S().pictures);
  S().pictures.push_back(picture);
  return picture;
}

PictureMaker::Counters PictureMaker::counters() {
  Counters c;
  c.renders = S().renders;
  // Released targets may still be held by someone, so being alive is not enough to count.
  for (const auto& w : S().targets)
    if (auto t = w.lock(); t && !t->released()) ++c.liveTargets;
  for (const auto& w : S().pictures)
    if (!w.expired()) ++c.livePictures;
  return c;
}

}  // namespace engine
