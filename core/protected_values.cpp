#include "core/protected_values.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>

#include "core/culture.h"
#include "core/detail/number_text.h"
#include "core/detail/text_codec.h"
#include "core/force_fix_util.h"
#include "engine/random.h"

namespace Velmo::Core {
namespace {

constexpr std::string_view kPrefix = "v2_";
constexpr int kModulus = 251;
constexpr int kMaxR = 999;
constexpr uint32_t kDrawsPerGenerator = 99'999;
// The older types shift byte i by (i + 1) * kOldStep and draw offsets from this range.
constexpr int kOldStep = 37;
constexpr int32_t kOldOffsetRange = 1'000'000;

// The shared source of the per-write random numbers, renewed from the clock after many draws.
struct SharedRandom {
  std::mutex mutex;
  std::mt19937 generator{Seed()};
  uint32_t draws = 0;

  static uint32_t Seed() {
    return static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count() ^
                                 std::chrono::steady_clock::now().time_since_epoch().count());
  }
  int Draw() {
    std::lock_guard lock(mutex);
    if (draws > kDrawsPerGenerator) {
      generator.seed(Seed());
      draws = 0;
    }
    ++draws;
    // Scaled from the generator's 32 bits: one multiplication, no division or retry.
    return static_cast<int>((uint64_t{generator()} * (kMaxR + 1)) >> 32);
  }
};

SharedRandom& Shared() {
  static SharedRandom shared;
  return shared;
}

uint8_t Amount(int r, size_t position) { return static_cast<uint8_t>((static_cast<size_t>(r) + position) % kModulus); }

uint8_t OldAmount(size_t position) { return static_cast<uint8_t>((position + 1) * kOldStep); }

std::vector<uint8_t> OldShift(std::vector<uint8_t> bytes, int direction) {
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + direction * OldAmount(i));
  return bytes;
}

std::invalid_argument NotOfType(const char* type) {
  return std::invalid_argument(std::string("protected value does not hold ") + type);
}

std::string Required(const std::optional<std::string>& text, const char* type) {
  if (!text) throw NotOfType(type);
  return *text;
}

int32_t HashCombine(int32_t h, uint64_t v) {
  uint64_t x = static_cast<uint32_t>(h) * 0x9E3779B97F4A7C15ull ^ v;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  return static_cast<int32_t>(x ^ (x >> 32));
}

int32_t DrawOldOffset() { return engine::Random::Range(-kOldOffsetRange, kOldOffsetRange + 1); }

}  // namespace

// --- SVariant ---

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 digit values; 64 marks any other character.
struct SextetTable {
  uint8_t value[256];
  constexpr SextetTable() : value() {
    for (auto& v : value) v = 64;
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  }
};
constexpr SextetTable kSextets;

bool AllAscii(const uint8_t* p, size_t n) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    any |= w;
  }
  for (; i < n; ++i) any |= p[i];
  return (any & 0x8080808080808080ull) == 0;
}

// The protected text's bytes after the prefix, decoded and unshifted into `out` in one pass;
// false (out unspecified) when the text is not plain padded Base64, which the general path reads.
bool DecodeBase64Shifted(std::string_view text, int r, std::string& out) {
  const size_t n = text.size();
  if (n % 4 != 0) return false;
  size_t pad = 0;
  if (n != 0 && text[n - 1] == '=') pad = text[n - 2] == '=' ? 2 : 1;
  out.resize(n / 4 * 3 - pad);
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  const auto* in = reinterpret_cast<const uint8_t*>(text.data());
  const size_t whole = pad == 0 ? n : n - 4;
  int amount = r < 0 ? 0 : r % kModulus;
  const auto put = [&](uint8_t byte) {
    *o++ = static_cast<uint8_t>(byte - amount);
    if (r >= 0 && ++amount == kModulus) amount = 0;
  };
  for (size_t i = 0; i < whole; i += 4) {
    const uint32_t a = kSextets.value[in[i]], b = kSextets.value[in[i + 1]], c = kSextets.value[in[i + 2]],
                   d = kSextets.value[in[i + 3]];
    if ((a | b | c | d) & 64) return false;
    const uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
    put(static_cast<uint8_t>(v >> 16));
    put(static_cast<uint8_t>(v >> 8));
    put(static_cast<uint8_t>(v));
  }
  if (pad != 0) {
    const size_t i = n - 4;
    const uint32_t a = kSextets.value[in[i]], b = kSextets.value[in[i + 1]];
    const uint32_t c = pad == 1 ? kSextets.value[in[i + 2]] : 0;
    if ((a | b | c) & 64) return false;
    const uint32_t v = (a << 18) | (b << 12) | (c << 6);
    put(static_cast<uint8_t>(v >> 16));
    if (pad == 1) put(static_cast<uint8_t>(v >> 8));
  }
  return true;
}

}  // namespace

std::optional<std::string> SVariant::Encode(const std::optional<std::string>& text, int r) {
  if (!text) return std::nullopt;
  if (r == -1) r = Shared().Draw();
  if (r < 0 || r > kMaxR) throw std::out_of_range("protection number outside 0..999");
  // Shifted and Base64-encoded in one pass: the shifted bytes never sit in memory.
  const auto* in = reinterpret_cast<const uint8_t*>(text->data());
  const size_t n = text->size();
  std::string out(kPrefix.size() + 3 + (n + 2) / 3 * 4, '\0');
  char* o = out.data();
  std::memcpy(o, kPrefix.data(), kPrefix.size());
  o += kPrefix.size();
  *o++ = static_cast<char>('0' + r / 100);
  *o++ = static_cast<char>('0' + r / 10 % 10);
  *o++ = static_cast<char>('0' + r % 10);
  int amount = r % kModulus;
  const auto shifted = [&](size_t i) {
    const auto b = static_cast<uint8_t>(in[i] + amount);
    if (++amount == kModulus) amount = 0;
    return uint32_t{b};
  };
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t b0 = shifted(i), b1 = shifted(i + 1), b2 = shifted(i + 2);
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  if (n - i == 1) {
    const uint32_t v = shifted(i) << 16;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (n - i == 2) {
    const uint32_t b0 = shifted(i), b1 = shifted(i + 1);
    const uint32_t v = (b0 << 16) | (b1 << 8);
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = '=';
  }
  return out;
}

void SVariant::DecodeInto(std::string_view text, std::string& out) {
  int r = -1;
  if (text.size() >= kPrefix.size() && text[0] == kPrefix[0] && text[1] == kPrefix[1] && text[2] == kPrefix[2]) {
    if (text.size() < kPrefix.size() + 3) throw std::invalid_argument("protected text too short");
    r = 0;
    for (size_t i = 0; i < 3; ++i) {
      const char c = text[kPrefix.size() + i];
      if (c < '0' || c > '9') throw std::invalid_argument("protected text has no number");
      r = r * 10 + (c - '0');
    }
    text.remove_prefix(kPrefix.size() + 3);
  }
  if (DecodeBase64Shifted(text, r, out)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
    if (!AllAscii(bytes, out.size())) out = detail::Utf8FromBytes(std::span(bytes, out.size()));
    return;
  }
  // Blanks inside, or no Base64 at all: the general reader (which reports the latter).
  auto bytes = detail::Base64Decode(text);
  if (!bytes) throw std::invalid_argument("protected text is no Base64");
  if (r >= 0)
    for (size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = static_cast<uint8_t>((*bytes)[i] - Amount(r, i));
  out = detail::Utf8FromBytes(*bytes);
}

std::optional<std::string> SVariant::Decode(const std::optional<std::string>& protectedText) {
  if (!protectedText) return std::nullopt;
  std::string out;
  DecodeInto(*protectedText, out);
  return out;
}

// --- derived types ---

int32_t SInt::Value() const {
  if (const auto v = detail::ParseInt32(Required(Text(), "an integer"))) return *v;
  throw NotOfType("an integer");
}

void SInt::SetValue(int32_t value) { SetText(std::to_string(value)); }

std::string SInt::ToString() const { return Culture::Device().FormatInteger(Value()); }

float SFloat::Value() const {
  if (const auto v = ForceFixUtil::TryFloatParse(Required(Text(), "a float"))) return *v;
  throw NotOfType("a float");
}

void SFloat::SetValue(float value) { SetText(ForceFixUtil::FloatToString(value)); }

std::string SFloat::ToString() const { return Culture::Device().FormatFloat(Value()); }

double SDouble::Value() const {
  if (const auto v = ForceFixUtil::TryDoubleParse(Required(Text(), "a double"))) return *v;
  throw NotOfType("a double");
}

void SDouble::SetValue(double value) { SetText(ForceFixUtil::DoubleToString(value)); }

std::string SDouble::ToString() const { return Culture::Device().FormatDouble(Value()); }

bool SBool::Value() const {
  const std::string text = Required(Text(), "a boolean");
  const std::string_view t = detail::Trim(text);
  if (detail::EqualsIgnoreCase(t, "True")) return true;
  if (detail::EqualsIgnoreCase(t, "False")) return false;
  throw NotOfType("a boolean");
}

void SBool::SetValue(bool value) { SetText(std::string(value ? "True" : "False")); }

std::string SBool::ToString() const { return Value() ? "True" : "False"; }

// --- SInt_old, SLong_old ---

SInt_old::SInt_old(int32_t plain) : value(plain), rndSeed(DrawOldOffset()) {
  fakeValue = static_cast<int32_t>(static_cast<uint32_t>(plain) + static_cast<uint32_t>(rndSeed));
}

int32_t SInt_old::GetValue() const {
  return static_cast<int32_t>(static_cast<uint32_t>(fakeValue) - static_cast<uint32_t>(rndSeed));
}

bool SInt_old::Equals(const SInt_old& o) const {
  return value == o.value && fakeValue == o.fakeValue && rndSeed == o.rndSeed;
}

int32_t SInt_old::GetHashCode() const {
  return HashCombine(HashCombine(HashCombine(17, static_cast<uint32_t>(value)), static_cast<uint32_t>(fakeValue)),
                     static_cast<uint32_t>(rndSeed));
}

std::string SInt_old::ToString() const { return Culture::Device().FormatInteger(GetValue()); }

SLong_old::SLong_old(int64_t plain) : value(plain), rndSeed(DrawOldOffset()) {
  fakeValue = static_cast<int64_t>(static_cast<uint64_t>(plain) + static_cast<uint64_t>(rndSeed));
}

int64_t SLong_old::GetValue() const {
  return static_cast<int64_t>(static_cast<uint64_t>(fakeValue) - static_cast<uint64_t>(rndSeed));
}

bool SLong_old::Equals(const SLong_old& o) const {
  return value == o.value && fakeValue == o.fakeValue && rndSeed == o.rndSeed;
}

int32_t SLong_old::GetHashCode() const {
  return HashCombine(HashCombine(HashCombine(19, static_cast<uint64_t>(value)), static_cast<uint64_t>(fakeValue)),
                     static_cast<uint64_t>(rndSeed));
}

std::string SLong_old::ToString() const { return Culture::Device().FormatInteger(GetValue()); }

// --- SFloat_old ---

SFloat_old::SFloat_old(float plain) : value(plain) {
  const uint32_t bits = std::bit_cast<uint32_t>(plain);
  bytes = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
           static_cast<uint8_t>(bits >> 24)};
  bytes = OldShift(std::move(bytes), +1);
}

float SFloat_old::GetValue() const {
  if (bytes.size() != 4) return 0.0f;
  const std::vector<uint8_t> plain = OldShift(bytes, -1);
  const uint32_t bits =
      uint32_t{plain[0]} | (uint32_t{plain[1]} << 8) | (uint32_t{plain[2]} << 16) | (uint32_t{plain[3]} << 24);
  value = std::bit_cast<float>(bits);
  return value;
}

bool SFloat_old::Equals(const SFloat_old& o) const {
  return std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(o.value) && bytes == o.bytes;
}

int32_t SFloat_old::GetHashCode() const {
  int32_t h = HashCombine(23, std::bit_cast<uint32_t>(value));
  for (uint8_t b : bytes) h = HashCombine(h, b);
  return h;
}

std::string SFloat_old::ToString() const { return Culture::Device().FormatFloat(GetValue()); }

// --- SString_old ---

void SString_old::Set(const std::optional<std::string>& text) {
  value = text;
  if (!text) {
    bytes.reset();
    return;
  }
  bytes = OldShift(std::vector<uint8_t>(text->begin(), text->end()), +1);
}

std::optional<std::string> SString_old::Get() const {
  if (!bytes) return value = std::nullopt;
  const std::vector<uint8_t> plain = OldShift(*bytes, -1);
  value = detail::Utf8FromBytes(plain);
  return value;
}

std::optional<std::string> SString_old::GetValue() const {
  if (!bytes) return std::nullopt;
  return Get();
}

bool SString_old::Equals(const SString_old& o) const { return value == o.value && bytes == o.bytes; }

int32_t SString_old::GetHashCode() const {
  int32_t h = HashCombine(29, value ? std::hash<std::string>{}(*value) : 0);
  if (bytes)
    for (uint8_t b : *bytes) h = HashCombine(h, b);
  return h;
}

std::string SString_old::ToString() const { return Get().value_or(std::string()); }

}  // namespace Velmo::Core
