// The configuration archives the build embeds, read back the way the program reads them:
// extracted, then through the same capped section reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/Encoding.h"
#include "base/PathText.h"
#include "base/ResourceArchive.h"
#include "common/ConfigExtraction.h"
#include "common/IniFile.h"
#include "resources/ResourceIds.h"
#include "tests/support/TestFiles.h"

namespace {

// The fourteen language folders each deployment's archive must hold; language.ini must list each
// of them once.
const wchar_t* const kLanguages[] = {L"Arabic",     L"Chinese", L"ChineseTW", L"Dutch",    L"English",
                                     L"French",     L"German",  L"Italian",   L"Japanese", L"Korean",
                                     L"Portuguese", L"Spanish", L"Swedish",   L"Thai"};
// Keys every text.ini needs in its LANSTR section, spelled as the program looks them up.
const wchar_t* const kTextKeys[] = {L"STR_INSTALL",
                                    L"STR_BROWSE",
                                    L"STR_LISENCE",
                                    L"STR_CUSTOMIZE_INSTALL",
                                    L"STR_INSTALL_PATH",
                                    L"STR_SELECT_FOLDER",
                                    L"STR_STORAGE",
                                    L"STR_PATH_INVALID",
                                    L"STR_INSTALLING",
                                    L"STR_WAITING_NETWORK",
                                    L"STR_HIDE",
                                    L"STR_MESSAGEBOX_TITLE",
                                    L"STR_NETWORK_ERROR",
                                    L"STR_OPERATE_TIP",
                                    L"STR_SOFT_RUN",
                                    L"STR_CLOSE_TIP1",
                                    L"STR_CLOSE_TIP2",
                                    L"STR_START",
                                    L"STR_MB",
                                    L"STR_MSB_Title",
                                    L"STR_BTN_STOP_Text",
                                    L"STR_MSG_Context",
                                    L"STR_MSG_BtnYesText",
                                    L"STR_MSG_BtnNoText",
                                    L"STR_INSTALLER_START_FAILED",
                                    L"STR_BTN_CLOSE",
                                    L"STR_BTN_MINIMIZE"};
// Keys read from the URL section of each UrlInfo.ini. A missing key counts as an empty address and
// so fails the host check.
const wchar_t* const kAddressKeys[] = {L"STR_DOWN_URL", L"STR_DOWN_URL_X64", L"STR_DOWN_URLEX", L"STR_LICENCE_URL",
                                       L"STR_INSTALL_URL"};

// The archive of one deployment as the build embeds it.
std::string EmbeddedArchive(const std::wstring& deployment) {
#ifdef _WIN32
  // Read from the setup executable itself.
  const std::wstring exe =
      testsupport::BuildBinFolder() + (deployment == L"local" ? L"VandrelSetup-local.exe" : L"VandrelSetup.exe");
  // Loaded as a data file, the executable is mapped only for its resources and none of its code
  // runs. Each failure below yields an empty string, which the test rejects.
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return std::string();
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(IDR_CONFIG_ARCHIVE), RT_RCDATA);
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  std::string bytes = data ? std::string(data, SizeofResource(module, resource)) : std::string();
  FreeLibrary(module);
  return bytes;
#else
  // Elsewhere the archive is read from the build's embedded data folder, one config.zip per
  // deployment.
  return testsupport::ReadFileBytes(encoding::Utf8ToWide(NEXVALE_EMBEDDED_DATA_DIR) + L"/" + deployment +
                                    L"/config.zip");
#endif
}

using Size = std::pair<uint32_t, uint32_t>;

// Width and height of a PNG from its header; 0 x 0 for anything else.
Size PngSize(const std::string& png) {
  // A PNG starts with its eight-byte signature followed by the IHDR chunk. Its width and height
  // are big-endian 32-bit numbers at offsets 16 and 20, so 24 bytes are needed to read both.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto number = [&png](size_t at) {
    uint32_t value = 0;
    // Shifts in one byte at a time, most significant first.
    for (size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(png[i]);
    return value;
  };
  return {number(16), number(20)};
}

// Where an archive entry ("Thai/install_tips.png") lands under the extraction folder.
std::wstring ExtractedPath(const std::wstring& base, std::wstring name) {
  // Archive names use slashes, which are replaced with the platform separator.
  for (wchar_t& c : name) c = c == L'/' ? pathtext::kSeparator : c;
  return base + name;
}

// Every "{c ...}" has its "{/c}", and braces pair up.
bool MarkupBalanced(const std::wstring& text) {
  // open counts braces not yet closed, and colour counts colour tags not yet ended. A brace inside
  // a brace, a stray closing brace, or a {/c} with no open tag fails at once.
  int open = 0;
  int colour = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'{') {
      if (++open > 1) return false;
      if (text.compare(i, 3, L"{c ") == 0) ++colour;
      if (text.compare(i, 4, L"{/c}") == 0 && --colour < 0) return false;
    } else if (text[i] == L'}') {
      if (--open < 0) return false;
    }
  }
  return open == 0 && colour == 0;
}

// Runs once per deployment named in the instantiation below.
class EmbeddedConfigTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(EmbeddedConfigTest, EveryLanguageHasEveryKeyInTheRightEncoding) {
  const std::wstring deployment = GetParam();
  const std::string archive = EmbeddedArchive(deployment);
  ASSERT_FALSE(archive.empty());
  testsupport::TempFolder folder(L"embedded");
  const std::wstring base = folder.path();
  // The archive is extracted into a fresh folder, and no entry may be skipped.
  const ExtractionResult result = ExtractArchive(archive.data(), static_cast<uint32_t>(archive.size()), base);
  ASSERT_TRUE(result.opened);
  EXPECT_EQ(result.skipped, 0);
  const std::wstring S(1, pathtext::kSeparator);

  const std::string languageIni = testsupport::ReadFileBytes(base + L"language.ini");
  // The search covers only three bytes: 0x80, 0xFF and NUL.
  EXPECT_EQ(languageIni.find_first_of(std::string("\x80\xFF\0", 3)), std::string::npos) << "language.ini is ASCII";
  const ini::SectionTable languages = ini::ReadSection(base + L"language.ini", L"Language");
  // language.ini maps language ids to folder names, fourteen in all; for example, 1033 maps to
  // English.
  EXPECT_EQ(languages.size(), 14u);
  EXPECT_EQ(languages.at(L"1025"), L"Arabic");
  EXPECT_EQ(languages.at(L"1033"), L"English");

  const std::string product = testsupport::ReadFileBytes(base + L"productInfo.ini");
  // productInfo.ini must begin with the byte-order mark FF FE of UTF-16LE.
  EXPECT_EQ(product.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ini::ReadSection(base + L"productInfo.ini", L"PRODUCT").at(L"STR_PRODUCT_NAME"), L"Vandrel Data Recovery");

  std::set<std::wstring> listed;
  for (const auto& [id, language] : languages) listed.insert(language);
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(language)));
    EXPECT_EQ(listed.count(language), 1u);
    const std::wstring dir = base + language + S;
    for (const wchar_t* file : {L"text.ini", L"UrlInfo.ini"}) {
      const std::string bytes = testsupport::ReadFileBytes(dir + file);
      EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "UTF-16LE with byte-order mark";
      // In UTF-16LE, CR LF is the four bytes 0D 00 0A 00.
      EXPECT_NE(bytes.find(std::string("\r\0\n\0", 4)), std::string::npos) << "CR LF line ends";
    }
    const std::wstring sectionText =
        ini::SectionText(ini::DecodeIniBytes(testsupport::ReadFileBytes(dir + L"text.ini")), L"LANSTR");
    // The raw LANSTR text must stay below the section reader's capacity minus two, so that the
    // capped reader sees every key.
    EXPECT_LT(sectionText.size(), ini::kSectionCapacity - 2) << "the texts fit the section reader";
    const ini::SectionTable texts = ini::ParseSectionText(sectionText);
    for (const wchar_t* key : kTextKeys) {
      const auto found = texts.find(key);
      ASSERT_NE(found, texts.end()) << testing::PrintToString(std::wstring(key));
      EXPECT_FALSE(found->second.empty());
      EXPECT_TRUE(MarkupBalanced(found->second)) << testing::PrintToString(found->second);
    }
    // The texts keep the placeholders PRODUCT, COLOR and BRAND for later replacement.
    EXPECT_NE(texts.at(L"STR_MESSAGEBOX_TITLE").find(L"PRODUCT"), std::wstring::npos);
    EXPECT_NE(texts.at(L"STR_LISENCE").find(L"{c COLOR}"), std::wstring::npos);
    EXPECT_NE(texts.at(L"STR_LISENCE").find(L"BRAND"), std::wstring::npos);

    const ini::SectionTable addresses = ini::ReadSection(dir + L"UrlInfo.ini", L"URL");
    for (const wchar_t* key : kAddressKeys) {
      const std::wstring address = addresses.count(key) ? addresses.at(key) : L"";
      const std::wstring host = deployment == L"local" ? L"https://localhost/" : L"https://";
      EXPECT_EQ(address.rfind(host, 0), 0u) << testing::PrintToString(address);
      EXPECT_EQ(address.find(L".example") != std::wstring::npos, deployment != L"local")
          << testing::PrintToString(address);
    }

    const std::string png = testsupport::ReadFileBytes(dir + L"install_tips.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Bytes 16 to 23 are the IHDR width 0x208 = 520 and height 0x24 = 36.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x08\0\0\0\x24", 8)) << "520 x 36";
  }

  // Every picture has its 2x twin "<stem>@2x.png" beside it for displays scaled to 150 % and
  // more, exactly twice its width and height, and no 2x picture is without its 1x picture.
  std::set<std::wstring> pictures;
  // PNG names are gathered from the archive's own entry list, with slashes, and located on disk
  // through ExtractedPath.
  SkinUI::ArchiveHandle handle =
      SkinUI::OpenArchive(archive.data(), static_cast<uint32_t>(archive.size()), SkinUI::kArchiveSourceMemory);
  ASSERT_NE(handle, nullptr);
  SkinUI::ArchiveEntry count;
  ASSERT_EQ(SkinUI::DescribeEntry(handle, -1, &count), SkinUI::kArchiveOk);
  for (int i = 0; i < count.index; ++i) {
    SkinUI::ArchiveEntry entry;
    ASSERT_EQ(SkinUI::DescribeEntry(handle, i, &entry), SkinUI::kArchiveOk);
    const std::wstring name = entry.name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L".png") == 0) pictures.insert(name);
  }
  SkinUI::CloseArchive(handle);
  // Each language contributes exactly one picture and its 2x twin.
  EXPECT_EQ(pictures.size(), 2 * std::size(kLanguages));
  const std::wstring k2x = L"@2x.png";
  for (const std::wstring& name : pictures) {
    SCOPED_TRACE(testing::PrintToString(name));
    const bool twice = name.size() > k2x.size() && name.compare(name.size() - k2x.size(), k2x.size(), k2x) == 0;
    const std::wstring single = twice ? name.substr(0, name.size() - k2x.size()) + L".png" : name;
    const std::wstring twin = single.substr(0, single.size() - 4) + k2x;
    EXPECT_EQ(pictures.count(single), 1u) << "a 2x picture without its 1x picture";
    if (twice) continue;
    if (pictures.count(twin) == 0) {
      ADD_FAILURE() << "no 2x picture";
      continue;
    }
    const Size size = PngSize(testsupport::ReadFileBytes(ExtractedPath(base, single)));
    // A zero product means PngSize found no PNG signature or too few bytes.
    ASSERT_GT(size.first * size.second, 0u) << "not a PNG";
    EXPECT_EQ(PngSize(testsupport::ReadFileBytes(ExtractedPath(base, twin))), Size(2 * size.first, 2 * size.second));
  }
}

// The name generator turns the wide parameter into the narrow suffix each instance is named with,
// local or product.
INSTANTIATE_TEST_SUITE_P(Deployments, EmbeddedConfigTest, ::testing::Values(L"product", L"local"),
                         [](const auto& info) {
                           return std::string(info.param == std::wstring(L"local") ? "local" : "product");
                         });

}  // namespace
