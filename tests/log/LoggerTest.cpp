// The log is set up once per process: every test here shares one explicit set-up in a folder
// with a non-ASCII name and looks only at what it appended itself.
#include <gtest/gtest.h>

#include <regex>

#include "base/Encoding.h"
#include "log/LogPlatform.h"
#include "log/Logger.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::ReadFileBytes;

// The logger can be set up only once per process, so the set-up happens once for the whole suite.
// The log lives under "Wörk/Log" inside a non-ASCII temp folder, which InitLogger must create.
class LoggerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testsupport::TempFolder(L"log-\u00e9\u4e2d");
    logFolder_ = folder_->path() + L"W\u00f6rk" + L"/Log";
    InitLogger(L"nexvale_down.log", logFolder_.c_str());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  static std::wstring LogPath() { return logFolder_ + L"/nexvale_down.log"; }

  // Records the file's length before the test, so Appended returns only the bytes this test wrote.
  void SetUp() override { start_ = ReadFileBytes(LogPath()).size(); }
  std::string Appended() const { return ReadFileBytes(LogPath()).substr(start_); }

  static inline testsupport::TempFolder* folder_ = nullptr;
  static inline std::wstring logFolder_;
  size_t start_ = 0;
};

// Matches the timestamp and its trailing blank without fixing the time.
const std::string kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} )";
const std::string kBreak = logplatform::kLineBreak;

TEST_F(LoggerTest, RecordsAreStampBlankMessageBreakBlank) {
  LOG_INFO("A");
  LOG_INFOW(L"B%d", 7);
  const std::regex layout(kStamp + "A" + kBreak + " " + kStamp + "B7" + kBreak + " ");
  EXPECT_TRUE(std::regex_match(Appended(), layout)) << Appended();
}

// The folder named by the second InitLogger must not be created, and records keep going to the
// first log.
TEST_F(LoggerTest, LaterSetUpsChangeNothing) {
  const std::wstring other = folder_->path() + L"other";
  InitLogger(L"other.log", other.c_str());
  LOG_INFO("still here");
  EXPECT_NE(Appended().find("still here"), std::string::npos);
  EXPECT_FALSE(testsupport::PathExists(other));
}

// An empty message, whether given directly or produced by formatting "%s" with "", is dropped, as
// are levels 4 and -1. The regex then allows nothing but the error and debug records.
TEST_F(LoggerTest, DropsEmptyMessagesAndUnknownLevels) {
  WriteLogLine(kLog_Info, "");
  WriteLogLine(4, "level four");
  WriteLogLine(-1, "level minus one");
  LogPrint("f", "file", 1, kLog_Info, "%s", "");
  LOG_PRINT(kLog_Error, "error level");
  LOG_PRINT(kLog_Debug, "debug level");
  const std::string text = Appended();
  EXPECT_EQ(text.find("level four"), std::string::npos);
  EXPECT_EQ(text.find("level minus one"), std::string::npos);
  EXPECT_NE(text.find("error level"), std::string::npos);
  EXPECT_NE(text.find("debug level"), std::string::npos);
  // Only the two real records: two line breaks.
  EXPECT_EQ(
      std::regex_match(text, std::regex(kStamp + "error level" + kBreak + " " + kStamp + "debug level" + kBreak + " ")),
      true)
      << text;
}

// Narrow messages go out byte for byte, with no code page conversion.
TEST_F(LoggerTest, NarrowBytesAreWrittenAsTheyAre) {
  LOG_INFO("CMainFrameWnd::OnClickInstall\xA3\xBAstart %s", "\xC3\xEB");
  EXPECT_NE(Appended().find("CMainFrameWnd::OnClickInstall\xA3\xBAstart \xC3\xEB"), std::string::npos);
}

// Wide messages are converted to the OEM code page. %lld carries a value above 32 bits intact.
TEST_F(LoggerTest, WideMessagesUseTheOemCodePage) {
  LOG_INFOW(L"path:%s size:%lld", L"C:\\Caf\u00e9", 5000000000LL);
  EXPECT_NE(Appended().find("path:C:\\Caf" + encoding::WideToOem(L"\u00e9") + " size:5000000000"), std::string::npos);
}

// The line number is taken just before the macro, so the marker must name this file and the
// macro's line. 0xDC00 is a low surrogate with nothing before it, so conversion fails, and none of
// the message text may appear.
TEST_F(LoggerTest, UnconvertibleMessageWritesTheFatalMarkerWithItsCaller) {
  const std::wstring lone(1, static_cast<wchar_t>(0xDC00));
  const int line = __LINE__ + 1;
  LOG_INFOW(L"value:%s", lone.c_str());
  const std::string expected = "[LoggerTest.cpp:" + std::to_string(line) + "][";
  const std::string text = Appended();
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("] ") + kLogFatalMarker), std::string::npos) << text;
  EXPECT_EQ(text.find("value:"), std::string::npos);
}

// 100000 characters pass through uncut, both narrow and, via %S, as a narrow argument in a wide
// format.
TEST_F(LoggerTest, LongMessagesAreNotCut) {
  const std::string longText(100000, 'q');
  LOG_INFO("%s|end", longText.c_str());
  LOG_INFOW(L"%S|wend", longText.c_str());
  const std::string text = Appended();
  EXPECT_NE(text.find(longText + "|end"), std::string::npos);
  EXPECT_NE(text.find(longText + "|wend"), std::string::npos);
}

}  // namespace
