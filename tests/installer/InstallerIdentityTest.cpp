// The installer check's judgement of which program a signed file is: its file version against
// the deployment's lowest, its names against the deployment's (letter case aside), and both
// deployments' identities.
#include <gtest/gtest.h>

#include "installer/InstallerIdentity.h"
#include "installer/SignerKeyPin.h"

// Both deployments' settings in one test, each in a namespace of its own; the headers they
// include come before them.
namespace product_deployment {
#include "resources/deployment/product/DeploymentSettings.h"
}
namespace local_deployment {
#include "resources/deployment/local/DeploymentSettings.h"
}

namespace {

FileVersion V(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) { return {{a, b, c, d}}; }

TEST(InstallerIdentity, VersionTextIsFourNumbersOfSixteenBits) {
  const struct {
    const char* text;
    std::optional<FileVersion> version;
  } cases[] = {
      {"5.0.0.0", V(5, 0, 0, 0)},
      {"65535.65535.65535.65535", V(65535, 65535, 65535, 65535)},
      {"0.0.0.0", V(0, 0, 0, 0)},
      {"05.010.0.7", V(5, 10, 0, 7)},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1.2.3.65536", std::nullopt},
      {"1.2.3.000001", std::nullopt},
      {"1..2.3", std::nullopt},
      {"1.2.3.", std::nullopt},
      {".1.2.3", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"1.2.-3.4", std::nullopt},
      {"1,2,3,4", std::nullopt},
      {"v1.2.3.4", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseFileVersion(c.text), c.version) << c.text;
  EXPECT_EQ(FileVersionText(V(5, 2, 0, 7)), "5.2.0.7");
}

TEST(InstallerIdentity, VersionsCompareFromTheFirstNumberAsTheResourceHoldsThem) {
  EXPECT_EQ(FileVersionOf(0x00050002, 0x00000007), V(5, 2, 0, 7));
  EXPECT_EQ(FileVersionOf(0xFFFF0001, 0x0002FFFE), V(65535, 1, 2, 65534));
  // Each number counts whole: 4.10 is above 4.9, and a later number never outweighs an
  // earlier one.
  EXPECT_LT(V(4, 9, 0, 0), V(4, 10, 0, 0));
  EXPECT_LT(V(4, 65535, 65535, 65535), V(5, 0, 0, 0));
  EXPECT_LT(V(5, 0, 0, 0), V(5, 0, 0, 1));
  EXPECT_EQ(V(5, 0, 0, 0), V(5, 0, 0, 0));
}

TEST(InstallerIdentity, NamesMatchWithTheLetterCaseOfAsciiAside) {
  const struct {
    const wchar_t* found;
    bool same;
  } cases[] = {
      {L"vandrel-for-win.exe", true},
      {L"VANDREL-FOR-WIN.EXE", true},
      {L"Vandrel-for-Win.exe", true},
      {L"vandrel-for-win.ex", false},
      {L"vandrel-for-win.exe ", false},
      {L"vandrel-for-win.exe.", false},
      {L"vandrel_for_win.exe", false},
      // Dotless i and the Kelvin sign, letters other scripts fold onto ASCII: not the name.
      {L"vandrel-for-w\u0131n.exe", false},
      {L"vandrel-for-win.ex\u212A", false},
      {L"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameName(c.found, L"vandrel-for-win.exe"), c.same) << testing::PrintToString(std::wstring(c.found));
  }
  // Only A-Z and a-z fold: '@' (0x40) and '`' (0x60) stay apart, as '[' and '{'.
  EXPECT_FALSE(SameName(L"@", L"`"));
  EXPECT_FALSE(SameName(L"[", L"{"));
}

TEST(InstallerIdentity, OnlyTheNamedProductFromTheLowestVersionOnIsIntended) {
  using Names = FoundIdentity::Names;
  using J = IdentityVerdict;
  constexpr InstallerIdentity kExpected =
      MakeInstallerIdentity(L"vandrel-for-win.exe", L"Vandrel Data Recovery", "5.0.0.0");
  const Names product{L"Vandrel-for-Win.exe", L"vandrel data recovery"};
  const struct {
    const char* name;
    FoundIdentity found;
    J verdict;
  } cases[] = {
      {"the product, newer", {{product}, V(5, 2, 0, 7)}, J::kIntended},
      {"the product at the lowest version", {{product}, V(5, 0, 0, 0)}, J::kIntended},
      {"the product, one revision older", {{product}, V(4, 65535, 65535, 65535)}, J::kOlderVersion},
      {"another program", {{{L"vandrel-photo-rescue.exe", L"Vandrel Photo Rescue"}}, V(5, 2, 0, 7)}, J::kOtherProgram},
      {"another program, older",
       {{{L"vandrel-photo-rescue.exe", L"Vandrel Photo Rescue"}}, V(1, 0, 0, 0)},
       J::kOtherProgram},
      {"the product's file name, another product",
       {{{L"vandrel-for-win.exe", L"Vandrel Photo Rescue"}}, V(5, 2, 0, 7)},
       J::kOtherProgram},
      {"the product's name, another file",
       {{{L"photo-rescue.exe", L"Vandrel Data Recovery"}}, V(5, 2, 0, 7)},
       J::kOtherProgram},
      {"names missing", {{{L"", L""}}, V(5, 2, 0, 7)}, J::kOtherProgram},
      {"no language block", {{}, V(5, 2, 0, 7)}, J::kOtherProgram},
      {"no version", {{product}, std::nullopt}, J::kOtherProgram},
      {"a second block names another program",
       {{product, {L"tool.exe", L"Vandrel Tool"}}, V(5, 2, 0, 7)},
       J::kOtherProgram},
      {"two blocks name the product", {{product, product}, V(5, 2, 0, 7)}, J::kIntended},
  };
  for (const auto& c : cases) EXPECT_EQ(JudgeInstallerIdentity(kExpected, c.found), c.verdict) << c.name;
}

TEST(InstallerIdentity, DeploymentsNameTheProductBelowTheStandInsVersion) {
  for (const InstallerIdentity& identity :
       {product_deployment::kInstallerIdentity, local_deployment::kInstallerIdentity}) {
    EXPECT_TRUE(SameName(identity.productName, L"Vandrel Data Recovery"));
  }
  // The test world's stand-in installer is 5.2.0.7 and its older build 4.9.3.0: the local
  // minimum lies between them.
  EXPECT_LE(local_deployment::kInstallerIdentity.minimumVersion, V(5, 2, 0, 7));
  EXPECT_GT(local_deployment::kInstallerIdentity.minimumVersion, V(4, 9, 3, 0));
}

}  // namespace
