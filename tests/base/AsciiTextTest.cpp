/*
 * Table-checks the ASCII helpers. ParseDecimal accepts only plain digit strings whose value stays
 * within a given limit. EqualsIgnoringCase and Lowered fold only the letters A to Z, in narrow and
 * wide text. TrimBlanks removes spaces and tabs from both ends and nothing else.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/AsciiText.h"

namespace {

using asciitext::EqualsIgnoringCase;
using asciitext::ParseDecimal;
using asciitext::TrimBlanks;

TEST(AsciiText, DecimalsAreDigitsOnlyUpToTheLimit) {
  // The full uint64 range, so "18446744073709551616", one above it, must be rejected rather than
  // wrap around.
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const struct {
    const char* text;
    std::uint64_t limit;
    // std::nullopt marks rejection: empty text, a sign, blanks, non-digits, a hex prefix, or a
    // value above the limit.
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0", max, 0},
      {"8388608", max, 8388608},
      {"0000000000000000000000000000012", max, 12},  // leading zeros never overflow
      {"18446744073709551615", max, max},
      {"18446744073709551616", max, std::nullopt},
      {"99999999999999999999", max, std::nullopt},
      {"9223372036854775807", INT64_MAX, INT64_MAX},
      {"9223372036854775808", INT64_MAX, std::nullopt},
      {"404", 999, 404},
      {"999", 999, 999},
      {"1000", 999, std::nullopt},
      // A digit above a limit below 9 must not wrap the bound check.
      {"5", 3, std::nullopt},
      {"3", 3, 3},
      {"1", 0, std::nullopt},
      {"0", 0, 0},
      {"", max, std::nullopt},
      {"-1", max, std::nullopt},
      {"+1", max, std::nullopt},
      {" 12", max, std::nullopt},
      {"12 ", max, std::nullopt},
      {"1a", max, std::nullopt},
      {"0x10", max, std::nullopt},
  };
  for (const auto& c : cases) {
    // The message names the text and the limit, since several rows share the same text.
    EXPECT_EQ(ParseDecimal(c.text, c.limit), c.value) << '"' << c.text << "\" up to " << c.limit;
  }
}

TEST(AsciiText, CaseFoldsOnlyAsciiLettersInNarrowAndWideText) {
  EXPECT_TRUE(EqualsIgnoringCase("Content-Length", "content-LENGTH"));
  EXPECT_FALSE(EqualsIgnoringCase("Content-Length", "Content-Lengt"));
  // '[' and '{' differ by 32 like a case pair, but neither is a letter, so they must not compare
  // equal.
  EXPECT_FALSE(EqualsIgnoringCase("[", "{"));  // '[' is 'Z' + 1, not a letter
  EXPECT_FALSE(EqualsIgnoringCase("@", "`"));  // 'A' - 1 and 'a' - 1
  EXPECT_TRUE(EqualsIgnoringCase(L"Settings", L"SETTINGS"));
  EXPECT_FALSE(EqualsIgnoringCase(L"\u00C4", L"\u00E4"));  // no folding beyond ASCII
  // Only ASCII letters are lowered; the byte 0xC4 is left as it was.
  EXPECT_EQ(asciitext::Lowered("KeeP-Alive \xC4"), "keep-alive \xC4");
}

TEST(AsciiText, TrimsSpacesAndTabsOnly) {
  EXPECT_EQ(TrimBlanks(" \t value \t "), "value");
  EXPECT_EQ(TrimBlanks("a b"), "a b");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  // Carriage return and line feed are not blanks, so this text comes back unchanged.
  EXPECT_EQ(TrimBlanks("\r\nx\n"), "\r\nx\n");
  EXPECT_EQ(TrimBlanks(L"\t key = value "), L"key = value");
}

}  // namespace
