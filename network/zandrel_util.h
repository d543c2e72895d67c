#pragma once
// Picture helpers of the facade.
#include <memory>

#include "engine/texture2d.h"

namespace Zandrel {

struct ZandrelUtil {
  // The centre square of the texture as a new ARGB32 texture without mipmaps, its pixels
  // applied; none for none.
  static std::shared_ptr<engine::Texture2D> ImageSquare(const std::shared_ptr<engine::Texture2D>& source);
};

}  // namespace Zandrel
