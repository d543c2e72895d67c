/*
 * Builds a one-colour PNG in memory and writes it to a file. CaptureScreenshot rejects bad factors
 * and sizes before anything is allocated, turns the background into three bytes and passes them to
 * EncodePng. That function lays out the rows, wraps them as a zlib stream and frames the result
 * with Chunk, which needs PutBE32 for lengths and Crc32 for checksums.
 */
#include "engine/screen_capture.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/screen.h"

namespace engine {

namespace {

// CRC-32 as PNG and zlib define it, one table lookup per byte. Inverting on entry and on exit
// cancels out between calls, so passing an earlier result as crc continues that checksum over more
// data.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the checksum covers type and data, so start is taken
// after the length is written. IHDR, for example, has length 13 but a checksum over 17 bytes. The
// type must hold at least four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBE32(out, Crc32(out.data() + start, out.size() - start));
}

// An RGB picture as a PNG whose image data is zlib in stored (uncompressed) blocks.
std::vector<uint8_t> EncodePng(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> raw;
  // Each row is one filter byte plus three bytes per pixel: a 2 x 2 picture takes 2 * (1 + 6) = 14
  // bytes.
  raw.reserve(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) raw.insert(raw.end(), {r, g, b});
  }
  // The zlib header: deflate, no preset dictionary. The two bytes read as one big-endian number
  // must divide by 31, and 0x7801 is 30721 = 31 * 991.
  std::vector<uint8_t> z = {0x78, 0x01};
  // Adler-32 over the unpacked rows, not over the block headers added below; a1 starts at 1 as the
  // format demands.
  uint32_t a1 = 1, a2 = 0;
  for (uint8_t c : raw) {
    a1 = (a1 + c) % 65521u;
    a2 = (a2 + a1) % 65521u;
  }
  // A stored block's length field has 16 bits, so the rows are cut into pieces of at most 65535
  // bytes. At 1280 x 720 they fill 2765520 bytes, which makes 43 blocks. The at == 0 test lets
  // empty input still produce the one final block a stream needs.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n >= raw.size();
    z.push_back(last ? 1 : 0);
    // Length, then its bitwise complement, both low byte first. A decoder compares the two.
    z.push_back(static_cast<uint8_t>(n & 0xFF));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n & 0xFF));
    z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
    if (last) break;
  }
  // Unlike the block lengths, this checksum is stored high byte first.
  PutBE32(z, (a2 << 16) | a1);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, static_cast<uint32_t>(w));
  PutBE32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

// Clamping comes before the cast, since converting an out-of-range float to uint8_t is undefined.
// Adding 0.5 rounds to nearest: 0.5 gives 128 and 1.0 gives 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

}  // namespace

bool ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
  if (superSize < 1 || superSize > kMaxSuperSize) {
    Log::Error("Screenshot: a super-size of " + std::to_string(superSize) + " is outside 1.." +
               std::to_string(kMaxSuperSize));
    return false;
  }
  // Widened before multiplying so that the factor cannot overflow an int. A 1280 x 720 screen at
  // factor 8 gives 10240 x 5760 = 58982400 pixels, still under kMaxPixels.
  const long long w = static_cast<long long>(Screen::width()) * superSize;
  const long long h = static_cast<long long>(Screen::height()) * superSize;
  if (w <= 0 || h <= 0 || w * h > kMaxPixels) {
    Log::Error("Screenshot: a picture of " + std::to_string(w) + " x " + std::to_string(h) + " is not taken");
    return false;
  }
  const Camera* cam = Camera::main();
  const Color bg = cam ? cam->backgroundColor : Color::black();
  const auto png = EncodePng(static_cast<int>(w), static_cast<int>(h), Byte(bg.r), Byte(bg.g), Byte(bg.b));
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!f) {
    Log::Error("Screenshot: " + path + " cannot be written");
    return false;
  }
  return true;
}

}  // namespace engine
