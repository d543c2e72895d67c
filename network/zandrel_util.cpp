/*
 * Crops a texture to its centred square by copying that block of pixels.
 */
#include "network/zandrel_util.h"

#include <algorithm>

namespace Zandrel {

std::shared_ptr<engine::Texture2D> ZandrelUtil::ImageSquare(const std::shared_ptr<engine::Texture2D>& source) {
  if (!source) return nullptr;
  // 640 by 480 gives side 480 at offset (80, 0); an odd surplus rounds down.
  const int side = std::min(source->width, source->height);
  auto square = std::make_shared<engine::Texture2D>(side, side, engine::TextureFormat::ARGB32, false);
  square->SetPixels32(source->GetPixels32((source->width - side) / 2, (source->height - side) / 2, side, side));
  square->Apply();
  return square;
}

}  // namespace Zandrel
