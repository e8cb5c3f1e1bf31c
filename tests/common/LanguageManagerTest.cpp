/*
 * Checks LanguageManager against a temporary configuration folder. Init takes the base folder and
 * a UI language number. It maps the number through language.ini to a language folder, reads that
 * folder's texts and addresses, and reads productInfo.ini for names and settings. Getters then
 * return texts with product placeholders filled in, paths, addresses and defaults. Each test may
 * rewrite productInfo.ini and call Init again, which rereads everything.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Encoding.h"
#include "base/PathText.h"
#include "common/LanguageManager.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::WriteFileBytes;

// A configuration folder with English and Arabic texts; German is listed but has no folder.
class LanguageManagerTest : public ::testing::Test {
 protected:
  // Runs after folder_ has made the temporary folder. It writes the language list, a full product
  // file, UrlInfo.ini for each language with a folder, and a text.ini only for Arabic, so English
  // relies on built-in texts.
  void SetUp() override {
    base_ = folder_.path();
    WriteFileBytes(base_ + L"language.ini", "[Language]\r\n1033=English\r\n1025=Arabic\r\n1031=German\r\n");
    WriteProduct(
        L"STR_PRODUCT_NAME=Vandrel Data Recovery\r\nSTR_BRAND_NAME=Vandrel\r\nSTR_LISENCE_COLOR=#4858EC\r\n"
        L"STR_DIR1_NAME=Vandrel\r\nSTR_DIR2_NAME=Vandrel\r\nSTR_EXE_NAME=Vandrel.exe\r\nSTR_PID=16\r\n");
    for (const wchar_t* language : {L"English", L"Arabic"}) {
      const std::wstring folder = base_ + language + pathtext::kSeparator;
      std::filesystem::create_directories(encoding::ToPath(folder));
      WriteFileBytes(folder + L"UrlInfo.ini",
                     testsupport::Utf16IniBytes(
                         L"[URL]\r\nSTR_DOWN_URL=https://dl/x86.exe\r\nSTR_DOWN_URL_X64=https://dl/x64.exe\r\n"
                         L"STR_LICENCE_URL=https://api/producturl?key=license_agreement&pid=16&lang=" +
                         std::wstring(language) + L"\r\nSTR_INSTALL_URL=https://api/installed.html\r\n"));
    }
    WriteFileBytes(base_ + L"Arabic" + pathtext::kSeparator + L"text.ini",
                   testsupport::Utf16IniBytes(L"[LANSTR]\r\nSTR_INSTALL = \u062a\u062b\u0628\u064a\u062a\r\n"));
  }

  // Replaces the whole product file each time, so keys left out of lines are absent on the next
  // Init.
  void WriteProduct(const std::wstring& lines) {
    WriteFileBytes(base_ + L"productInfo.ini", testsupport::Utf16IniBytes(L"[PRODUCT]\r\n" + lines));
  }

  testsupport::TempFolder folder_{L"language"};
  std::wstring base_;
  // Shared by the tests that use the fixture; UiLanguageSelectsTheFolder builds a fresh manager
  // for each case instead.
  LanguageManager manager_;
};

TEST_F(LanguageManagerTest, UiLanguageSelectsTheFolder) {
  const struct {
    const wchar_t* ui;
    const wchar_t* language;
    bool rightToLeft;
    const wchar_t* install;
  } cases[] = {
      {L"1025", L"Arabic", true, L"\u062a\u062b\u0628\u064a\u062a"},
      {L"1033", L"English", false, L"Install"},
      {L"2057", L"English", false, L"Install"},  // regional variant, not listed
  };
  for (const auto& c : cases) {
    LanguageManager manager;
    // 1025 maps to Arabic, which is read right to left and has its own install text. 2057 is not
    // listed, so it falls back to English.
    manager.Init(base_, c.ui);
    EXPECT_EQ(manager.GetLanguage(), c.language) << c.ui;
    EXPECT_EQ(manager.IsRightToLeft(), c.rightToLeft) << c.ui;
    EXPECT_EQ(manager.GetLangText(L"STR_INSTALL"), c.install) << c.ui;
    // Keys the folder lacks keep their built-in texts.
    EXPECT_EQ(manager.GetLangText(L"STR_BROWSE"), L"Browse") << c.ui;
    EXPECT_EQ(manager.GetInstallerUrl(false), L"https://dl/x86.exe") << c.ui;
  }
}

TEST_F(LanguageManagerTest, ListedLanguageWithoutFolderHasTextsButNoAddresses) {
  manager_.Init(base_, L"1031");
  EXPECT_EQ(manager_.GetLanguage(), L"German");
  EXPECT_EQ(manager_.GetLangText(L"STR_INSTALL"), L"Install");
  // A listed language with no folder still gets built-in texts where they exist. Keys with no
  // built-in text, and every address, come back empty.
  EXPECT_EQ(manager_.GetLangText(L"STR_MSG_BtnYesText"), L"");
  EXPECT_EQ(manager_.GetInstallerUrl(true), L"");
  EXPECT_EQ(manager_.GetLicenceUrl(), L"");
}

TEST_F(LanguageManagerTest, PlaceholdersAndSettings) {
  manager_.Init(base_, L"1033");
  // The title is the product name followed by " Setup". The licence text takes the colour and
  // brand from the product file.
  EXPECT_EQ(manager_.GetLangText(L"STR_MESSAGEBOX_TITLE"), L"Vandrel Data Recovery Setup");
  EXPECT_EQ(manager_.GetLangText(L"STR_LISENCE"), L"I've read and agreed to {c #4858EC}Vandrel License Agreement{/c}");
  // The built-in Start text holds a non-breaking space, not a plain one.
  EXPECT_EQ(manager_.GetLangText(L"STR_START"), L"Start\u00a0Now");
  EXPECT_EQ(manager_.GetLangText(L"NO_SUCH_KEY"), L"");
  const std::wstring S(1, pathtext::kSeparator);
  // The product folder is DIR1, a separator, DIR2 and a separator; the executable path appends
  // STR_EXE_NAME to that.
  EXPECT_EQ(manager_.GetProductFolder(), L"Vandrel" + S + L"Vandrel" + S);
  EXPECT_EQ(manager_.GetProductExecutable(), L"Vandrel" + S + L"Vandrel" + S + L"Vandrel.exe");
  EXPECT_EQ(manager_.GetInstallerUrl(true), L"https://dl/x64.exe");
  // The product file sets none of these three, so they are defaults: run as administrator, a
  // download ratio of 90 and a read time-out of 1500.
  EXPECT_TRUE(manager_.IsRunAsAdmin());
  EXPECT_EQ(manager_.GetDownloadRatio(), 90);
  EXPECT_EQ(manager_.GetReadFileTimeout(), 1500);

  // The domain code is appended to the licence address as "&custom=" plus the code.
  manager_.SetDomainCode(L"com_english");
  EXPECT_EQ(manager_.GetLicenceUrl(),
            L"https://api/producturl?key=license_agreement&pid=16&lang=English&custom=com_english");
  EXPECT_EQ(manager_.GetInstalledPageUrl(), L"https://api/installed.html");
}

TEST_F(LanguageManagerTest, BannerFeedUrlNamesProductAndLanguageFolderUnencoded) {
  manager_.Init(base_, L"1033");
  EXPECT_EQ(manager_.GetBannerFeedUrl(L"api.nexvale.example"),
            L"https://api.nexvale.example/downloader/carousel?pid=16&lang=English");
  manager_.Init(base_, L"1025");
  EXPECT_EQ(manager_.GetBannerFeedUrl(L"localhost"), L"https://localhost/downloader/carousel?pid=16&lang=Arabic");
  // A PID holding a space and an ampersand is passed into the address exactly as written, with no
  // percent-encoding.
  WriteProduct(L"STR_PID=1 6&x\r\n");
  manager_.Init(base_, L"1033");
  EXPECT_EQ(manager_.GetBannerFeedUrl(L"h"), L"https://h/downloader/carousel?pid=1 6&x&lang=English");
}

TEST_F(LanguageManagerTest, PlaceholderPassesRunInOrderAndDefaultsApply) {
  // The product name carries the word BRAND: the third pass replaces it. No brand: "Nexvale".
  WriteProduct(L"STR_PRODUCT_NAME=BRAND Tool\r\nSTR_DIR2_NAME=App\r\nSTR_RUN_AS_ADMIN=0\r\n");
  manager_.Init(base_, L"1033");
  // The product name's BRAND word is replaced by the built-in default brand, because the file sets
  // no STR_BRAND_NAME.
  EXPECT_EQ(manager_.GetLangText(L"STR_MESSAGEBOX_TITLE"), L"Nexvale Tool Setup");
  EXPECT_EQ(manager_.GetBrandName(), L"Nexvale");
  // With only DIR2 set, the folder is just that name and one separator.
  EXPECT_EQ(manager_.GetProductFolder(), L"App" + std::wstring(1, pathtext::kSeparator));
  EXPECT_FALSE(manager_.IsRunAsAdmin());

  // Only "0" turns administrator mode off; "false" leaves it on.
  WriteProduct(L"STR_RUN_AS_ADMIN=false\r\n");
  manager_.Init(base_, L"1033");
  // With no product name, the title keeps only " Setup", and with no folder names the product
  // folder is empty.
  EXPECT_EQ(manager_.GetLangText(L"STR_MESSAGEBOX_TITLE"), L" Setup");
  EXPECT_EQ(manager_.GetProductFolder(), L"");
  EXPECT_TRUE(manager_.IsRunAsAdmin());
}

}  // namespace
