#include <gtest/gtest.h>

#include "base/PathText.h"
#include "installer/SystemRules.h"

namespace {

TEST(SystemRules, WorkFolderStemCutsAtTheLastDot) {
  const std::wstring S(1, pathtext::kSeparator);
  EXPECT_EQ(ComposeWorkFolder(L"C:\\Program Files\\", L"T" + S, L"C:\\Users\\me\\Downloads\\setup.x.exe"),
            L"C:\\Program Files\\nexvale_down" + S + L"setup.x" + S);
  EXPECT_EQ(ComposeWorkFolder(L"P" + S, L"", L"D:/dl/installer"), L"P" + S + L"nexvale_down" + S + L"installer" + S);
}

// Without a Program Files folder the work folder is the user's temporary one, never a folder at
// the root of the drive (where any user can make folders), and nothing without either.
TEST(SystemRules, WorkFolderWithoutProgramFilesIsTheUsersTemporaryFolderOrNone) {
  const std::wstring S(1, pathtext::kSeparator);
  EXPECT_EQ(ComposeWorkFolder(L"", L"T" + S, L"setup.exe"), L"T" + S + L"nexvale_down" + S + L"setup" + S);
  EXPECT_EQ(ComposeWorkFolder(L"", L"T", L"setup.exe"), L"T" + S + L"nexvale_down" + S + L"setup" + S);
  EXPECT_EQ(ComposeWorkFolder(L"", L"", L"setup.exe"), L"");
}

TEST(SystemRules, FreeSpaceInWholeMegabytes) {
  EXPECT_EQ(WholeMegabytes(1572864000ull), 1500);
  EXPECT_EQ(WholeMegabytes((1ull << 20) - 1), 0);
  EXPECT_EQ(WholeMegabytes(5ull << 40), 5 << 20);
  // Beyond what 32 bits hold the value saturates instead of turning negative.
  EXPECT_EQ(WholeMegabytes(~0ull), INT32_MAX);
}

TEST(SystemRules, DigestAsLowerCaseHex) {
  const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(HexDigest(bytes, sizeof bytes), "000fa0ff");
}

}  // namespace
