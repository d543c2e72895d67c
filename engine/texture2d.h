#pragma once
// A texture with pixels kept in memory, as pictures downloaded or made at run time are.
// Pixel rows count from the bottom: (0, 0) is the lower-left corner.
#include <cstdint>
#include <vector>

#include "engine/renderer.h"

namespace engine {

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color32&) const = default;
};

enum class TextureFormat { RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };

class Texture2D : public Texture {
 public:
  // Every pixel starts opaque black.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

  TextureFormat format() const { return format_; }
  bool mipChain() const { return mipChain_; }

  // Out-of-range reads give transparent black; out-of-range writes are ignored.
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 c);
  // The block's pixels row by row from its lower-left corner; the block must lie inside the
  // texture (an empty list otherwise).
  std::vector<Color32> GetPixels32(int x, int y, int blockWidth, int blockHeight) const;
  std::vector<Color32> GetPixels32() const { return pixels_; }
  // Writes a block of blockWidth x blockHeight pixels; false (nothing written) when the block
  // does not lie inside or the list has another size.
  bool SetPixels32(int x, int y, int blockWidth, int blockHeight, const std::vector<Color32>& colors);
  bool SetPixels32(const std::vector<Color32>& colors) { return SetPixels32(0, 0, width, height, colors); }

  // Hands the pixels to the renderer; counted, since nothing here draws.
  void Apply() { ++applyCount_; }
  int applyCount() const { return applyCount_; }

 private:
  TextureFormat format_;
  bool mipChain_;
  std::vector<Color32> pixels_;
  int applyCount_ = 0;
};

}  // namespace engine
