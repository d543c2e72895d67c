#pragma once
// Numbers and texts kept in memory only in a protected form, decoded again on every read.
//
// SInt, SFloat, SDouble, SBool and SString hold their value's text ("en-US" culture) as
// "v2_" + a random number r in three digits + the Base64 of the text's UTF-8 bytes, each byte
// increased by (r + position) mod 251; every write draws a new r. A text without the prefix is
// the older form, the plain Base64 of the UTF-8 bytes.
//
// The older value types SInt_old, SLong_old, SFloat_old and SString_old are plain values
// (copied on assignment) that keep an offset or shifted bytes beside the value they were made from.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmo::Core {

class SVariant {
 public:
  virtual ~SVariant() = default;

  // The protected form of the value's text; none means no value.
  std::optional<std::string> EncodeValue;

  // The protected form of the text with the random number r (0..999), or with a fresh one
  // when r is -1; none for none. Other r throw std::out_of_range.
  static std::optional<std::string> Encode(const std::optional<std::string>& text, int r = -1);
  // The plain text; none for none. Throws std::invalid_argument for a malformed protected text.
  static std::optional<std::string> Decode(const std::optional<std::string>& protectedText);
  // Decode of a present protected text into `out` (its room reused); same results and errors.
  static void DecodeInto(std::string_view protectedText, std::string& out);

  // The value's text in the device's culture.
  virtual std::string ToString() const = 0;

 protected:
  SVariant() = default;
  void SetText(const std::optional<std::string>& text) { EncodeValue = Encode(text); }
  std::optional<std::string> Text() const { return Decode(EncodeValue); }
};

// Value() throws std::invalid_argument when there is no value or it does not read as the type.
class SInt : public SVariant {
 public:
  SInt() = default;
  explicit SInt(int32_t value) { SetValue(value); }
  int32_t Value() const;
  void SetValue(int32_t value);
  std::string ToString() const override;
};

class SFloat : public SVariant {
 public:
  SFloat() = default;
  explicit SFloat(float value) { SetValue(value); }
  float Value() const;
  void SetValue(float value);
  std::string ToString() const override;
};

class SDouble : public SVariant {
 public:
  SDouble() = default;
  explicit SDouble(double value) { SetValue(value); }
  double Value() const;
  void SetValue(double value);
  std::string ToString() const override;
};

class SBool : public SVariant {
 public:
  SBool() = default;
  explicit SBool(bool value) { SetValue(value); }
  bool Value() const;
  void SetValue(bool value);
  std::string ToString() const override;  // "True" or "False"
};

class SString : public SVariant {
 public:
  SString() = default;
  explicit SString(std::optional<std::string> value) { SetValue(value); }
  explicit SString(const char* value) { SetValue(std::string(value)); }
  std::optional<std::string> Value() const { return Text(); }
  void SetValue(const std::optional<std::string>& value) { SetText(value); }
  std::string ToString() const override { return Text().value_or(std::string()); }
};

// --- older value types ---

struct SInt_old {
  int32_t value = 0;
  int32_t fakeValue = 0;
  int32_t rndSeed = 0;

  SInt_old() = default;
  // Draws a new offset from the engine's random generator.
  SInt_old(int32_t plain);
  int32_t GetValue() const;
  operator int32_t() const { return GetValue(); }
  bool operator==(const SInt_old& o) const { return GetValue() == o.GetValue(); }
  bool operator==(int32_t plain) const { return GetValue() == plain; }
  // All fields alike (two wraps of one value with different offsets differ).
  bool Equals(const SInt_old& o) const;
  int32_t GetHashCode() const;
  std::string ToString() const;
};

struct SLong_old {
  int64_t value = 0;
  int64_t fakeValue = 0;
  int64_t rndSeed = 0;

  SLong_old() = default;
  SLong_old(int64_t plain);
  int64_t GetValue() const;
  operator int64_t() const { return GetValue(); }
  bool operator==(const SLong_old& o) const { return GetValue() == o.GetValue(); }
  bool operator==(int64_t plain) const { return GetValue() == plain; }
  bool Equals(const SLong_old& o) const;
  int32_t GetHashCode() const;
  std::string ToString() const;
};

struct SFloat_old {
  mutable float value = 0.0f;  // refreshed by each read
  std::vector<uint8_t> bytes;  // the float's bytes, shifted; empty: no bytes

  SFloat_old() = default;
  SFloat_old(float plain);
  // 0 when there are no bytes.
  float GetValue() const;
  operator float() const { return GetValue(); }
  bool operator==(const SFloat_old& o) const { return GetValue() == o.GetValue(); }
  bool operator==(float plain) const { return GetValue() == plain; }
  bool Equals(const SFloat_old& o) const;
  int32_t GetHashCode() const;
  std::string ToString() const;
};

struct SString_old {
  mutable std::optional<std::string> value;   // refreshed by each read
  std::optional<std::vector<uint8_t>> bytes;  // the text's UTF-8 bytes, shifted; none: no bytes

  SString_old() = default;
  SString_old(std::optional<std::string> plain) { Set(plain); }
  SString_old(const std::string& plain) { Set(plain); }
  SString_old(const char* plain) { Set(plain ? std::optional<std::string>(plain) : std::nullopt); }
  void Set(const std::optional<std::string>& text);
  std::optional<std::string> Get() const;
  // None when there are no bytes.
  std::optional<std::string> GetValue() const;
  operator std::optional<std::string>() const { return GetValue(); }
  bool operator==(const SString_old& o) const { return GetValue() == o.GetValue(); }
  bool operator==(std::string_view plain) const {
    const auto v = GetValue();
    return v && *v == plain;
  }
  bool operator==(const std::string& plain) const { return *this == std::string_view(plain); }
  bool operator==(const char* plain) const { return plain && *this == std::string_view(plain); }
  bool Equals(const SString_old& o) const;
  int32_t GetHashCode() const;
  std::string ToString() const;
};

}  // namespace Velmo::Core
