/*
 * Tests the wide printf format checker, which turns a format into the list of argument kinds it
 * expects, or reports failure. It also tests how C++ argument types are matched to those kinds by
 * size, and the layout of one formatted log record.
 */
#include <gtest/gtest.h>

#include <regex>

#include "log/FormatCheck.h"
#include "log/LogRecord.h"

namespace {

using logdetail::ArgKind;

// A format of N characters holds fewer than N conversions, so N slots are enough. A negative count
// becomes the single kind kInvalid, which lets the tests compare whole vectors.
template <size_t N>
std::vector<ArgKind> Kinds(const wchar_t (&format)[N]) {
  ArgKind kinds[N] = {};
  const int count = logdetail::ParseWideFormat(format, kinds);
  if (count < 0) return {ArgKind::kInvalid};
  return std::vector<ArgKind>(kinds, kinds + count);
}

TEST(WideFormatCheck, ReadsConversionsInOrder) {
  // In a wide format, %s is a wide string and %S a narrow one; %hs and %ls fix the width whatever
  // the letter's case.
  EXPECT_EQ(Kinds(L"%s %S %hs %ls"), (std::vector<ArgKind>{ArgKind::kWideString, ArgKind::kNarrowString,
                                                           ArgKind::kNarrowString, ArgKind::kWideString}));
  // Each star takes an Int32 of its own before its conversion, so %*x yields two Int32 kinds and
  // %.*s yields Int32 then WideString. %% consumes no argument, %lu is kLong, and %I64u and %lld
  // are both Int64.
  EXPECT_EQ(Kinds(L"%-5d|%05.2f|%*x|%.*s|%I64u|%lld|%lu|%p|%%|%c"),
            (std::vector<ArgKind>{ArgKind::kInt32, ArgKind::kDouble, ArgKind::kInt32, ArgKind::kInt32, ArgKind::kInt32,
                                  ArgKind::kWideString, ArgKind::kInt64, ArgKind::kInt64, ArgKind::kLong,
                                  ArgKind::kPointer, ArgKind::kInt32}));
  EXPECT_EQ(Kinds(L"no conversions"), std::vector<ArgKind>{});
}

// The size modifier z, %n, L with a float, and a lone trailing % each make the whole format
// invalid.
TEST(WideFormatCheck, RejectsWhatTheRuntimesDisagreeOn) {
  for (const auto& kinds : {Kinds(L"%zu"), Kinds(L"%n"), Kinds(L"%Lf"), Kinds(L"trailing %")}) {
    EXPECT_EQ(kinds, std::vector<ArgKind>{ArgKind::kInvalid});
  }
}

// unsigned short fits Int32, long long does not, and bool is refused. A const char* is accepted
// for %p but never for a wide string.
TEST(WideFormatCheck, MatchesArgumentTypesBySize) {
  using logdetail::Accepts;
  using logdetail::KindOf;
  EXPECT_TRUE(Accepts(ArgKind::kInt32, KindOf<unsigned short>()));
  EXPECT_TRUE(Accepts(ArgKind::kInt64, KindOf<unsigned long long>()));
  EXPECT_FALSE(Accepts(ArgKind::kInt32, KindOf<long long>()));
  EXPECT_TRUE(Accepts(ArgKind::kLong, KindOf<long>()));
  EXPECT_TRUE(Accepts(ArgKind::kWideString, KindOf<const wchar_t*>()));
  EXPECT_FALSE(Accepts(ArgKind::kWideString, KindOf<const char*>()));
  EXPECT_TRUE(Accepts(ArgKind::kPointer, KindOf<const char*>()));
  EXPECT_FALSE(Accepts(ArgKind::kInt32, KindOf<bool>()));
}

// The fields are year to millisecond. 8 ms is padded to ",008", and the record ends with the
// platform line break followed by a blank.
TEST(LogRecord, LayoutIsStampBlankMessageBreakBlank) {
  const std::string record = FormatLogRecord({2026, 3, 4, 5, 6, 7, 8}, "hello");
  EXPECT_EQ(record, std::string("2026-03-04 05:06:07,008 hello") + logplatform::kLineBreak + " ");
}

}  // namespace
