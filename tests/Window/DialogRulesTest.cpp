// The disk-space dialog's text rules.

#include <gtest/gtest.h>

#include <string>

#include "Window/flow/DialogRules.h"

namespace {

// Lines of up to 24 UTF-16 units stay whole; longer ones keep 24 units plus "..." and carry the
// whole line as tooltip. With 22 'a', the emoji and "b" (25 units), the first 24 hold the pair
// whole, so it stays; with 23 'a' the cut falls inside it, so only the 'a's remain.
TEST(DiskDialogLine, ShortenedToTwentyFourCharactersWithTheWholeLineAsTooltip) {
  // Fifteen characters: with "C: Drive " the line is exactly 24 long.
  const std::wstring cjk =
      L"\u78c1\u76d8\u7a7a\u95f4\u4e0d\u8db3\uff0c\u8bf7\u66f4\u6362\u78c1\u76d8\u4e0b\u8f7d\u3002";
  // An emoji is two UTF-16 units; cut between them, the line would end in half a character.
  const std::wstring pair = L"\xD83D\xDE00";
  // Input line, expected shown text, and whether a tooltip is expected.
  const struct {
    std::wstring line;
    std::wstring text;
    bool tooltip;
  } cases[] = {
      {std::wstring(23, L'a'), std::wstring(23, L'a'), false},
      {std::wstring(24, L'a'), std::wstring(24, L'a'), false},
      {std::wstring(25, L'a'), std::wstring(24, L'a') + L"...", true},
      {L"C: Drive " + cjk, L"C: Drive " + cjk, false},  // 24 characters, however wide
      {L"C: Drive " + cjk + L"!", L"C: Drive " + cjk + L"...", true},
      {std::wstring(23, L'a') + pair + L"b", std::wstring(23, L'a') + L"...", true},
      {std::wstring(22, L'a') + pair + L"b", std::wstring(22, L'a') + pair + L"...", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    const ShortenedLine shortened = ShortenMessageLine(c.line);
    EXPECT_EQ(shortened.text, c.text);
    EXPECT_EQ(shortened.tooltip.has_value(), c.tooltip);
    if (shortened.tooltip) {
      EXPECT_EQ(*shortened.tooltip, c.line);
    }
  }
}

TEST(DiskDialogLine, DriveAndTitle) {
  const std::wstring title = L"Insufficient disk space, please replace the disk download";
  EXPECT_EQ(DriveOfPath(L"C:\\Program Files\\"), L"C:");
  EXPECT_EQ(DriveOfPath(L"d:"), L"d:");
  // A UNC path has no drive letter, so its drive is empty.
  EXPECT_EQ(DriveOfPath(L"\\\\server\\share\\"), L"");
  const std::wstring line = DiskMessageLine(DriveOfPath(L"C:\\Program Files\\"), title);
  EXPECT_EQ(line, L"C: Drive " + title);
  // "C: Drive " is 9 units, so 15 of the title fit: "Insufficient di".
  EXPECT_EQ(ShortenMessageLine(line).text, L"C: Drive Insufficient di...");
}

TEST(DiskDialogProposal, FirstOtherDriveOrTheLastOneWithoutSeparator) {
  // Bit n marks the n-th letter from A: C is bit 2, Z bit 25.
  constexpr std::uint32_t C = 1u << 2, D = 1u << 3, Z = 1u << 25;
  const struct {
    const wchar_t* current;
    std::uint32_t drives;
    const wchar_t* proposal;
  } cases[] = {
      {L"C:", C | D, L"D:\\"}, {L"D:", C | D, L"C:\\"}, {L"c:", C | D, L"D:\\"},
      {L"C:", C, L"C:"},       {L"", C | D, L"C:\\"},   {L"C:", C | Z, L"Z:\\"},
      {L"Z:", C | Z, L"C:\\"}, {L"C:", 0, L""},         {L"Q:", C, L"C:\\"},
  };
  for (const auto& c : cases) {
    // The proposal is the first other drive in the mask with a backslash, matching ignores case, a
    // lone current drive comes back unchanged and an empty mask gives an empty proposal.
    EXPECT_EQ(ProposeOtherDrive(c.current, c.drives), c.proposal)
        << testing::PrintToString(std::wstring(c.current)) << " drives " << std::hex << c.drives;
  }
}

}  // namespace
