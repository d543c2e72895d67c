#pragma once
// JPEG pictures to and from in-memory textures (libturbojpeg). Rows are flipped on the way:
// a JPEG starts at its top row, a texture at its bottom row.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/texture2d.h"

namespace Zandrel::detail {

// Largest side a decoded picture may have; a larger header is refused before anything is
// allocated.
inline constexpr int kMaxPictureSide = 8192;

// The texture as a baseline JPEG at the quality (1..100, clamped); empty on failure.
std::vector<uint8_t> EncodeJpeg(const engine::Texture2D& texture, int quality);

// A new RGBA texture of the picture; none when the bytes are no readable JPEG, with the
// reason in `error` when given.
std::shared_ptr<engine::Texture2D> DecodeJpeg(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace Zandrel::detail
