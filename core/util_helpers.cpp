// The shared helpers of Util: MD5 ids, gzip, JSON reads with defaults and merge, byte-count
// text, the installation id and linear curves.
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/culture.h"
#include "core/detail/number_text.h"
#include "core/detail/text_codec.h"
#include "core/force_fix_util.h"
#include "core/util.h"
#include "engine/curve.h"
#include "engine/hex.h"
#include "platform/android_bridge.h"

namespace Velmo::Core {
namespace {

using Digest = std::array<uint8_t, 16>;

// Throws when the digest cannot be computed or is not 16 bytes long; the public hash methods pass
// that on, while GetVelmoId turns it into "None".
Digest Md5(std::span<const uint8_t> bytes) {
  Digest out{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_md5(), nullptr) != 1 || length != out.size())
    throw std::runtime_error("MD5 is not available");
  return out;
}

Digest Md5OfText(std::string_view text) { return Md5(detail::AsciiBytes(text)); }

std::string Hex(const Digest& digest) { return engine::hex::FromBytes(digest, engine::hex::Case::Upper); }

// Folds from the highest byte down, so d[0] ends in the lowest eight bits whatever the machine's
// byte order: 01 02 03 04 with count 4 gives 0x04030201. A count above 8 would push the high bytes
// out.
uint64_t LittleEndian(const Digest& d, int count) {
  uint64_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = (v << 8) | d[static_cast<size_t>(i)];
  return v;
}

constexpr size_t kPiece = 4096;
constexpr size_t kMaxFeed = size_t{1} << 30;  // zlib counts in 32 bits

// 15 + 16 asks zlib for the largest window and a gzip wrapper. The zlib state points back at its
// z_stream, so the struct must stay at one address and not be copied or moved.
struct Deflater {
  z_stream zs{};
  Deflater() {
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("gzip: cannot start compression");
  }
  ~Deflater() { deflateEnd(&zs); }
};

// With 15 + 16 only gzip data is accepted; zlib-wrapped or raw deflate data fails as bad data.
struct Inflater {
  z_stream zs{};
  Inflater() {
    if (inflateInit2(&zs, 15 + 16) != Z_OK) throw std::runtime_error("gzip: cannot start decompression");
  }
  ~Inflater() { inflateEnd(&zs); }
};

// One stream of each kind per thread, reset before each use: starting a stream allocates and
// clears its window and tables, which costs more than compressing a short message.
z_stream& ThreadDeflater() {
  thread_local Deflater d;
  deflateReset(&d.zs);
  d.zs.next_in = nullptr;
  d.zs.avail_in = 0;
  return d.zs;
}
z_stream& ThreadInflater() {
  thread_local Inflater i;
  inflateReset(&i.zs);
  // The reset leaves the input fields alone. A call that threw halfway may have left them pointing
  // into its caller's buffer, and those bytes would be read as the start of the new data.
  i.zs.next_in = nullptr;
  i.zs.avail_in = 0;
  return i.zs;
}

std::runtime_error GzipError(const char* what, const z_stream& zs) {
  return std::runtime_error(std::string("gzip: ") + what + (zs.msg ? std::string(" (") + zs.msg + ")" : ""));
}

// The pointer leads into obj and lasts only while that document is unchanged. A member holding
// JSON null is still found, so callers can tell it from a missing one.
const nlohmann::json* Member(const nlohmann::json* obj, std::string_view name) {
  if (!obj || !obj->is_object()) return nullptr;
  const auto it = obj->find(name);
  return it == obj->end() ? nullptr : &*it;
}

}  // namespace

// --- identifiers and digests ---

std::string Util::CalculateMD5Hash(std::string_view text) { return Hex(Md5OfText(text)); }

std::string Util::CalculateMD5Hash(std::span<const uint8_t> bytes) { return Hex(Md5(bytes)); }

int32_t Util::CalculateHash(std::string_view text) {
  // The step through 32 unsigned bits keeps the pattern, so four FF bytes give -1. The result
  // equals the low half of CalculateHashLong for the same text.
  return static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(Md5OfText(text), 4)));
}

int64_t Util::CalculateHashLong(std::string_view text) {
  return static_cast<int64_t>(LittleEndian(Md5OfText(text), 8));
}

// --- gzip ---

std::vector<uint8_t> Util::Compress(std::span<const uint8_t> bytes) {
  z_stream& zs = ThreadDeflater();
  // Room for the whole output at once (the bound holds for incompressible input); grown when
  // an input over one feed needs more.
  std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(std::min(kMaxFeed, bytes.size()))));
  size_t fed = 0, written = 0;
  int ret = Z_OK;
  while (ret != Z_STREAM_END) {
    // Input goes in by feeds of at most 1 GiB, the next one only when the last is used up. Empty
    // input skips this and still yields a complete gzip member, as the first deflate call already
    // finishes.
    if (zs.avail_in == 0 && fed < bytes.size()) {
      const size_t n = std::min(kMaxFeed, bytes.size() - fed);
      zs.next_in = const_cast<Bytef*>(bytes.data() + fed);
      zs.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    // Deflate needs some free output to make progress, so a full buffer grows before the call.
    if (written == out.size()) out.resize(out.size() + std::max(kPiece, out.size() / 2));
    const size_t room = std::min(kMaxFeed, out.size() - written);
    zs.next_out = out.data() + written;
    zs.avail_out = static_cast<uInt>(room);
    // Z_FINISH may be given only once the last feed is handed over, and must then be repeated
    // until the stream ends; fed never shrinks, so it is.
    ret = deflate(&zs, fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    if (ret == Z_STREAM_ERROR) throw GzipError("compression failed", zs);
    written += room - zs.avail_out;
  }
  out.resize(written);
  return out;
}

std::vector<uint8_t> Util::Decompress(std::span<const uint8_t> bytes, size_t maxSize) {
  if (maxSize == 0) maxSize = kMaxDecompressedSize;
  if (bytes.empty()) throw std::runtime_error("gzip: no data");
  z_stream& zs = ThreadInflater();
  std::vector<uint8_t> out;
  std::array<uint8_t, kPiece> piece;
  size_t fed = 0;
  for (;;) {
    if (zs.avail_in == 0 && fed < bytes.size()) {
      const size_t n = std::min(kMaxFeed, bytes.size() - fed);
      zs.next_in = const_cast<Bytef*>(bytes.data() + fed);
      zs.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    zs.next_out = piece.data();
    zs.avail_out = static_cast<uInt>(piece.size());
    const int ret = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = piece.size() - zs.avail_out;
    // Compared by subtraction, which cannot wrap because out never exceeds maxSize. The limit
    // covers all members together and is tested before appending: with maxSize 10, ten bytes pass
    // and an eleventh throws.
    if (produced > maxSize - out.size())
      throw std::runtime_error("gzip: data inflates beyond " + std::to_string(maxSize) + " bytes");
    out.insert(out.end(), piece.data(), piece.data() + produced);
    if (ret == Z_STREAM_END) {
      // The end of a member is the end of the data only when no input is left. Anything after it
      // must be another gzip member, so trailing padding ends in an error.
      if (zs.avail_in == 0 && fed == bytes.size()) return out;
      if (inflateReset(&zs) != Z_OK) throw GzipError("bad data", zs);  // another member follows
      continue;
    }
    if (ret == Z_OK) continue;
    // No progress with all input consumed means the member was cut off; without this test the loop
    // would never end.
    if (ret == Z_BUF_ERROR && zs.avail_in == 0 && fed == bytes.size())
      throw std::runtime_error("gzip: data ends too soon");
    if (ret == Z_BUF_ERROR) continue;
    throw GzipError(ret == Z_MEM_ERROR ? "out of memory" : "bad data", zs);
  }
}

// --- JSON reads with defaults ---

std::string Util::AsStringDef(const nlohmann::json* obj, std::string_view name, std::string_view def) {
  const nlohmann::json* m = Member(obj, name);
  if (!m) return std::string(def);
  if (m->is_null()) return {};
  if (m->is_string()) return m->get<std::string>();
  if (m->is_number_float()) return ForceFixUtil::DoubleToString(m->get<double>());
  // Booleans, integers, arrays and objects arrive here. The replace handler substitutes invalid
  // UTF-8 inside them, where the default one would throw.
  return m->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int32_t Util::AsIntDef(const nlohmann::json* obj, std::string_view name, int32_t def) {
  const nlohmann::json* m = Member(obj, name);
  if (!m) return def;
  // Must come before the integer test, which is true for unsigned values too: 18446744073709551615
  // read as int64_t would become -1 and pass the range check.
  if (m->is_number_unsigned()) {
    const uint64_t v = m->get<uint64_t>();
    return v <= static_cast<uint64_t>(INT32_MAX) ? static_cast<int32_t>(v) : def;
  }
  if (m->is_number_integer()) {
    const int64_t v = m->get<int64_t>();
    return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : def;
  }
  if (m->is_number_float()) {
    // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The range is tested before the cast,
    // which is undefined for values that do not fit.
    const double v = std::trunc(m->get<double>());
    return std::isfinite(v) && v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : def;
  }
  if (m->is_string()) return detail::ParseInt32(m->get_ref<const std::string&>()).value_or(def);
  return def;
}

double Util::AsDoubleDef(const nlohmann::json* obj, std::string_view name, double def) {
  const nlohmann::json* m = Member(obj, name);
  if (!m) return def;
  if (m->is_number()) return m->get<double>();
  if (m->is_string()) return ForceFixUtil::TryDoubleParse(m->get_ref<const std::string&>()).value_or(def);
  return def;
}

bool Util::AsBoolDef(const nlohmann::json* obj, std::string_view name, bool def) {
  const nlohmann::json* m = Member(obj, name);
  if (!m) return def;
  if (m->is_boolean()) return m->get<bool>();
  // Only the two words count, in any case and with blanks around them: " True " is true, while "1"
  // and the number 1 give the default.
  if (m->is_string()) {
    const std::string_view t = detail::Trim(m->get_ref<const std::string&>());
    if (detail::EqualsIgnoreCase(t, "true")) return true;
    if (detail::EqualsIgnoreCase(t, "false")) return false;
  }
  return def;
}

nlohmann::json& Util::MergeDiff(nlohmann::json& into, const nlohmann::json& diff, bool keepRemovals) {
  if (!diff.is_object()) return into;
  if (!into.is_object()) into = nlohmann::json::object();
  for (const auto& [key, value] : diff.items()) {
    if (value.is_null()) {
      if (keepRemovals)
        into[key] = nullptr;
      else
        into.erase(key);
      continue;
    }
    const auto it = into.find(key);
    if (value.is_object()) {
      // A missing key is created as null and made an object by the recursion. Copying value
      // instead would store its nulls: without keepRemovals, {"a":{"b":null}} applied to {} gives
      // {"a":{}}.
      MergeDiff(into[key], value, keepRemovals);
    } else if (it != into.end() && it->is_array() && value.is_array()) {
      // Existing items stay and keep their order: [1,2] with [2,3] becomes [1,2,3], so a diff
      // cannot remove an array item this way.
      for (const auto& item : value)
        if (std::find(it->begin(), it->end(), item) == it->end()) it->push_back(item);
    } else {
      into[key] = value;
    }
  }
  return into;
}

nlohmann::json& Util::CombineJson(nlohmann::json& first, const nlohmann::json& second) {
  if (!second.is_object()) return first;
  if (first.is_null()) first = nlohmann::json::object();
  // Unlike MergeDiff, a plain value or array in first is kept here rather than replaced by an
  // object.
  if (!first.is_object()) return first;
  for (const auto& [key, value] : second.items()) {
    const auto it = first.find(key);
    if (it == first.end()) {
      // A null is copied when the key is new: {"a":1} with {"a":null,"b":null} becomes
      // {"a":1,"b":null}.
      first[key] = value;
    } else if (it->is_object() && value.is_object()) {
      CombineJson(*it, value);
    } else if (it->is_array() && value.is_array()) {
      for (const auto& item : value)
        if (std::find(it->begin(), it->end(), item) == it->end()) it->push_back(item);
    } else if (!value.is_null()) {
      *it = value;
    }
  }
  return first;
}

// --- texts and curves ---

std::string Util::FormatBytes(int64_t bytes) {
  const CultureInfo& culture = Culture::Device();
  if (bytes < 1024) return culture.FormatInteger(bytes) + " Bytes";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  int rank = 1;
  while (rank < 6 && bytes >> (10 * (rank + 1)) != 0) ++rank;
  // Stops one unit short so that the division by 1024.0 supplies the decimals: 1,572,864 bytes
  // reach rank 2, scale to 1536 and show as 1.5 MB.
  const int64_t scaled = bytes >> (10 * (rank - 1));
  return culture.FormatMaxDecimals(static_cast<double>(scaled) / 1024.0, 3) + " " + kUnits[rank - 1];
}

std::string Util::GetVelmoId() {
  const auto activity =
      platform::AndroidBridge::CallStatic("SetActivity", {platform::AndroidBridge::CurrentActivity()});
  if (!activity.success) return "None";
  // Asked only after the current activity was handed over successfully.
  const auto id = platform::AndroidBridge::CallStatic("GetVelmoID");
  if (!id.success) return "None";
  try {
    return CalculateMD5Hash("VELMO" + id.value);
  } catch (const std::exception&) {
    return "None";
  }
}

void Util::SetCurveLinear(engine::AnimationCurve& curve) {
  auto& keys = curve.keys();
  const size_t n = keys.size();
  // One slope per pair of neighbours; the test for zero keys keeps the unsigned n - 1 from
  // wrapping.
  std::vector<float> slopes(n > 0 ? n - 1 : 0);
  // Neighbouring keys need different times, as the slope divides by their distance.
  for (size_t i = 0; i + 1 < n; ++i)
    slopes[i] = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
  for (size_t i = 0; i < n; ++i) {
    // The outer sides of the first and last key have no segment and become flat. Keys (0,0),
    // (1,2), (3,2) have slopes 2 and 0, so the middle key enters with 2 and leaves with 0.
    keys[i].inTangent = i == 0 ? 0.0f : slopes[i - 1];
    keys[i].outTangent = i + 1 == n ? 0.0f : slopes[i];
  }
}

}  // namespace Velmo::Core
