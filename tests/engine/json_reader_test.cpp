/*
 * Checks that JSON text is measured for nesting depth and size before a parser sees it, and that
 * each refusal carries its own error. Small limits show the exact borders, and a million levels
 * show that depth is refused without building the tree.
 */
#include "engine/json_reader.h"

#include <gtest/gtest.h>

#include <string>

using engine::JsonError;

namespace {

// Nested(3) gives "[[[]]]". With an object opener the innermost value is missing, so that text is
// malformed as well as deep.
std::string Nested(size_t levels, const std::string& open = "[", const std::string& close = "]") {
  std::string text;
  text.reserve(levels * (open.size() + close.size()));
  for (size_t i = 0; i < levels; ++i) text += open;
  for (size_t i = 0; i < levels; ++i) text += close;
  return text;
}

// In the fifth case the first string holds an escaped quote and the second an escaped backslash,
// so the last brackets stand outside strings and reach depth 3.
TEST(JsonReader, DepthCountsContainersOutsideStringsOnly) {
  struct Case {
    const char* text;
    size_t depth;
  } cases[] = {
      {"1", 0},
      {"{}", 1},
      {R"({"a":[{"b":[]}]})", 4},
      {R"(["[[[[", "{{{"])", 1},
      {R"(["\"[[[", "\\", [[]]])", 3},
      {R"({"a":"\\\"{{{"})", 1},
      {"]]]][[", 2},  // stray closers do not go below zero
  };
  for (const auto& c : cases) EXPECT_EQ(engine::JsonDepth(c.text, 100), c.depth) << c.text;
  // Stops counting once past the bound.
  EXPECT_EQ(engine::JsonDepth(Nested(1000), 10), 11u);
}

TEST(JsonReader, RefusesTextsOverALimitBeforeParsing) {
  engine::JsonLimits small;
  small.maxDepth = 3;
  small.maxBytes = 64;
  struct Case {
    std::string text;
    // Depth 3 equals the limit and passes, depth 4 does not. The padded array has 72 bytes against
    // 64.
    JsonError error;
  } cases[] = {
      {R"({"a":{"b":[1]}})", JsonError::None},
      {R"({"a":{"b":[[1]]}})", JsonError::TooDeep},
      {"[" + std::string(70, ' ') + "]", JsonError::TooLarge},
      {R"({"a":)", JsonError::Malformed},
      {"", JsonError::Malformed},
  };
  for (const auto& c : cases) {
    // Starts as an error, so the good text proves that success is written too.
    JsonError error = JsonError::Malformed;
    const auto value = engine::ReadJson(c.text, &error, small);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(value.is_discarded(), c.error != JsonError::None) << c.text;
  }
}

TEST(JsonReader, AMillionLevelsAreRefusedWithoutBuildingATree) {
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
    const std::string deep = Nested(1'000'000, open, close);
    JsonError error = JsonError::None;
    EXPECT_TRUE(engine::ReadJson(deep, &error).is_discarded());
    EXPECT_EQ(error, JsonError::TooDeep);
    EXPECT_TRUE(engine::ReadOrderedJson(deep).is_discarded());
    EXPECT_THROW(engine::ParseJsonOrThrow(deep), engine::JsonRefused);
  }
  // The limit itself is accepted, one more is not.
  EXPECT_FALSE(engine::ReadJson(Nested(engine::JsonLimits::kMaxDepth)).is_discarded());
  EXPECT_TRUE(engine::ReadJson(Nested(engine::JsonLimits::kMaxDepth + 1)).is_discarded());
}

TEST(JsonReader, TheThrowingFormKeepsParseErrorsForMalformedText) {
  EXPECT_THROW(engine::ParseJsonOrThrow("{\"a\":"), nlohmann::json::parse_error);
  EXPECT_EQ(engine::ParseJsonOrThrow(R"({"a":[1,2]})")["a"][1], 2);
  try {
    // Blank text would be malformed if parsed; TooLarge shows that size is tested first.
    engine::ParseJsonOrThrow(std::string(engine::JsonLimits::kMaxBytes + 1, ' '));
    FAIL() << "an oversized text was read";
  } catch (const engine::JsonRefused& e) {
    EXPECT_EQ(e.error(), JsonError::TooLarge);
  }
}

}  // namespace
