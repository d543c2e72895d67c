/*
 * Checks two families of value types that keep their contents in a changed form. The SVariant
 * tests first fix the text that Encode makes and Decode reads, then go through the derived types,
 * which hold that text in EncodeValue and turn it back in Value(). A helper pair searches an
 * object's memory for the plain value, so the hiding is tested as well as the round trip. The
 * OldValueTypes tests cover the _old types, where a read must leave the stored bytes alone and
 * equality by value can differ from equality by fields.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <stdexcept>

#include "core/protected_values.h"
#include "engine/random.h"
#include "scoped_locale.h"

using namespace Velmo::Core;

namespace {

// Plain byte search at each offset. An empty pattern is refused first because memcmp over zero
// bytes reports a match, which would make every object seem to hold it.
bool Contains(const void* memory, size_t size, const void* pattern, size_t patternSize) {
  if (patternSize == 0 || size < patternSize) return false;
  const auto* m = static_cast<const unsigned char*>(memory);
  for (size_t i = 0; i + patternSize <= size; ++i)
    if (std::memcmp(m + i, pattern, patternSize) == 0) return true;
  return false;
}

// Whether the pattern lies in the object's own bytes or in the buffer of its protected text.
template <class T>
bool HoldsPlainly(const T& object, const void* pattern, size_t patternSize) {
  if (Contains(&object, sizeof(object), pattern, patternSize)) return true;
  // The buffer is searched up to its capacity, so remains of a longer text past the current end
  // count too.
  if (object.EncodeValue)
    return Contains(object.EncodeValue->data(), object.EncodeValue->capacity(), pattern, patternSize);
  return false;
}

}  // namespace

TEST(SVariant, EncodeHasTheVersionedFormAndDecodesBack) {
  // The form is fixed: configuration assets are made with it.
  EXPECT_EQ(SVariant::Encode(std::string("A"), 0), "v2_000QQ==");
  // The two bytes move by different amounts: 0x41 becomes 0x42 and 0x42 becomes 0x44, and the
  // Base64 of 42 44 is QkQ=.
  EXPECT_EQ(SVariant::Encode(std::string("AB"), 1), "v2_001QkQ=");
  EXPECT_EQ(SVariant::Encode(std::string("\xFF"), 1), "v2_001AA==");  // wraps within the byte
  EXPECT_EQ(SVariant::Encode(std::nullopt, 5), std::nullopt);
  EXPECT_EQ(SVariant::Decode(std::nullopt), std::nullopt);
  for (const std::string& text :
       {std::string(), std::string("0"), std::string("-2147483648"), std::string("سلام دنیا"), std::string(600, 'x')}) {
    // -1 is accepted too, but its three digits are not known beforehand, so that case checks just
    // the prefix and the round trip.
    for (int r : {0, 1, 250, 251, 999, -1}) {
      const auto encoded = SVariant::Encode(text, r);
      ASSERT_TRUE(encoded);
      EXPECT_TRUE(encoded->starts_with("v2_"));
      if (r >= 0) {
        // Pads to three digits: 1 gives 001, 250 stays 250. The fixed width puts the start of the
        // Base64 at offset 6.
        EXPECT_EQ(encoded->substr(3, 3), (r < 10 ? "00" : r < 100 ? "0" : "") + std::to_string(r));
      }
      EXPECT_EQ(SVariant::Decode(encoded), text) << r;
    }
  }
  EXPECT_THROW(SVariant::Encode(std::string("a"), 1000), std::out_of_range);
  EXPECT_THROW(SVariant::Encode(std::string("a"), -2), std::out_of_range);
}

TEST(SVariant, DecodeReadsTheOlderFormAndRefusesMalformedTexts) {
  // Without the v2_ prefix the text is read as Base64 alone, with no number and no shift.
  EXPECT_EQ(SVariant::Decode(std::string("aGVsbG8=")), "hello");
  EXPECT_EQ(SVariant::Decode(std::string("2LPZhNin2YU=")), "سلام");
  // Blanks inside the Base64 are skipped.
  EXPECT_EQ(SVariant::Decode(std::string("v2_001Qk\nQ=")), "AB");
  EXPECT_EQ(SVariant::Decode(std::string(" aGVs bG8=")), "hello");
  // Covers a missing, short or non-digit number, a lone Base64 character, characters outside the
  // alphabet, and padding that is excessive or followed by more data. Each must raise the same
  // exception type.
  for (const char* bad : {"v2_", "v2_12", "v2_1x2QQ==", "v2_000Q", "not base64!", "QQ=A", "====", "QQ==QUJD", "v2_000Q===",
                          "v2_000QQ=\x80"})
    EXPECT_THROW(SVariant::Decode(std::string(bad)), std::invalid_argument) << bad;
  // Bytes that are no UTF-8 come out as replacement characters, never as invalid text.
  EXPECT_EQ(SVariant::Decode(std::string("/w==")), "\xEF\xBF\xBD");
}

TEST(SVariant, EveryWriteDrawsANewNumber) {
  SInt value(42);
  std::set<std::string> forms;
  for (int i = 0; i < 50; ++i) {
    value.SetValue(42);
    forms.insert(*value.EncodeValue);
    EXPECT_EQ(value.Value(), 42);
  }
  // Draws may repeat, so two different forms among the fifty are enough; asking for fifty could
  // fail by chance.
  EXPECT_GT(forms.size(), 1u);
}

TEST(SVariant, DerivedTypesReadBackTheirValues) {
  EXPECT_EQ(SInt(-123).Value(), -123);
  EXPECT_EQ(SInt(INT32_MIN).Value(), INT32_MIN);
  EXPECT_EQ(SFloat(0.1f).Value(), 0.1f);
  EXPECT_EQ(SVariant::Decode(SFloat(0.1f).EncodeValue), "0.1");
  EXPECT_EQ(SDouble(1e20).Value(), 1e20);
  EXPECT_EQ(SVariant::Decode(SDouble(-1.5).EncodeValue), "-1.5");
  EXPECT_TRUE(SBool(true).Value());
  EXPECT_EQ(SVariant::Decode(SBool(false).EncodeValue), "False");
  EXPECT_EQ(SString("متن").Value(), "متن");
  EXPECT_EQ(SString(std::string()).Value(), "");

  SString none(std::nullopt);
  EXPECT_FALSE(none.EncodeValue);
  EXPECT_EQ(none.Value(), std::nullopt);
  none.SetValue(std::string("x"));
  none.SetValue(std::nullopt);
  EXPECT_EQ(none.Value(), std::nullopt);

  // A value from the configuration asset: the protected text itself.
  SInt fromAsset;
  // Assigns the field directly, past SetValue; Value() must therefore decode the field and not
  // return a remembered plain number.
  fromAsset.EncodeValue = SVariant::Encode(std::string("77"));
  EXPECT_EQ(fromAsset.Value(), 77);
}

TEST(SVariant, ReadingNoValueOrAValueOfAnotherTypeIsAParseError) {
  // SInt and SBool have no way to return an absent value, unlike SString, so an unset EncodeValue
  // has to throw.
  EXPECT_THROW(SInt().Value(), std::invalid_argument);
  EXPECT_THROW(SBool().Value(), std::invalid_argument);
  SInt text;
  text.EncodeValue = SVariant::Encode(std::string("abc"));
  EXPECT_THROW(text.Value(), std::invalid_argument);
  SInt tooBig;
  // One above INT32_MAX: overflow is reported as invalid_argument, neither wrapped nor raised as
  // out_of_range.
  tooBig.EncodeValue = SVariant::Encode(std::string("2147483648"));
  EXPECT_THROW(tooBig.Value(), std::invalid_argument);
  SBool maybe;
  maybe.EncodeValue = SVariant::Encode(std::string("maybe"));
  EXPECT_THROW(maybe.Value(), std::invalid_argument);
  SDouble broken;
  broken.EncodeValue = std::string("v2_9");
  EXPECT_THROW(broken.Value(), std::invalid_argument);
}

TEST(SVariant, ToStringUsesTheDeviceCulture) {
  ScopedCulture culture("de-DE");
  EXPECT_EQ(SFloat(1.5f).ToString(), "1,5");
  EXPECT_EQ(SDouble(-0.25).ToString(), "-0,25");
  EXPECT_EQ(SInt(1234567).ToString(), "1234567");
  EXPECT_EQ(SBool(true).ToString(), "True");
  EXPECT_EQ(SString("a b").ToString(), "a b");
  // The protected text itself stays in the fixed culture.
  EXPECT_EQ(SVariant::Decode(SFloat(1.5f).EncodeValue), "1.5");
}

TEST(SVariant, ThePlainValueIsNotInTheObjectsMemory) {
  for (int round = 0; round < 200; ++round) {
    const int32_t n = 123456789 + round;
    const SInt i(n);
    const std::string nText = std::to_string(n);
    EXPECT_FALSE(HoldsPlainly(i, &n, sizeof n));
    EXPECT_FALSE(HoldsPlainly(i, nText.data(), nText.size()));

    const double d = 12345.678 + round;
    const SDouble sd(d);
    const std::string dText = std::to_string(static_cast<int>(d));
    EXPECT_FALSE(HoldsPlainly(sd, &d, sizeof d));
    EXPECT_FALSE(HoldsPlainly(sd, dText.data(), dText.size()));

    const float f = 0.3f + static_cast<float>(round);
    const SFloat sf(f);
    EXPECT_FALSE(HoldsPlainly(sf, &f, sizeof f));

    const std::string secret = "secret-value-0123456789-" + std::to_string(round);  // heap-held when protected
    const SString s(secret);
    // Above the 15 characters that common std::string implementations keep inline, the text is on
    // the heap, so the searches below go through the buffer branch of HoldsPlainly.
    ASSERT_GT(s.EncodeValue->capacity(), 15u);
    EXPECT_FALSE(HoldsPlainly(s, secret.data(), secret.size()));
    EXPECT_FALSE(HoldsPlainly(s, "secret", 6));
    EXPECT_EQ(s.Value(), secret);
  }
}

TEST(OldValueTypes, IntsCompareByValueAndEqualsByFields) {
  // A fixed seed makes someDiffer below come out the same in every run.
  engine::Random::InitState(7);
  std::vector<SInt_old> fives;
  for (int i = 0; i < 20; ++i) fives.emplace_back(5);
  bool someDiffer = false;
  for (const auto& f : fives) {
    EXPECT_TRUE(f == fives[0]);
    EXPECT_EQ(static_cast<int32_t>(f), 5);
    // Equal values may be stored with different fields, so Equals can be false where == is true;
    // one such pair is enough.
    someDiffer = someDiffer || !f.Equals(fives[0]);
  }
  EXPECT_TRUE(someDiffer);
  const SInt_old copy = fives[3];
  EXPECT_TRUE(copy.Equals(fives[3]));
  EXPECT_EQ(copy.GetHashCode(), fives[3].GetHashCode());
  EXPECT_FALSE(SInt_old(5) == SInt_old(6));

  for (int32_t v : {INT32_MIN, -1, 0, INT32_MAX}) EXPECT_EQ(SInt_old(v).GetValue(), v);
  for (int64_t v : {INT64_MIN, int64_t{-1}, int64_t{0}, INT64_MAX}) EXPECT_EQ(SLong_old(v).GetValue(), v);
  EXPECT_TRUE(SLong_old(9'000'000'000) == SLong_old(9'000'000'000));
  EXPECT_EQ(SLong_old(-12).ToString(), "-12");
  EXPECT_EQ(SInt_old().GetValue(), 0);
}

TEST(OldValueTypes, FloatReadsLeaveTheBytesAsTheyWere) {
  const SFloat_old f(2.75f);
  const auto before = f.bytes;
  const uint32_t bits = std::bit_cast<uint32_t>(2.75f);
  EXPECT_NE(std::memcmp(before.data(), &bits, 4), 0);
  EXPECT_EQ(f.GetValue(), 2.75f);
  // A second read catches a GetValue that decodes in place and does not restore the bytes.
  EXPECT_EQ(f.GetValue(), 2.75f);
  EXPECT_EQ(f.bytes, before);
  EXPECT_EQ(SFloat_old().GetValue(), 0.0f);
  EXPECT_TRUE(SFloat_old(1.0f) == 1.0f);
  EXPECT_TRUE(SFloat_old(-0.5f).Equals(SFloat_old(-0.5f)));
  ScopedCulture culture("de-DE");
  EXPECT_EQ(SFloat_old(2.75f).ToString(), "2,75");
}

TEST(OldValueTypes, StringsKeepShiftedBytesAndNoneStaysNone) {
  SString_old s("پلاک 12");
  const std::string plain = "پلاک 12";
  ASSERT_TRUE(s.bytes);
  EXPECT_NE(std::string(s.bytes->begin(), s.bytes->end()), plain);
  const auto before = *s.bytes;
  EXPECT_EQ(s.Get(), plain);
  EXPECT_EQ(*s.bytes, before);
  EXPECT_TRUE(s == plain);
  s.Set(std::string("other"));
  EXPECT_EQ(s.GetValue(), "other");
  EXPECT_EQ(s.ToString(), "other");

  const SString_old none(std::nullopt);
  EXPECT_FALSE(none.bytes);
  EXPECT_EQ(none.GetValue(), std::nullopt);
  EXPECT_EQ(static_cast<std::optional<std::string>>(none), std::nullopt);
  EXPECT_TRUE(none == SString_old(static_cast<const char*>(nullptr)));
  const SString_old empty(std::string(""));
  ASSERT_TRUE(empty.bytes);
  EXPECT_EQ(empty.GetValue(), "");
  // An empty text owns an empty byte container and none has no container, so they must stay
  // unequal.
  EXPECT_FALSE(empty == none);
  EXPECT_TRUE(SString_old("a").Equals(SString_old("a")));
  EXPECT_EQ(SString_old("a").GetHashCode(), SString_old("a").GetHashCode());
}
