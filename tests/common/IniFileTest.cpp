/*
 * Checks the INI reader on in-memory text and on files. SectionText cuts one section out of the
 * text. ParseSectionText turns it into a key-to-value table, and ValueText looks up one key with a
 * fallback. ReadSection and ReadValue do the same work on files in either a single-byte or a
 * UTF-16 encoding.
 */
#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "common/IniFile.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(IniFile, ReadsSectionsTheWayTheProfileFunctionsDo) {
  // The text covers a comment, a section before and after the target, padded key and value, a line
  // with no '=', a repeated key split by a blank line, and an empty value.
  const std::wstring text =
      L"; comment\r\n[Other]\r\nKEY=other\r\n"
      L"[url]\r\n"
      L"  STR_DOWN_URL =  https://h/x?a=1&b=2  \r\n"
      L"NOEQUALS\r\n"
      L"DUP=first\r\n"
      L"\r\n"
      L"DUP=second\r\n"
      L"EMPTY=\r\n"
      L"[Next]\r\nKEY=next\r\n";
  // The section name is matched without regard to case ("URL" finds "[url]"), keys and values are
  // trimmed, and a line with no '=' becomes a key with an empty value.
  const ini::SectionTable table = ini::ParseSectionText(ini::SectionText(text, L"URL"));
  const ini::SectionTable expected = {
      {L"STR_DOWN_URL", L"https://h/x?a=1&b=2"}, {L"NOEQUALS", L""}, {L"DUP", L"second"}, {L"EMPTY", L""}};
  EXPECT_EQ(table, expected);
  // A section that is not present yields an empty table rather than an error.
  EXPECT_TRUE(ini::ParseSectionText(ini::SectionText(text, L"Missing")).empty());
}

TEST(IniFile, SectionReadsStopAtTheirCapacity) {
  std::wstring text = L"[S]\r\n";
  for (int i = 0; i < 1000; ++i) text += L"K" + std::to_wstring(i) + L"=value\r\n";
  const std::wstring section = ini::SectionText(text, L"S");
  // The section text is cut at two characters under its capacity, so early keys survive and the
  // last key, K999, is lost.
  EXPECT_EQ(section.size(), ini::kSectionCapacity - 2);
  const ini::SectionTable table = ini::ParseSectionText(section);
  EXPECT_EQ(table.count(L"K0"), 1u);
  EXPECT_EQ(table.count(L"K999"), 0u);
}

TEST(IniFile, ValuesByKeyAreCappedAndFallBack) {
  const std::wstring text =
      L"[Language]\r\n1033 = English\r\n1025=Arabic\r\n1025=Later\r\nLONG=" + std::wstring(400, L'x') + L"\r\n";
  // A single-key lookup matches the section name without regard to case and trims the key; for the
  // repeated key 1025 it returns the first value, unlike the section table.
  EXPECT_EQ(ini::ValueText(text, L"language", L"1033", L""), L"English");
  EXPECT_EQ(ini::ValueText(text, L"Language", L"1025", L""), L"Arabic");
  EXPECT_EQ(ini::ValueText(text, L"Language", L"2057", L"fallback"), L"fallback");
  // A 400-character value is cut to one character under the value capacity.
  EXPECT_EQ(ini::ValueText(text, L"Language", L"LONG", L"").size(), ini::kValueCapacity - 1);
}

TEST(IniFile, FilesInBothEncodings) {
  testsupport::TempFolder folder(L"ini");
  testsupport::WriteFileBytes(folder.path() + L"a.ini", "[Language]\r\n1031=German\r\n");
  testsupport::WriteFileBytes(folder.path() + L"w.ini",
                              testsupport::Utf16IniBytes(L"[LANSTR]\r\nSTR_INSTALL = Installer \u00e9\u4e2d\r\n"));
  // The single-byte file and the UTF-16 file with non-ASCII text are both read. A missing file
  // gives an empty section or the caller's default.
  EXPECT_EQ(ini::ReadValue(folder.path() + L"a.ini", L"Language", L"1031", L""), L"German");
  EXPECT_EQ(ini::ReadSection(folder.path() + L"w.ini", L"LANSTR").at(L"STR_INSTALL"), L"Installer \u00e9\u4e2d");
  EXPECT_TRUE(ini::ReadSection(folder.path() + L"missing.ini", L"LANSTR").empty());
  EXPECT_EQ(ini::ReadValue(folder.path() + L"missing.ini", L"Language", L"1031", L"d"), L"d");
}

}  // namespace
