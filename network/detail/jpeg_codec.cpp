#include "network/detail/jpeg_codec.h"

#include <algorithm>

#include <turbojpeg.h>

namespace Zandrel::detail {
namespace {

struct TjHandle {
  explicit TjHandle(tjhandle h) : handle(h) {}
  ~TjHandle() {
    if (handle) tjDestroy(handle);
  }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
  tjhandle handle;
};

}  // namespace

std::vector<uint8_t> EncodeJpeg(const engine::Texture2D& texture, int quality) {
  const int w = texture.width, h = texture.height;
  if (w <= 0 || h <= 0) return {};
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  const auto pixels = texture.GetPixels32();
  for (int row = 0; row < h; ++row) {
    const int srcRow = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const engine::Color32 c = pixels[static_cast<size_t>(srcRow) * w + x];
      uint8_t* out = &rgba[(static_cast<size_t>(row) * w + x) * 4];
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    }
  }
  TjHandle tj(tjInitCompress());
  if (!tj.handle) return {};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj.handle, rgba.data(), w, 0, h, TJPF_RGBA, &jpeg, &size, TJSAMP_420,
                             std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
  std::vector<uint8_t> out;
  if (rc == 0 && jpeg) out.assign(jpeg, jpeg + size);
  if (jpeg) tjFree(jpeg);
  return out;
}

std::shared_ptr<engine::Texture2D> DecodeJpeg(std::span<const uint8_t> bytes, std::string* error) {
  auto fail = [error](std::string why) -> std::shared_ptr<engine::Texture2D> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (bytes.size() < 4 || bytes.size() > 0xFFFFFFFFul) return fail("Not a JPEG picture");
  TjHandle tj(tjInitDecompress());
  if (!tj.handle) return fail("JPEG decoder unavailable");
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  auto* data = const_cast<unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned long>(bytes.size());
  if (tjDecompressHeader3(tj.handle, data, size, &w, &h, &subsampling, &colorspace) != 0)
    return fail(std::string("Not a JPEG picture: ") + tjGetErrorStr2(tj.handle));
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return fail("JPEG picture too large");
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  // A truncated or damaged stream is an error, not a half-grey picture.
  if (tjDecompress2(tj.handle, data, size, rgba.data(), w, 0, h, TJPF_RGBA,
                    TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING) != 0)
    return fail(std::string("Damaged JPEG picture: ") + tjGetErrorStr2(tj.handle));
  auto texture = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
  std::vector<engine::Color32> pixels(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row) {
    const int dstRow = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const uint8_t* in = &rgba[(static_cast<size_t>(row) * w + x) * 4];
      pixels[static_cast<size_t>(dstRow) * w + x] = {in[0], in[1], in[2], in[3]};
    }
  }
  texture->SetPixels32(pixels);
  texture->Apply();
  return texture;
}

}  // namespace Zandrel::detail
