/*
 * Keeps a texture's pixels in one row-major vector and gives checked access to single pixels and
 * rectangular blocks. Each accessor tests its range against width and height before it computes an
 * index.
 */
#include "engine/texture2d.h"

#include <algorithm>

namespace engine {

// Negative sizes become 0. The base is built before the members, so pixels_ is sized from its
// clamped width and height, not from w and h.
Texture2D::Texture2D(int w, int h, TextureFormat format, bool mipChain)
    : Texture("Texture2D", std::max(w, 0), std::max(h, 0)),
      format_(format),
      mipChain_(mipChain),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{0, 0, 0, 255}) {}

Color32 Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color32{0, 0, 0, 0};
  // In a texture 4 wide, pixel (1, 2) sits at index 2 * 4 + 1 = 9.
  return pixels_[static_cast<size_t>(y) * width + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  pixels_[static_cast<size_t>(y) * width + x] = c;
}

// A block of zero width or height that lies inside also yields an empty list, so an empty result
// alone does not signal a bad range.
std::vector<Color32> Texture2D::GetPixels32(int x, int y, int bw, int bh) const {
  if (x < 0 || y < 0 || bw < 0 || bh < 0 || x + bw > width || y + bh > height) return {};
  std::vector<Color32> out;
  out.reserve(static_cast<size_t>(bw) * bh);
  for (int row = y; row < y + bh; ++row) {
    const auto begin = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width + x;
    out.insert(out.end(), begin, begin + bw);
  }
  return out;
}

// Both checks run before the first copy, so a refused call leaves the texture untouched. A 3 x 2
// block needs exactly 6 colours.
bool Texture2D::SetPixels32(int x, int y, int bw, int bh, const std::vector<Color32>& colors) {
  if (x < 0 || y < 0 || bw < 0 || bh < 0 || x + bw > width || y + bh > height) return false;
  if (colors.size() != static_cast<size_t>(bw) * bh) return false;
  // Row 0 of the list lands in texture row y, the block's lowest.
  for (int row = 0; row < bh; ++row)
    std::copy_n(colors.begin() + static_cast<std::ptrdiff_t>(row) * bw, bw,
                pixels_.begin() + static_cast<std::ptrdiff_t>(y + row) * width + x);
  return true;
}

}  // namespace engine
