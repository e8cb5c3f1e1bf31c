// The setup as a user meets it: the local build's real window, driven with real input only
// (xdotool clicks at the rectangles the skin preview prints, keys over the window), against the
// test world's maker site (nginx serves the signed stand-in installer, the collector stand-in
// records the analytics events, the browser stand-in records what the shell opened). The tests
// read the window's size, its message boxes and the setup's log; they never send it anything.
// Pictures of the states are saved under build/<preset>/flow/.

#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "common/win32/ClientIdRegistry.h"
#include "download/http/piece_bitmap.h"
#include "download/http/state_file.h"
#include "installer/SystemInfo.h"
#include "skin_ui/draw/ImageDecoder.h"
#include "tests/skin_ui/ImageFixtures.h"
#include "tests/skin_ui/win32/RealInput.h"
#include "tests/support/ScreenCells.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/win32/BrowserRecord.h"
#include "tests/support/win32/Certificates.h"
#include "tests/support/win32/Processes.h"
#include "tests/support/win32/UserProxySettings.h"
#include "tests/Window/win32/MappedDrive.h"
#include "tests/Window/win32/PreviewRects.h"
#include "tests/e2e/win32/SetupFolders.h"
#include "tests/e2e/win32/StartFromUnix.h"
#include "tool/win32/HttpRequests.h"

namespace {

using mappeddrive::MappedDrive;
using previewrects::PreviewRects;
using testsupport::ChildProcess;

// The setup's title (of its window and its message boxes) in the languages the tests run in.
std::wstring TitleIn(const std::wstring& language) {
  return language == L"Arabic" ? L"إعداد Vandrel Data Recovery" : L"Vandrel Data Recovery Setup";
}
constexpr DWORD kStartMs = 30000;
constexpr int kFlowMs = 60000;

using e2e::ProductFolder;
using e2e::WorkFolder;
std::wstring SiteInstaller() {
  return encoding::AnsiToWide(testsupport::WorldPath("NEXVALE_TEST_WWW")) + L"\\data-recovery\\vandrel-for-win.exe";
}

// Text of a message box's message, and its buttons by id.
std::wstring MessageText(HWND box) {
  wchar_t text[512] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 512);
  return text;
}

// Whether a message box was asked for with the right-to-left flags (MB_RIGHT, MB_RTLREADING):
// Wine answers them by mirroring the box's whole layout.
bool ReadsFromTheRight(HWND box) { return (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0; }

// The maker site's installer is away for the test's time (the download answers 404), or
// replaced by another file of the site's installer folder ("refused\\unsigned.exe").
class InstallerAway {
 public:
  explicit InstallerAway(const std::wstring& replacement = L"")
      : moved_(MoveFileW(SiteInstaller().c_str(), (SiteInstaller() + L".away").c_str()) != FALSE) {
    if (moved_ && !replacement.empty()) {
      const std::wstring folder = SiteInstaller().substr(0, SiteInstaller().find_last_of(L'\\') + 1);
      replaced_ = CopyFileW((folder + replacement).c_str(), SiteInstaller().c_str(), FALSE);
    }
  }
  ~InstallerAway() {
    if (replaced_) DeleteFileW(SiteInstaller().c_str());
    if (moved_) MoveFileW((SiteInstaller() + L".away").c_str(), SiteInstaller().c_str());
  }
  bool moved() const { return moved_; }
  bool replaced() const { return replaced_; }
  // Serves a file of `bytes` that takes no room (only its announced size matters).
  bool ReplaceWithSparse(LONGLONG bytes) {
    HANDLE file = CreateFileW(SiteInstaller().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    size.QuadPart = bytes;
    replaced_ = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return replaced_;
  }

 private:
  const bool moved_;
  bool replaced_ = false;
};

std::wstring Www() { return encoding::AnsiToWide(testsupport::WorldPath("NEXVALE_TEST_WWW")); }

// While it lives, the alternative address answers with the redirect its switch file names
// (tests/harness/nginx.conf.in lists them): "producturl-redirect" to the maker site's slow copy
// of the installer (about 4 MiB, sent at 64 KiB/s per connection), "producturl-redirect-resets"
// to the fault server's copy that breaks answers off, "producturl-redirect-stall" to an answer
// that never sends its body, and others.
class Redirect {
 public:
  explicit Redirect(const std::string& which) : which_(which) { testsupport::ServeFile(which, "on"); }
  ~Redirect() { DeleteFileW((Www() + L"\\" + encoding::Utf8ToWide(which_)).c_str()); }

 private:
  const std::string which_;
};

// A download that lasts.
class SlowDownload : Redirect {
 public:
  SlowDownload() : Redirect("producturl-redirect") {}
  static constexpr char kAddress[] = "https://localhost/slow-site/data-recovery/vandrel-for-win.exe";
};

// One that lasts four times as long (16 KiB/s per connection), so the bar moves in small steps.
class SlowerDownload : Redirect {
 public:
  SlowerDownload() : Redirect("producturl-redirect-slower") {}
  static constexpr char kAddress[] = "https://localhost/slower-site/data-recovery/vandrel-for-win.exe";
};

// nginx's log of the requests it served from here on (address:port, method, URI, status, body
// bytes).
testsupport::Appended PortsLog() {
  return testsupport::Appended(encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_NGINX_PORTS_LOG")));
}

// Whether one line of that log holds every one of `parts`.
::testing::AssertionResult Served(const testsupport::Appended& log, const std::vector<std::string>& parts) {
  for (const std::string& line : log.Lines()) {
    if (std::all_of(parts.begin(), parts.end(),
                    [&](const std::string& part) { return line.find(part) != std::string::npos; }))
      return ::testing::AssertionSuccess();
  }
  std::string wanted;
  for (const std::string& part : parts) wanted += "[" + part + "]";
  return ::testing::AssertionFailure() << "no request with " << wanted << " in:\n" << log.Text();
}

class SetupFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(testsupport::WorldIsUp(why)) << why;
    e2e::StartFromNothing();
    for (const wchar_t* file : {L"setup_command_line.txt", L"setup_current_folder.txt"})
      DeleteFileW((GetProgramFilesFolder() + file).c_str());
    browser_ = std::make_unique<testsupport::BrowserRecord>();
    collector_ = std::make_unique<testsupport::Appended>(
        encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_COLLECTOR_RECORD")));
    FollowLog();
  }

  // A failed case leaves a picture of the whole screen and the setup's log of the case beside
  // the state pictures; the setup is then ended by its process id (ChildProcess's release).
  void TearDown() override {
    if (!HasFailure()) return;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + std::string("-") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    const std::wstring folder = testsupport::BuildBinFolder() + L"..\\flow\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring base = folder + L"failed-" + encoding::Utf8ToWide(name);
    realinput::PhotographWindow(GetDesktopWindow(), base + L".png");
    testsupport::WriteFileBytes(base + L".log", log_->Text());
    std::printf("failed: the screen and the setup's log are in flow\\failed-%s.png and .log\n", name.c_str());
  }

  // The setup's log from here on.
  void FollowLog() { log_ = std::make_unique<testsupport::Appended>(WorkFolder() + L"Log\\nexvale_down.log"); }

  // Starts the setup (or a build of it with other skins) and waits for its first page.
  void Start(const wchar_t* executable = L"VandrelSetup-local.exe") {
    StartFrom(testsupport::BuildBinFolder() + executable);
  }
  void StartFrom(const std::wstring& executable, const std::wstring& unixEnvironment = L"") {
    if (language_ == L"Arabic" || !unixEnvironment.empty()) {
      StartFromUnix(executable, language_ == L"Arabic" ? L"LC_ALL=ar_SA.UTF-8 " + unixEnvironment : unixEnvironment);
    } else {
      ASSERT_TRUE(setup_.Start(executable));
      window_ = testsupport::WaitForWindow(TitleIn(language_), kStartMs);
    }
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(setup_.WaitUntilIdle(kStartMs));
    ASSERT_TRUE(realinput::WaitForeground(window_, 10000));
  }

  // A setup whose language or library settings come from its Unix environment (StartFromUnix.h).
  void StartFromUnix(const std::wstring& executable, const std::wstring& environment) {
    window_ = e2e::StartFromUnix(setup_, executable, environment, TitleIn(language_), kStartMs);
  }

  // Starts the setup, clicks Install and waits for the message box the flow shows.
  HWND InstallUntilMessageBox() {
    Start();
    if (HasFatalFailure()) return nullptr;
    Click(L"btn_install");
    return WaitForMessageBox();
  }

  // Clicks the middle of a control of the main window, as the first page lays it out, or with
  // the customise panel open.
  enum class Layout { kFirstPage, kCustomise, kProgressPage };
  void Click(const std::wstring& control, Layout layout = Layout::kFirstPage) {
    auto& rects = layouts_[layout];
    if (rects.empty())
      rects = PreviewRects(
          L"main", language_, layout == Layout::kProgressPage ? 1 : 0,
          layout == Layout::kCustomise ? std::vector<std::wstring>{L"panel"} : std::vector<std::wstring>{});
    const auto found = rects.find(control);
    ASSERT_NE(found, rects.end()) << encoding::WideToUtf8(control);
    POINT at{(found->second.left + found->second.right) / 2, (found->second.top + found->second.bottom) / 2};
    ClientToScreen(window_, &at);
    ASSERT_TRUE(realinput::ClickAt(at.x, at.y)) << encoding::WideToUtf8(control);
  }

  // Clicks a control twice in quick succession.
  void DoubleClick(const std::wstring& control) {
    auto& rects = layouts_[Layout::kFirstPage];
    if (rects.empty()) rects = PreviewRects(L"main", language_, 0);
    const RECT& r = rects.at(control);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window_, &at);
    ASSERT_TRUE(realinput::Xdotool(L"mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) +
                                   L" sleep 0.2 click --repeat 2 --delay 80 1"));
  }

  void Key(const std::wstring& keys) {
    ASSERT_TRUE(realinput::Xdotool(realinput::PointerOver(window_) + L" key " + keys));
  }

  // Waits for a line of the setup's log holding `text` (written since the case began).
  bool WaitForLog(const std::string& text, int ms = kFlowMs) {
    return realinput::PumpUntil([&] { return log_->Text().find(text) != std::string::npos; }, ms);
  }

  // Whether the log has these texts in this order.
  ::testing::AssertionResult LoggedInOrder(const std::vector<std::string>& texts) {
    const std::string log = log_->Text();
    std::size_t at = 0;
    for (const std::string& text : texts) {
      const std::size_t found = log.find(text, at);
      if (found == std::string::npos)
        return ::testing::AssertionFailure() << "\"" << text << "\" missing after offset " << at << " in:\n" << log;
      at = found + text.size();
    }
    return ::testing::AssertionSuccess();
  }

  // The setup's message box, once it shows where it stays (it is found while it is made).
  HWND WaitForMessageBox(int ms = kFlowMs) {
    HWND box = nullptr;
    realinput::PumpUntil(
        [&] { return (box = FindWindowW(L"#32770", TitleIn(language_).c_str())) != nullptr && IsWindowVisible(box); },
        ms);
    if (box) realinput::WaitForeground(box, 5000);
    return box;
  }

  // One of the setup's skinned dialogs ("WinStopInstallBox", "WinMessageBox") once it shows.
  HWND WaitForDialog(const wchar_t* skin, int ms = kFlowMs) {
    HWND dialog = nullptr;
    realinput::PumpUntil([&] { return (dialog = FindWindowW(skin, nullptr)) != nullptr && IsWindowVisible(dialog); },
                         ms);
    if (dialog) realinput::WaitForeground(dialog, 5000);
    return dialog;
  }

  // Clicks a button of a skinned dialog and waits until the dialog is gone.
  void AnswerDialog(const wchar_t* skin, const std::wstring& button) {
    HWND dialog = WaitForDialog(skin, 20000);
    ASSERT_NE(dialog, nullptr) << "no " << encoding::WideToUtf8(skin);
    const auto rects = PreviewRects(skin, language_);
    ASSERT_EQ(rects.count(button), 1u);
    const RECT& r = rects.at(button);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(dialog, &at);
    ASSERT_TRUE(realinput::ClickAt(at.x, at.y));
    ASSERT_TRUE(realinput::PumpUntil([&] { return !IsWindow(dialog); }, 10000)) << "the dialog stays";
  }

  // Picks `folder` for the installation as a user does: the customise panel, the path field and
  // the system's folder chooser.
  void ChooseInstallFolder(const std::wstring& folder) {
    if (ClientSize().cy == 360) {
      Click(L"chk_fold");
      ASSERT_TRUE(realinput::PumpUntil([&] { return ClientSize().cy == 435; }, 5000));
    }
    Click(L"edit_path", Layout::kCustomise);
    DWORD code = 0;
    const std::string out =
        realinput::RunAndRead(previewrects::Quoted(testsupport::BuildBinFolder() + L"harness_tool.exe") +
                                  L" choose-folder " + previewrects::Quoted(folder) + L" 20",
                              code, 30000);
    ASSERT_EQ(code, 0u) << out;
    ASSERT_TRUE(realinput::WaitForeground(window_, 10000));
  }

  // Waits until the slow download has run for a while.
  void WaitForSlowDownload(const char* address = SlowDownload::kAddress) {
    ASSERT_TRUE(WaitForLog(std::string("get redirect Url:") + address)) << log_->Text();
    ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Downloading"));
    realinput::PumpUntil([] { return false; }, 2000);
    ASSERT_EQ(log_->Text().find("HttpDownloadEnd"), std::string::npos) << "the download was not slow";
  }

  // Closes the setup while it downloads, as a user does: Alt+F4, then Yes to the question.
  void QuitWhileDownloading() {
    Key(L"alt+F4");
    HWND quit = WaitForMessageBox(20000);
    ASSERT_NE(quit, nullptr) << "no question";
    EXPECT_EQ(MessageText(quit), language_ == L"Arabic"
                                     ? L"التثبيت قيد التنفيذ. هل تريد بالتأكيد الخروج؟"
                                     : L"Installation is in progress. Are you sure you want to quit?");
    Answer(quit, IDYES);
    EXPECT_EQ(ExitCode(20000), 0u);
  }

  // Clicks a button of the message box and waits until the box is gone.
  void Answer(HWND box, int button) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(GetDlgItem(box, button), &r)) << "no button " << button;
    ASSERT_TRUE(realinput::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(realinput::PumpUntil([&] { return !IsWindow(box); }, 10000)) << "the message box stays";
  }

  // The exit code once the setup has ended.
  DWORD ExitCode(DWORD ms = kFlowMs) {
    DWORD code = 12345;
    EXPECT_TRUE(setup_.Wait(ms, code)) << "the setup is still running";
    return code;
  }

  SIZE ClientSize() const {
    RECT r{};
    GetClientRect(window_, &r);
    return SIZE{r.right, r.bottom};
  }

  void Photograph(const std::wstring& name) { PhotographBox(window_, name); }

  // What the shell last gave the browser; empty before it gave anything.
  // Saves what the display shows of `window` (the setup's, a message box or a dialog).
  void PhotographBox(HWND window, const std::wstring& name) {
    const std::wstring folder = testsupport::BuildBinFolder() + L"..\\flow\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    realinput::PumpUntil([] { return false; }, 300);  // let the last change paint
    EXPECT_TRUE(realinput::PhotographWindow(window, folder + name + L".png"));
  }

  // The analytics requests the collector received since the case began are exactly `events`,
  // in any order, each body byte for byte what the collection service is sent for the
  // identifier the setup keeps in the registry.
  void ExpectEvents(std::vector<std::string> events) const {
    const std::string id = StoredClientId();
    ASSERT_EQ(id.size(), 36u) << "no identifier in the registry";
    std::vector<std::string> bodies;
    for (const std::string& line : collector_->Lines()) {
      rapidjson::Document request;
      ASSERT_FALSE(request.Parse(line.c_str()).HasParseError()) << line;
      bodies.push_back(request["body"].GetString());
    }
    std::vector<std::string> expected;
    for (const std::string& event : events) expected.push_back(ReportBody(id, event));
    std::sort(bodies.begin(), bodies.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bodies, expected);
  }

  static std::string StoredClientId() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClientIdKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
      return "";
    wchar_t id[64] = {};
    DWORD bytes = sizeof(id) - sizeof(wchar_t);
    const bool read =
        RegQueryValueExW(key, kClientIdValue, nullptr, nullptr, reinterpret_cast<BYTE*>(id), &bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read ? encoding::WideToUtf8(id) : "";
  }

  static std::string ReportBody(const std::string& id, const std::string& event) {
    return "{\n"
           "    \"client_id\": \"" +
           id +
           "\",\n"
           "    \"user_properties\": {\n"
           "        \"uid\": {\n"
           "            \"value\": \"" +
           id +
           "\"\n"
           "        }\n"
           "    },\n"
           "    \"events\": [\n"
           "        {\n"
           "            \"name\": \"" +
           event +
           "\",\n"
           "            \"params\": {\n"
           "                \"event_category\": \"Vandrel Data Recovery (Windows version)\",\n"
           "                \"event_label\": \"" +
           id +
           "\"\n"
           "            }\n"
           "        }\n"
           "    ]\n"
           "}";
  }

  std::string BrowserOpened() const { return browser_->Opened(); }

  std::wstring language_ = L"English";  // set before Start
  ChildProcess setup_;
  HWND window_ = nullptr;
  std::map<Layout, std::map<std::wstring, RECT>> layouts_;
  std::unique_ptr<testsupport::BrowserRecord> browser_;
  std::unique_ptr<testsupport::Appended> collector_;
  std::unique_ptr<testsupport::Appended> log_;
};

TEST_F(SetupFlowTest, FirstPageLicenceBoxGatesInstallAndCustomiseGrowsTheWindowBy75) {
  Start();
  EXPECT_EQ(ClientSize().cx, 650);
  EXPECT_EQ(ClientSize().cy, 360);
  Photograph(L"first-page");

  Click(L"chk_fold");
  ASSERT_TRUE(realinput::PumpUntil([&] { return ClientSize().cy == 435; }, 5000)) << ClientSize().cy;
  EXPECT_EQ(ClientSize().cx, 650);
  Photograph(L"first-page-customise");
  // The path field opens the folder chooser at once; Cancel changes nothing.
  Click(L"edit_path", Layout::kCustomise);
  DWORD code = 0;
  const std::string chooser = realinput::RunAndRead(
      previewrects::Quoted(testsupport::BuildBinFolder() + L"harness_tool.exe") + L" choose-folder - 20", code, 30000);
  ASSERT_EQ(code, 0u) << chooser;
  Click(L"chk_fold");
  ASSERT_TRUE(realinput::PumpUntil([&] { return ClientSize().cy == 360; }, 5000)) << ClientSize().cy;

  // Without the licence ticked Install does nothing; ticked again it starts. The licence link
  // opens the licence page with the domain's code; the window handles clicks in order, so once
  // the page is opened the Install click before it has been handled too.
  Click(L"chk_agree");
  Click(L"btn_install");
  Click(L"chk_agree");
  Click(L"btn_lisence");
  ASSERT_TRUE(realinput::PumpUntil([&] { return !BrowserOpened().empty(); }, 20000));
  EXPECT_EQ(BrowserOpened(),
            "https://localhost/producturl?key=license_agreement&pid=16&lang=english&custom=com_english");
  EXPECT_EQ(log_->Text().find("OnClickInstall"), std::string::npos) << "Install ran with the licence unticked";
  Click(L"btn_install");
  EXPECT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Downloading"));
  EXPECT_EQ(ExitCode(), 0u);
}

// The happy path, in English and in Arabic.
class HappyPathTest : public SetupFlowTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(HappyPathTest, InstallDownloadsRunsTheInstallerOpensTheInstalledPageAndStartsTheProduct) {
  language_ = GetParam();
  const testsupport::Appended served = PortsLog();
  Start();
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Downloading")) << log_->Text();
  Photograph(L"progress-page-" + language_);
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing")) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u) << log_->Text();

  EXPECT_TRUE(LoggedInOrder({"OnClickInstall", "sel path:" + encoding::WideToAnsi(GetProgramFilesFolder()),
                             "sel path end", "send ga begin", "send ga end", "change page downloading begin",
                             "UpdateWindowSate:kWindow_Downloading", "change page downloading end"}));
  EXPECT_EQ(log_->Text().find("get redirect Url"), std::string::npos) << "the unanswered alternative was taken";
  EXPECT_TRUE(LoggedInOrder({"get file size begin", "get file size end", "get disk size begin", "get disk size end",
                             "HttpDownload,ret = 0 (time = ", " \xC3\xEB)", "HttpDownloadEnd\xA3\xBASuccess",
                             "UpdateWindowSate:kWindow_Installing", "StartInstallExe\xA3\xBASilentInstallation",
                             "UpdateWindowSate:kWindow_Finish", "InstallExeFinish"}));
  // The product was installed where the user chose, told its domain, and started.
  EXPECT_EQ(testsupport::ReadFileBytes(ProductFolder() + L"domain"), "com_english");
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  const std::string command = testsupport::ReadFileBytes(GetProgramFilesFolder() + L"setup_command_line.txt");
  EXPECT_NE(command.find("/path=\"" + encoding::WideToUtf8(GetProgramFilesFolder()) + "\""), std::string::npos)
      << command;
  // Started in its own folder (the work folder), not in the setup's.
  std::wstring workFolder = WorkFolder();
  workFolder.pop_back();
  EXPECT_EQ(testsupport::ReadFileBytes(GetProgramFilesFolder() + L"setup_current_folder.txt"),
            encoding::WideToUtf8(workFolder));
  // The installed page went to the browser; the temporary files are gone.
  std::string folder = encoding::WideToUtf8(language_);
  for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(BrowserOpened(),
            "https://localhost/producturl?key=installed&pid=16&lang=" + folder + "&custom=com_english");
  EXPECT_FALSE(testsupport::PathExists(WorkFolder() + L"nexvale-download.exe"));
  EXPECT_FALSE(testsupport::PathExists(WorkFolder() + L"temp.progress"));
  // The alternative address asked over plain HTTP and left unanswered (404), the size asked
  // with HEAD, the file fetched in ranges over TLS.
  EXPECT_TRUE(Served(
      served, {"127.0.0.1:80 GET /producturl?key=download&pid=16&lang=" + folder + "&custom=com_english", " 404 "}));
  EXPECT_TRUE(Served(served, {":443 HEAD /data-recovery/vandrel-for-win.exe 200 "}));
  EXPECT_TRUE(Served(served, {":443 GET /data-recovery/vandrel-for-win.exe 206 "}));
  ExpectEvents({"Downloader_Start_Install", "Downloader_Installed", "Installed_Succeed"});
  // The installer's two events follow each other.
  const std::string events = collector_->Text();
  EXPECT_LT(events.find("Downloader_Installed"), events.find("Installed_Succeed")) << events;
}

INSTANTIATE_TEST_SUITE_P(Languages, HappyPathTest, ::testing::Values(L"English", L"Arabic"),
                         [](const auto& info) { return encoding::WideToUtf8(info.param); });

// A web page can leave files in Downloads, where the setup usually runs from, elevated. A library
// left there under the name of each library the setup loads at run time, with Wine told to prefer
// a library beside the program as Windows does for every one that is not a KnownDLL: a program
// that loads plainly takes it (the control), the setup never does through its whole flow. Not
// planted: zlib1 and version, which Wine's own user32 and shell parts import beside the program
// (Windows' do not); that the setup imports neither is checked in its PE file instead.
TEST_F(SetupFlowTest, LibrariesLeftBesideTheSetupAreNeverLoaded) {
  testsupport::TempFolder downloads(L"downloads");
  const std::wstring bin = testsupport::BuildBinFolder();
  for (const wchar_t* program : {L"VandrelSetup-local.exe", L"library_probe.exe"})
    ASSERT_TRUE(CopyFileW((bin + program).c_str(), (downloads.path() + program).c_str(), FALSE)) << GetLastError();
  const std::vector<std::wstring> names = {L"winhttp", L"wininet", L"wintrust", L"msimg32", L"msftedit"};
  std::wstring besideFirst;
  for (const std::wstring& name : names) {
    ASSERT_TRUE(CopyFileW((bin + L"planted.dll").c_str(), (downloads.path() + name + L".dll").c_str(), FALSE));
    besideFirst += (besideFirst.empty() ? L"" : L",") + name;
  }
  const std::wstring overrides =
      L"WINEDLLOVERRIDES=" + mappeddrive::Env(L"WINEDLLOVERRIDES") + L";" + besideFirst + L"=n,b";
  const auto loaded = [&](const std::wstring& name) {
    return testsupport::PathExists(downloads.path() + name + L".dll.loaded");
  };

  std::wstring probe = L"/usr/bin/env " + overrides + L" " + mappeddrive::Env(L"NEXVALE_WINE") + L" " +
                       previewrects::Quoted(downloads.path() + L"library_probe.exe") + L" msimg32.dll";
  PROCESS_INFORMATION started{};
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  ASSERT_TRUE(CreateProcessW(nullptr, probe.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
  realinput::CloseStarted(started);
  ASSERT_TRUE(realinput::PumpUntil([&] { return loaded(L"msimg32"); }, 20000))
      << "the control did not take the planted library: the test would prove nothing";
  realinput::PumpUntil([&] { return DeleteFileW((downloads.path() + L"msimg32.dll.loaded").c_str()) != FALSE; }, 5000);
  ASSERT_FALSE(loaded(L"msimg32"));

  StartFrom(downloads.path() + L"VandrelSetup-local.exe", overrides);
  Click(L"btn_install");
  // Whatever the flow does, the libraries are looked at.
  if (WaitForLog("UpdateWindowSate:kWindow_Installing")) {
    EXPECT_EQ(ExitCode(), 0u) << log_->Text();
  } else {
    ADD_FAILURE() << "the installation did not start: " << log_->Text();
  }
  for (const std::wstring& name : names) EXPECT_FALSE(loaded(name)) << encoding::WideToUtf8(name) << ".dll was loaded";
  EXPECT_TRUE(LoggedInOrder(
      {"libraries are loaded from the system folder only", "HttpDownloadEnd\xA3\xBASuccess", "InstallExeFinish"}));
}

// The failed download's prompt and the first page's quit question, in English and (mirrored) in
// Arabic.
struct FailurePromptCase {
  const wchar_t* language;
  const wchar_t* failure;
  const wchar_t* quit;
};

class FailurePromptTest : public SetupFlowTest, public ::testing::WithParamInterface<FailurePromptCase> {};

TEST_P(FailurePromptTest, AbortRetryIgnoreAndIgnoreOpensTheAddressAndGoesBack) {
  const FailurePromptCase& c = GetParam();
  language_ = c.language;
  const bool rightToLeft = language_ == L"Arabic";
  InstallerAway away;
  ASSERT_TRUE(away.moved());
  Start();
  Photograph(L"first-page-" + language_);
  Click(L"btn_install");
  HWND failure = WaitForMessageBox();
  ASSERT_NE(failure, nullptr) << log_->Text();
  EXPECT_EQ(MessageText(failure), c.failure) << encoding::WideToUtf8(MessageText(failure));
  EXPECT_EQ(ReadsFromTheRight(failure), rightToLeft);
  EXPECT_TRUE(
      WaitForLog("HttpDownloadEnd\xA3\xBA"
                 "Failed"));
  PhotographBox(failure, L"prompt-download-failed-" + language_);
  Answer(failure, IDIGNORE);
  ASSERT_TRUE(realinput::PumpUntil([&] { return !BrowserOpened().empty(); }, 20000));
  EXPECT_EQ(BrowserOpened(), "https://localhost/data-recovery/vandrel-for-win.exe");
  // The first page comes back after the browser was given the address (on a loaded machine a
  // few hundred milliseconds later).
  EXPECT_TRUE(realinput::PumpUntil(
      [&] {
        return LoggedInOrder({"UpdateWindowSate:kWindow_Downloading", "UpdateWindowSate:kWindow_Init"});
      },
      10000))
      << log_->Text();
  Photograph(L"first-page-after-ignore-" + language_);

  // Back on the first page, closing asks the first page's question; No keeps the setup.
  Key(L"alt+F4");
  HWND quit = WaitForMessageBox(20000);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(MessageText(quit), c.quit) << encoding::WideToUtf8(MessageText(quit));
  EXPECT_EQ(ReadsFromTheRight(quit), rightToLeft);
  PhotographBox(quit, L"prompt-quit-first-page-" + language_);
  Answer(quit, IDNO);
  DWORD code = 0;
  EXPECT_FALSE(setup_.Wait(1000, code)) << "No ended the setup";
  Key(L"alt+F4");
  quit = WaitForMessageBox(20000);
  ASSERT_NE(quit, nullptr);
  Answer(quit, IDYES);
  EXPECT_EQ(ExitCode(), 0u);
  ExpectEvents({"Downloader_Start_Install"});
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FailurePromptTest,
    ::testing::Values(
        FailurePromptCase{L"English",
                          L"Network error. Please check your network settings.\n\nClick Abort to cancel installation, "
                          L"Retry to try again, or Ignore to download via browser.",
                          L"Are you sure you want to quit?"},
        FailurePromptCase{L"Arabic",
                          L"خطأ في الشبكة. يرجى التحقق من إعدادات الشبكة.\n\nانقر فوق «إحباط» لإلغاء التثبيت، أو "
                          L"«إعادة المحاولة» للمحاولة مرة أخرى، أو «تجاهل» للتنزيل عبر المستعرض.",
                          L"هل تريد بالتأكيد الخروج؟"}),
    [](const auto& info) { return encoding::WideToUtf8(info.param.language); });

TEST_F(SetupFlowTest, AnInstallerThatCannotStartIsReportedAndTheFirstPageComesBack) {
  InstallerAway replaced(L"not-a-program\\vandrel-for-win.exe");
  ASSERT_TRUE(replaced.replaced());
  HWND error = InstallUntilMessageBox();
  ASSERT_NE(error, nullptr) << log_->Text();
  EXPECT_EQ(MessageText(error), L"The installer could not be started. Click Install to try again.");
  PhotographBox(error, L"prompt-installer-start-failed");
  EXPECT_TRUE(WaitForLog("StartInstallExe\xA3\xBARunSilentInstaller Failed"));
  Answer(error, IDOK);
  ASSERT_TRUE(realinput::PumpUntil(
      [&] {
        return LoggedInOrder({"UpdateWindowSate:kWindow_Installing", "UpdateWindowSate:kWindow_Init"});
      },
      10000))
      << log_->Text();
  EXPECT_FALSE(testsupport::PathExists(WorkFolder() + L"nexvale-download.exe"));
  // The first page's question proves the state.
  Key(L"alt+F4");
  HWND quit = WaitForMessageBox(20000);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(MessageText(quit), L"Are you sure you want to quit?");
  Answer(quit, IDYES);
  EXPECT_EQ(ExitCode(20000), 0u);
}

// A failed download, then Retry once the maker site serves the good installer again.
struct RetryCase {
  const char* name;
  const wchar_t* replacement;  // what the site serves first; empty: nothing (404)
  const char* logged;          // the line that tells why the download failed
};

void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }

class RetryFlowTest : public SetupFlowTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryFlowTest, RetryWithTheGoodInstallerBackInstalls) {
  const RetryCase& c = GetParam();
  // A revoked signer is judged from the authority's list, not from an answer Wine kept
  // (tests/support/win32/Certificates.h).
  ASSERT_TRUE(testsupport::ForgetCachedRevocationAnswers());
  auto served = std::make_unique<InstallerAway>(c.replacement);
  ASSERT_TRUE(*c.replacement ? served->replaced() : served->moved());
  HWND failure = InstallUntilMessageBox();
  ASSERT_NE(failure, nullptr) << log_->Text();
  PhotographBox(failure, L"prompt-download-failed-" + encoding::Utf8ToWide(c.name));
  EXPECT_TRUE(LoggedInOrder({c.logged,
                             "HttpDownloadEnd\xA3\xBA"
                             "Failed"}));
  // Nothing of the failed run is left, and nothing of it ran.
  EXPECT_FALSE(testsupport::PathExists(WorkFolder() + L"nexvale-download.exe"));
  EXPECT_FALSE(testsupport::PathExists(GetProgramFilesFolder() + L"setup_command_line.txt")) << "the refused file ran";
  served.reset();
  Answer(failure, IDRETRY);
  ASSERT_TRUE(WaitForLog("installer signature accepted")) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
}

INSTANTIATE_TEST_SUITE_P(Failures, RetryFlowTest,
                         ::testing::Values(RetryCase{"NotFound", L"", "HttpDownload,ret = -4 "},
                                           RetryCase{"Tampered", L"refused\\changed-byte.exe",
                                                     "nexvale-download.exe refused: changed after signing"},
                                           RetryCase{
                                               "RevokedSigner", L"refused\\revoked-signer.exe",
                                               "nexvale-download.exe refused: its signing certificate is revoked"}),
                         [](const ::testing::TestParamInfo<RetryCase>& info) { return info.param.name; });

TEST_F(SetupFlowTest, RedirectToAnUnpinnedInstallerIsRefusedAndIgnoreOpensTheConfiguredAddress) {
  auto unpinned = std::make_unique<Redirect>("producturl-redirect-unpinned");
  HWND failure = InstallUntilMessageBox();
  ASSERT_NE(failure, nullptr) << log_->Text();
  EXPECT_TRUE(LoggedInOrder({"get redirect Url:https://localhost/data-recovery/refused/unpinned-key.exe",
                             "refused: signed with a key that is not pinned",
                             "HttpDownloadEnd\xA3\xBA"
                             "Failed"}));
  Answer(failure, IDIGNORE);
  ASSERT_TRUE(realinput::PumpUntil([&] { return !BrowserOpened().empty(); }, 20000));
  EXPECT_EQ(BrowserOpened(), "https://localhost/data-recovery/vandrel-for-win.exe");
  // Install again with the alternative address silent: the configured address is downloaded,
  // not the refused redirect target of the first run.
  unpinned.reset();
  Click(L"btn_install");
  EXPECT_TRUE(WaitForLog("HttpDownloadEnd\xA3\xBASuccess")) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(SetupFlowTest, IgnoreAfterARedirectThatFailedOpensTheConfiguredAddress) {
  // The lookup over plain HTTP names an address that then fails: the browser is still given the
  // address the configuration names, not the one the network chose.
  Redirect missing("producturl-redirect-missing");
  HWND failure = InstallUntilMessageBox();
  ASSERT_NE(failure, nullptr) << log_->Text();
  EXPECT_TRUE(LoggedInOrder({"get redirect Url:https://localhost/data-recovery/missing/vandrel-for-win.exe",
                             "HttpDownloadEnd\xA3\xBA"
                             "Failed"}));
  Answer(failure, IDIGNORE);
  ASSERT_TRUE(realinput::PumpUntil([&] { return !BrowserOpened().empty(); }, 20000));
  EXPECT_EQ(BrowserOpened(), "https://localhost/data-recovery/vandrel-for-win.exe");
  EXPECT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Init")) << log_->Text();
}

TEST_F(SetupFlowTest, AbortAfterAFailedDownloadEndsWithoutAQuestion) {
  InstallerAway away;
  ASSERT_TRUE(away.moved());
  HWND failure = InstallUntilMessageBox();
  ASSERT_NE(failure, nullptr) << log_->Text();
  Answer(failure, IDABORT);
  EXPECT_EQ(ExitCode(20000), 0u);
  EXPECT_TRUE(BrowserOpened().empty());
  ExpectEvents({"Downloader_Start_Install"});
}

TEST_F(SetupFlowTest, StopThenNoResumesTheDownloadWithRangesAndInstalls) {
  SlowDownload slow;
  const testsupport::Appended served = PortsLog();
  Start();
  Click(L"btn_install");
  WaitForSlowDownload();
  Click(L"btn_stop", Layout::kProgressPage);
  AnswerDialog(L"WinStopInstallBox", L"btn_stop_no");
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing", 120000)) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  // Stop cancelled the first run; after No a second run completed the file.
  EXPECT_TRUE(LoggedInOrder({"Download....", "HttpDownload,ret = -5 ", "Download....", "HttpDownload,ret = 0 "}));
  // The alternative address answered with a 302 on port 80; the runs asked for its target in
  // ranges.
  EXPECT_TRUE(
      Served(served, {"127.0.0.1:80 GET /producturl?key=download&pid=16&lang=english&custom=com_english", " 302 "}));
  int ranges = 0;
  for (const std::string& line : served.Lines())
    if (line.find("GET /slow-site/data-recovery/vandrel-for-win.exe 206") != std::string::npos) ++ranges;
  EXPECT_GE(ranges, 2) << served.Text();
}

// The body bytes nginx sent for GET requests of `uri` in the log lines since `portsLog` began.
long long BytesServed(const testsupport::Appended& portsLog, const std::string& uri) {
  long long bytes = 0;
  for (const std::string& line : portsLog.Lines()) {
    std::istringstream fields(line);
    std::string address, method, loggedUri, status;
    long long sent = 0;
    if (fields >> address >> method >> loggedUri >> status >> sent && method == "GET" && loggedUri == uri)
      bytes += sent;
  }
  return bytes;
}

// What the download's state file leaves to fetch of `whole` bytes (all of it without a record),
// and one connection's worth beside it: a request of 8 pieces that a start may ask for again.
struct LeftToFetch {
  long long bytes;
  long long allowance;
};
LeftToFetch ReadLeftToFetch(long long whole) {
  const std::wstring file = WorkFolder() + L"nexvale-download.exe.cfg";
  if (!testsupport::PathExists(file)) return {whole, 0};
  // A running setup replaces its record (written beside and renamed over), and an open that meets
  // the rename fails: a later try reads the old record or the new one.
  std::string bytes;
  for (int attempt = 0;; ++attempt) {
    try {
      bytes = testsupport::ReadFileBytes(file);
      break;
    } catch (const std::runtime_error&) {
      if (attempt == 20) throw;
      Sleep(50);
    }
  }
  httpdl::download_state state;
  if (httpdl::decode_download_state(bytes, state)) return {whole, 0};
  const auto saved = httpdl::piece_bitmap::from_bytes(state.bitfield, state.piece_num);
  long long covered = 0;
  for (std::int64_t piece = 0; piece < state.piece_num; ++piece)
    if (saved.test(piece)) covered += std::min<long long>(state.piece_size, state.file_size - piece * state.piece_size);
  return {state.file_size - covered, 8 * state.piece_size};
}

// The setup ended abruptly at a random moment inside its download, NEXVALE_E2E_KILLS times (3
// unless set; the seed is printed; the kills together stay within 70 % of the transfer's time,
// so none meets a finished download): each start after the first fetches no more than what the
// state file left plus one connection's worth (nginx's counts), and the last one completes,
// passes the installer check and installs.
TEST_F(SetupFlowTest, KilledDuringTheDownloadResumesOnTheNextStart) {
  SlowerDownload slower;
  const std::string uri = "/slower-site/data-recovery/vandrel-for-win.exe";
  const auto whole = static_cast<long long>(
      testsupport::ReadFileBytes(Www() + L"\\slow-site\\data-recovery\\vandrel-for-win.exe").size());
  const std::wstring killsSetting = mappeddrive::Env(L"NEXVALE_E2E_KILLS");
  const int kills = killsSetting.empty() ? 3 : _wtoi(killsSetting.c_str());
  // 16 connections at nginx's 16 KiB/s each; every run downloads for 2 s before its random wait.
  const long long transferMs = whole * 1000 / (16 * 16 * 1024);
  const long long waitMs = transferMs * 7 / 10 / kills - 2000;
  ASSERT_GT(waitMs, 0) << kills << " kills do not fit a transfer of " << transferMs << " ms";
  const unsigned seed = std::random_device{}();
  std::printf("kills: %d, seed %u, file %lld bytes, transfer %lld ms, waits up to %lld ms\n", kills, seed, whole,
              transferMs, waitMs);
  std::mt19937 random(seed);
  auto expectFetchedWhatWasLeft = [&](long long fetched, const LeftToFetch& left, const std::string& what) {
    std::printf("%s: %lld bytes served, %lld were left to fetch (allowance %lld)\n", what.c_str(), fetched, left.bytes,
                left.allowance);
    EXPECT_LE(fetched, left.bytes + left.allowance) << what << " fetched more than the state file left";
  };
  LeftToFetch left{whole, 0};
  for (int kill = 0; kill < kills; ++kill) {
    const testsupport::Appended served = PortsLog();
    Start();
    Click(L"btn_install");
    WaitForSlowDownload(SlowerDownload::kAddress);
    // On a loaded machine the download may not have fetched anything after those 2 s: the kill
    // waits for a state file that keeps more than the last start's.
    ASSERT_TRUE(realinput::PumpUntil([&] { return ReadLeftToFetch(whole).bytes < left.bytes; }, 60000))
        << "start " << kill + 1 << " saved no progress";
    const int after = std::uniform_int_distribution<int>(0, static_cast<int>(waitMs))(random);
    realinput::PumpUntil([] { return false; }, after);
    ASSERT_TRUE(TerminateProcess(setup_.handle(), 9));
    DWORD code = 0;
    ASSERT_TRUE(setup_.Wait(10000, code));
    ASSERT_EQ(log_->Text().find("HttpDownloadEnd"), std::string::npos) << "the download ended before the kill";
    realinput::PumpUntil([] { return false; }, 1000);  // nginx logs the broken-off answers
    const std::string run = "start " + std::to_string(kill + 1) + " (killed " + std::to_string(after) +
                            " ms after the download had run 2 s)";
    if (kill > 0) expectFetchedWhatWasLeft(BytesServed(served, uri), left, run);
    EXPECT_TRUE(testsupport::PathExists(WorkFolder() + L"nexvale-download.exe.cfg"));
    left = ReadLeftToFetch(whole);
  }
  ASSERT_LT(left.bytes, whole) << "the state file kept nothing";
  const testsupport::Appended served = PortsLog();
  Start();
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("HttpDownloadEnd\xA3\xBASuccess", 120000)) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  const long long last = BytesServed(served, uri);
  expectFetchedWhatWasLeft(last, left, "the last start");
  EXPECT_LT(last, whole);
}

// How many answers the fault server broke off with a reset for the resets redirect's copy.
int FaultServerResets() { return std::atoi(HttpGetString(L"https://localhost/fault/resets/e2e-resets", 64).c_str()); }

// The installer's address leads to the site's name that only the world's proxies reach
// ("producturl-redirect-behind-proxy"). With the user's settings naming the proxy, as a fixed
// proxy or through a configuration script that sends the download to it and the rest directly,
// the setup installs through it; with none the download is refused and the log names the refused
// connection.
struct ProxyCase {
  const char* name;
  std::uint32_t flags;  // testsupport::UserProxySettings' flags; 0: no proxy set
  const char* source;   // how the log names where the choice came from
};

void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.name; }

class ProxyFlowTest : public SetupFlowTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyFlowTest, TheDownloadGoesThroughTheProxyOfTheUsersSettings) {
  const ProxyCase& c = GetParam();
  const std::string proxy = testsupport::RequiredEnvironment("NEXVALE_TEST_PROXY");
  const std::string behind = testsupport::RequiredEnvironment("NEXVALE_TEST_BEHIND_PROXY");
  const std::string address = "https://" + behind + "/slow-site/data-recovery/vandrel-for-win.exe";
  testsupport::ServeFile("proxy.pac",
                         "function FindProxyForURL(url, host) {\n"
                         "  if (shExpMatch(host, \"behind-proxy.*\")) return \"PROXY " +
                             proxy + "\";\n  return \"DIRECT\";\n}\n");
  std::unique_ptr<testsupport::UserProxySettings> settings;
  if (c.flags) {
    settings = std::make_unique<testsupport::UserProxySettings>(
        c.flags, c.flags == testsupport::UserProxySettings::kFixedProxy ? proxy : "", "<local>",
        c.flags == testsupport::UserProxySettings::kScriptUrl ? "http://127.0.0.1/proxy.pac" : "");
    ASSERT_TRUE(settings->written());
  }
  Redirect behindProxy("producturl-redirect-behind-proxy");
  const testsupport::Appended proxyLog(encoding::AnsiToWide(testsupport::WorldPath("NEXVALE_TEST_PROXY_LOG")));
  Start();
  Click(L"btn_install");
  if (!c.flags) {
    HWND failure = WaitForMessageBox(60000);
    ASSERT_NE(failure, nullptr) << log_->Text();
    EXPECT_TRUE(LoggedInOrder({"proxy for " + address + ": none (direct, no proxy set)",
                               "download of " + address + " failed: connection refused: " + behind + ":443"}));
    Answer(failure, IDABORT);
    EXPECT_EQ(ExitCode(20000), 0u);
    return;
  }
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing", 120000)) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  EXPECT_TRUE(LoggedInOrder({"proxy for " + address + ": " + proxy + " (" + c.source + ")", "HttpDownload,ret = 0 ",
                             "installer signature accepted"}));
  EXPECT_NE(proxyLog.Text().find("CONNECT " + behind + ":443"), std::string::npos) << proxyLog.Text();
  // The analytics went directly: their host is loopback, or the script said so.
  EXPECT_NE(log_->Text().find("proxy for https://localhost/mp/collect: none (direct, " + std::string(c.source) + ")"),
            std::string::npos)
      << log_->Text();
  ExpectEvents({"Downloader_Start_Install", "Downloader_Installed", "Installed_Succeed"});
}

INSTANTIATE_TEST_SUITE_P(Settings, ProxyFlowTest,
                         ::testing::Values(ProxyCase{"FixedProxy", testsupport::UserProxySettings::kFixedProxy,
                                                     "fixed proxy"},
                                           ProxyCase{"ConfigurationScript", testsupport::UserProxySettings::kScriptUrl,
                                                     "configuration script"},
                                           ProxyCase{"NoProxySet", 0, "no proxy set"}),
                         [](const ::testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

// Collects a dialog's visible edit fields, in the order of their windows.
BOOL CALLBACK CollectEditField(HWND child, LPARAM out) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (lstrcmpiW(name, L"Edit") == 0 && IsWindowVisible(child)) {
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
  }
  return TRUE;
}

// The edit fields of a dialog, in the order of their windows: the user name's first.
std::vector<HWND> EditFields(HWND dialog) {
  std::vector<HWND> fields;
  EnumChildWindows(dialog, CollectEditField, reinterpret_cast<LPARAM>(&fields));
  return fields;
}

// The system's credential prompt of the setup (a dialog with a password field), once it shows.
HWND WaitForSignInPrompt(const std::wstring& title, int ms) {
  HWND prompt = nullptr;
  const auto hasPasswordField = [](HWND dialog) {
    const std::vector<HWND> fields = EditFields(dialog);
    return std::any_of(fields.begin(), fields.end(),
                       [](HWND field) { return (GetWindowLongW(field, GWL_STYLE) & ES_PASSWORD) != 0; });
  };
  realinput::PumpUntil(
      [&] {
        prompt = FindWindowW(L"#32770", title.c_str());
        return prompt && IsWindowVisible(prompt) && hasPasswordField(prompt);
      },
      ms);
  if (prompt) realinput::WaitForeground(prompt, 5000);
  return prompt;
}

// The world's sign-in proxy as the user's fixed proxy: the download asks for the sign-in with
// the system's prompt over the setup's window. Cancel fails the download with the usual prompt
// and the proxy's refusal logged; Retry asks again; a wrong password is refused by the proxy and
// asked again; the right one carries the download to the end. Neither
// the password nor the user name is logged or written to the work folder.
TEST_F(SetupFlowTest, ASignInProxyAsksWithTheSystemsPromptAndItsAnswerCarriesTheDownload) {
  const std::string proxy = testsupport::RequiredEnvironment("NEXVALE_TEST_SIGNIN_PROXY");
  const std::string signIn = testsupport::RequiredEnvironment("NEXVALE_TEST_PROXY_USER");
  const std::string user = signIn.substr(0, signIn.find(':'));
  const std::string password = signIn.substr(signIn.find(':') + 1);
  const std::string behind = testsupport::RequiredEnvironment("NEXVALE_TEST_BEHIND_PROXY");
  const std::string address = "https://" + behind + "/slow-site/data-recovery/vandrel-for-win.exe";
  testsupport::UserProxySettings settings(testsupport::UserProxySettings::kFixedProxy, proxy, "<local>", "");
  ASSERT_TRUE(settings.written());
  Redirect behindProxy("producturl-redirect-behind-proxy");
  const testsupport::Appended proxyLog(encoding::AnsiToWide(testsupport::WorldPath("NEXVALE_TEST_SIGNIN_PROXY_LOG")));
  Start();
  Click(L"btn_install");

  const std::wstring title = TitleIn(language_);
  HWND prompt = WaitForSignInPrompt(title, 60000);
  ASSERT_NE(prompt, nullptr) << log_->Text();
  EXPECT_EQ(GetWindow(prompt, GW_OWNER), window_) << "the prompt is not the setup window's";
  PhotographBox(prompt, L"proxy-sign-in");
  Answer(prompt, IDCANCEL);
  HWND failure = WaitForMessageBox(20000);
  ASSERT_NE(failure, nullptr) << log_->Text();
  EXPECT_TRUE(LoggedInOrder({"download of " + address + " failed: proxy sign-in refused (" + proxy + ")",
                             "proxy " + proxy + " asks for a sign-in", "proxy sign-in for " + proxy + " cancelled",
                             "HttpDownloadEnd\xA3\xBA"
                             "Failed"}));
  Answer(failure, IDRETRY);

  // Every field is typed into and every button clicked as a user does.
  const auto typeInto = [&](HWND field, const std::string& text) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(field, &r));
    ASSERT_TRUE(realinput::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(realinput::Xdotool(L"key ctrl+a type --delay 15 " + previewrects::Quoted(encoding::Utf8ToWide(text))));
  };
  prompt = WaitForSignInPrompt(title, 60000);
  ASSERT_NE(prompt, nullptr) << log_->Text();
  std::vector<HWND> fields = EditFields(prompt);
  ASSERT_EQ(fields.size(), 2u);
  typeInto(fields[0], user);
  typeInto(fields[1], password + "x");
  Answer(prompt, IDOK);

  ASSERT_TRUE(WaitForLog("proxy " + proxy + " asks for a sign-in again", 60000)) << log_->Text();
  prompt = WaitForSignInPrompt(title, 20000);
  ASSERT_NE(prompt, nullptr) << log_->Text();
  fields = EditFields(prompt);
  ASSERT_EQ(fields.size(), 2u);
  // Windows offers the refused user name again; Wine's prompt leaves the field empty, so it is
  // typed over either way.
  typeInto(fields[0], user);
  typeInto(fields[1], password);
  Answer(prompt, IDOK);

  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing", 120000)) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  EXPECT_TRUE(LoggedInOrder({"proxy sign-in for " + proxy + " given", "proxy sign-in for " + proxy + " given",
                             "HttpDownload,ret = 0 ", "installer signature accepted"}));
  EXPECT_NE(proxyLog.Text().find("CONNECT " + behind + ":443"), std::string::npos) << proxyLog.Text();
  const std::string log = log_->Text();
  EXPECT_EQ(log.find(password), std::string::npos) << "the password is in the log";
  EXPECT_EQ(log.find(user), std::string::npos) << "the user name is in the log";
  for (const auto& entry : std::filesystem::directory_iterator(encoding::ToPath(WorkFolder()))) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(password), std::string::npos) << "the password is in " << entry.path().string();
  }
}

// The alternative address sends the download to the fault server, which breaks a third of its
// answers off half-way with a reset: the broken ranges are fetched again, and the file passes
// the installer check and installs.
// When the setup logged the first line holding `text`, in milliseconds since 1970 (UTC); its log
// gives local times: "2026-12-13 21:17:31,527 ...". -1 when there is no such line.
long long LoggedAtMs(const std::string& log, const std::string& text) {
  const size_t at = log.find(text);
  if (at == std::string::npos) return -1;
  const size_t line = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
  SYSTEMTIME local{};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  if (std::sscanf(log.c_str() + line, " %d-%d-%d %d:%d:%d,%d", &year, &month, &day, &hour, &minute, &second, &ms) != 7)
    return -1;
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  local.wSecond = static_cast<WORD>(second);
  local.wMilliseconds = static_cast<WORD>(ms);
  SYSTEMTIME utc{};
  FILETIME file{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &file)) return -1;
  const ULONGLONG ticks = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  return static_cast<long long>(ticks / 10000 - 11644473600000ULL);
}

// Every packet to and from the maker site's address dropped for a minute in the middle of the
// download (tests/harness/outage.sh): within 12 s the progress page says that the setup waits for the
// network, and once the site is back the download completes without a click and the log says
// how long it waited.
TEST_F(SetupFlowTest, AMinuteWithoutNetworkIsSaidOnThePageAndTheDownloadGoesOnByItself) {
  constexpr int kOutageSeconds = 60;
  // The slower copy at the site's address that the outage cuts off; the world's other tests keep
  // theirs.
  Redirect outageSite("producturl-redirect-outage");
  Start();
  Click(L"btn_install");
  WaitForSlowDownload("https://outage.nexvale-test.example/slower-site/data-recovery/vandrel-for-win.exe");
  const ULONGLONG outageBegan = GetTickCount64();
  const std::wstring drives = mappeddrive::Env(L"NEXVALE_TEST_DRIVES");
  ASSERT_TRUE(mappeddrive::RunHostScript(L"outage.sh", std::to_wstring(kOutageSeconds), drives + L"/outage.done"));
  ASSERT_TRUE(WaitForLog("progress page: waiting for the network", 30000)) << log_->Text();
  // From the moment the rule was in (the script's clock) to the setup's log line (its clock).
  const long long ruleIn =
      std::atoll(testsupport::ReadFileBytes(mappeddrive::HostPathOnZ(drives) + L"\\outage.began").c_str());
  const long long saidAfter = LoggedAtMs(log_->Text(), "progress page: waiting for the network") - ruleIn;
  std::printf("the page said it waits for the network %.1f s into the outage\n", saidAfter / 1000.0);
  EXPECT_GT(saidAfter, 0) << "the page said so before the outage";
  EXPECT_LE(saidAfter, 12000);
  Photograph(L"progress-page-waiting-" + language_);
  EXPECT_EQ(log_->Text().find("HttpDownloadEnd"), std::string::npos) << "the download ended during the outage";

  ASSERT_TRUE(WaitForLog("progress page: the download goes on", (kOutageSeconds + 60) * 1000)) << log_->Text();
  EXPECT_GE(GetTickCount64() - outageBegan, static_cast<ULONGLONG>(kOutageSeconds) * 1000);
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing", 120000)) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  EXPECT_TRUE(LoggedInOrder({"nothing has arrived for 10 s: waiting for the network",
                             "progress page: waiting for the network", "data flows again after waiting ",
                             "progress page: the download goes on", "HttpDownload,ret = 0 "}));
  // The wait, from the last byte before the outage to the first after it, covers the outage.
  const std::string text = log_->Text();
  const size_t at = text.find("data flows again after waiting ");
  ASSERT_NE(at, std::string::npos);
  const int waited = std::atoi(text.c_str() + at + std::strlen("data flows again after waiting "));
  std::printf("the log says the download waited %d s for the network\n", waited);
  EXPECT_GE(waited, kOutageSeconds - 2);
}

TEST_F(SetupFlowTest, ResetsDuringTheDownloadAreOvercomeAndTheInstallerPassesItsCheck) {
  Redirect resets("producturl-redirect-resets");
  const int before = FaultServerResets();
  Start();
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("HttpDownloadEnd\xA3\xBASuccess", 120000)) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(LoggedInOrder({"get redirect Url:", "localhost/fault/site/e2e-resets/resets/slow-site/",
                             "installer signature accepted", "HttpDownloadEnd\xA3\xBASuccess",
                             "StartInstallExe\xA3\xBASilentInstallation"}));
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  const int resetsSeen = FaultServerResets() - before;
  std::printf("answers reset during the download: %d\n", resetsSeen);
  EXPECT_GT(resetsSeen, 0);
  ExpectEvents({"Downloader_Start_Install", "Downloader_Installed", "Installed_Succeed"});
}

// The work folder on a small file system that the download fills: the failure prompt and no
// file at the target; once there is room, Retry installs.
TEST_F(SetupFlowTest, ADiskThatFillsDuringTheDownloadFailsAndRetryInstallsOnceThereIsRoom) {
  SlowDownload slow;
  mappeddrive::SmallFolder work(WorkFolder(), 2048);
  ASSERT_TRUE(work.ok());
  FollowLog();
  HWND failure = InstallUntilMessageBox();
  ASSERT_NE(failure, nullptr) << log_->Text();
  EXPECT_TRUE(LoggedInOrder({"Download....", "write failed", "HttpDownload,ret = -4 ",
                             "HttpDownloadEnd\xA3\xBA"
                             "Failed"}));
  EXPECT_FALSE(testsupport::PathExists(WorkFolder() + L"nexvale-download.exe"));
  PhotographBox(failure, L"prompt-disk-full");
  ASSERT_TRUE(work.Grow(16384));
  Answer(failure, IDRETRY);
  ASSERT_TRUE(WaitForLog("installer signature accepted", 120000)) << log_->Text();
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
}

TEST_F(SetupFlowTest, StopThenYesEndsTheSetupAndKeepsThePartialDownloadForLater) {
  SlowDownload slow;
  Start();
  Click(L"btn_install");
  WaitForSlowDownload();
  Click(L"btn_stop", Layout::kProgressPage);
  HWND question = WaitForDialog(L"WinStopInstallBox");
  ASSERT_NE(question, nullptr);
  PhotographBox(question, L"dialog-stop");
  AnswerDialog(L"WinStopInstallBox", L"btn_stop_ok");
  EXPECT_EQ(ExitCode(20000), 0u);
  EXPECT_FALSE(testsupport::PathExists(WorkFolder() + L"nexvale-download.exe"));
  EXPECT_TRUE(testsupport::PathExists(WorkFolder() + L"nexvale-download.exe.tmp"));
  EXPECT_TRUE(testsupport::PathExists(WorkFolder() + L"nexvale-download.exe.cfg"));
  EXPECT_FALSE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  ExpectEvents({"Downloader_Start_Install"});
}

TEST_F(SetupFlowTest, ClosingWhileDownloadingAsksTheBusyQuestionNoResumesYesEnds) {
  SlowDownload slow;
  Start();
  Click(L"btn_install");
  WaitForSlowDownload();
  Key(L"alt+F4");
  HWND quit = WaitForMessageBox(20000);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(MessageText(quit), L"Installation is in progress. Are you sure you want to quit?");
  PhotographBox(quit, L"prompt-quit-downloading");
  Answer(quit, IDNO);
  // The question cancelled the run; No started the next one.
  EXPECT_TRUE(realinput::PumpUntil(
      [&] {
        return LoggedInOrder({"Download....", "HttpDownload,ret = -5 ", "Download...."});
      },
      20000))
      << log_->Text();
  DWORD code = 0;
  EXPECT_FALSE(setup_.Wait(0, code)) << "No ended the setup";
  QuitWhileDownloading();
  EXPECT_FALSE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
}

// The product already runs as "Vandrel.exe": the setup asks before it ends it.
class RunningProduct {
 public:
  RunningProduct() : folder_(L"running-product") {
    const std::wstring copy = folder_.path() + L"Vandrel.exe";
    started_ = CopyFileW((testsupport::BuildBinFolder() + L"product_standin.exe").c_str(), copy.c_str(), FALSE) &&
               process_.Start(copy, L"/linger");
  }
  bool started() const { return started_; }
  bool Ended(DWORD ms) {
    DWORD code = 0;
    return process_.Wait(ms, code);
  }

 private:
  testsupport::TempFolder folder_;
  ChildProcess process_;
  bool started_ = false;
};

TEST_F(SetupFlowTest, RunningProductIsEndedAfterOkAndTheInstallationGoesOn) {
  RunningProduct product;
  ASSERT_TRUE(product.started());
  HWND prompt = InstallUntilMessageBox();
  ASSERT_NE(prompt, nullptr) << log_->Text();
  EXPECT_EQ(MessageText(prompt),
            L"Vandrel Data Recovery is running. Continuing installation will forcely quit the program. Are you sure "
            L"to install?");
  PhotographBox(prompt, L"prompt-product-running");
  EXPECT_TRUE(
      WaitForLog("StartInstallExe\xA3\xBA"
                 "FindProcess"));
  // Checked and not yet started, the installer is held: nothing can write, rename or delete it.
  const std::wstring installer = WorkFolder() + L"nexvale-download.exe";
  for (const DWORD access : {DWORD{GENERIC_WRITE}, DWORD{DELETE}}) {
    HANDLE opened = CreateFileW(installer.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD error = GetLastError();
    EXPECT_EQ(opened, INVALID_HANDLE_VALUE) << "opened for access 0x" << std::hex << access;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
  }
  EXPECT_FALSE(MoveFileW(installer.c_str(), (installer + L".moved").c_str()));
  Answer(prompt, IDOK);
  EXPECT_TRUE(product.Ended(20000)) << "the running product was not ended";
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
}

TEST_F(SetupFlowTest, RunningProductAndCancelEndTheSetupWithNothingInstalled) {
  RunningProduct product;
  ASSERT_TRUE(product.started());
  HWND prompt = InstallUntilMessageBox();
  ASSERT_NE(prompt, nullptr) << log_->Text();
  Answer(prompt, IDCANCEL);
  EXPECT_EQ(ExitCode(20000), 0u);
  EXPECT_FALSE(product.Ended(0)) << "Cancel ended the product";
  EXPECT_FALSE(testsupport::PathExists(GetProgramFilesFolder() + L"setup_command_line.txt"));
  EXPECT_FALSE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
}

constexpr LONGLONG kMegabyte = 1024 * 1024;

// How many message boxes of the setup are open.
int OpenMessageBoxes() {
  int count = 0;
  for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", TitleIn(L"English").c_str()); box;
       box = FindWindowExW(nullptr, box, L"#32770", TitleIn(L"English").c_str()))
    ++count;
  return count;
}

TEST_F(SetupFlowTest, ADoubleClickOnCloseAsksOnce) {
  Start();
  DoubleClick(L"closebtn");
  HWND quit = WaitForMessageBox(20000);
  ASSERT_NE(quit, nullptr);
  realinput::PumpUntil([] { return false; }, 1000);
  EXPECT_EQ(OpenMessageBoxes(), 1);
  Answer(quit, IDNO);
  realinput::PumpUntil([] { return false; }, 1500);
  EXPECT_EQ(OpenMessageBoxes(), 0) << "a second question followed";
  DWORD code = 0;
  EXPECT_FALSE(setup_.Wait(0, code)) << "No ended the setup";
}

TEST_F(SetupFlowTest, MinimisingOnTheProgressPageKeepsTheDownloadGoing) {
  SlowDownload slow;
  Start();
  Click(L"btn_install");
  WaitForSlowDownload();
  Click(L"minbtn", Layout::kProgressPage);
  EXPECT_TRUE(realinput::PumpUntil([&] { return IsIconic(window_) != FALSE; }, 5000)) << "not minimised";
  EXPECT_EQ(ExitCode(120000), 0u) << log_->Text();
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
}

TEST_F(SetupFlowTest, StopDoesNothingWhileTheInstallerRuns) {
  SetEnvironmentVariableW(L"NEXVALE_STANDIN_INSTALL_MS", L"6000");
  Start();
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing")) << log_->Text();
  Photograph(L"progress-page-installing");
  Click(L"btn_stop", Layout::kProgressPage);
  EXPECT_EQ(WaitForDialog(L"WinStopInstallBox", 2000), nullptr) << "Stop asked while installing";
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
}

// Whether a process of this executable name runs (the installer's temporary process).
bool ProcessRuns(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    found = _wcsicmp(entry.szExeFile, name) == 0;
  CloseHandle(snapshot);
  return found;
}

TEST_F(SetupFlowTest, ClosingWhileInstallingWithNoLetsTheInstallationFinish) {
  SetEnvironmentVariableW(L"NEXVALE_STANDIN_INSTALL_MS", L"6000");
  Start();
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing")) << log_->Text();
  Key(L"alt+F4");
  HWND quit = WaitForMessageBox(20000);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(MessageText(quit), L"Installation is in progress. Are you sure you want to quit?");
  Answer(quit, IDNO);
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  EXPECT_NE(collector_->Text().find("Installed_Succeed"), std::string::npos);
}

TEST_F(SetupFlowTest, ClosingWhileInstallingWithYesEndsTheInstallerAndStartsNothing) {
  SetEnvironmentVariableW(L"NEXVALE_STANDIN_INSTALL_MS", L"6000");
  Start();
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing")) << log_->Text();
  ASSERT_TRUE(realinput::PumpUntil([] { return ProcessRuns(L"nexvale-download.tmp"); }, 10000));
  Key(L"alt+F4");
  HWND quit = WaitForMessageBox(20000);
  ASSERT_NE(quit, nullptr);
  Answer(quit, IDYES);
  EXPECT_EQ(ExitCode(20000), 0u);
  EXPECT_FALSE(ProcessRuns(L"nexvale-download.tmp")) << "the installer's temporary process still runs";
  realinput::PumpUntil([] { return false; }, 2000);  // what a surviving installer thread would do
  EXPECT_FALSE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  EXPECT_EQ(collector_->Text().find("Installed_Succeed"), std::string::npos);
}

TEST_F(SetupFlowTest, TooLittleRoomShowsTheDiskDialogWhoseCloseEndsTheSetup) {
  InstallerAway away;
  ASSERT_TRUE(away.moved() && away.ReplaceWithSparse(150 * kMegabyte));
  MappedDrive drive(L'M', L"tmpfs 409600");  // 400 MB free: less than three times 150 MB
  ASSERT_TRUE(drive.ok());
  Start();
  ChooseInstallFolder(L"M:\\");
  Click(L"btn_install");
  HWND dialog = WaitForDialog(L"WinMessageBox");
  ASSERT_NE(dialog, nullptr) << log_->Text();
  EXPECT_TRUE(
      WaitForLog("OnClickInstall\xA3\xBA"
                 "filesize:150MB--FreeSize:400MB"))
      << log_->Text();
  PhotographBox(dialog, L"dialog-disk");
  // A screen reader reads the dialog by the name its title band shows, its buttons and its named
  // path field.
  DWORD code = 0;
  const std::string read =
      realinput::RunAndRead(previewrects::Quoted(testsupport::BuildBinFolder() + L"harness_tool.exe") +
                                L" accessible-tree-class WinMessageBox 10",
                            code, 30000);
  EXPECT_EQ(code, 0u) << read;
  for (const char* object : {"window\tVandrel Data Recovery\t", "\tpush button\tInstall\t", "\tpush button\tBrowse\t",
                             "\tpush button\tClose\t", "\tInstallation Path\tC:\\\t"})
    EXPECT_NE(read.find(object), std::string::npos) << object << " is not read in:\n" << read;
  AnswerDialog(L"WinMessageBox", L"btn_close_msb");
  EXPECT_EQ(ExitCode(20000), 0u);
  EXPECT_EQ(log_->Text().find("Download...."), std::string::npos) << "a download started";
}

TEST_F(SetupFlowTest, AnotherDriveAcceptedInTheDiskDialogIsDownloadedFor) {
  InstallerAway away;
  ASSERT_TRUE(away.moved() && away.ReplaceWithSparse(150 * kMegabyte));
  MappedDrive drive(L'M', L"tmpfs 409600");
  ASSERT_TRUE(drive.ok());
  Start();
  ChooseInstallFolder(L"M:\\");
  Click(L"btn_install");
  // The dialog proposes the first other drive, C:, which has room.
  AnswerDialog(L"WinMessageBox", L"btn_install_msb");
  EXPECT_TRUE(LoggedInOrder({"filesize:150MB--FreeSize:400MB", "installation path accepted: C:\\"}));
  EXPECT_TRUE(WaitForLog("Download....")) << log_->Text();
}

TEST_F(SetupFlowTest, ExactlyThreeTimesTheRoomShowsNoDiskDialog) {
  InstallerAway away;
  ASSERT_TRUE(away.moved() && away.ReplaceWithSparse(150 * kMegabyte));
  MappedDrive drive(L'M', L"tmpfs 460800");  // 450 MB
  ASSERT_TRUE(drive.ok());
  Start();
  ChooseInstallFolder(L"M:\\");
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("Download....")) << log_->Text();
  EXPECT_EQ(FindWindowW(L"WinMessageBox", nullptr), nullptr);
  EXPECT_EQ(log_->Text().find("filesize:"), std::string::npos);
}

TEST_F(SetupFlowTest, RefusedPathsShowTheRedLineAndStartNothing) {
  MappedDrive readOnly(L'R', L"readonly");
  ASSERT_TRUE(readOnly.ok());
  MappedDrive going(L'Q', L"tmpfs 1024");
  ASSERT_TRUE(going.ok());
  Start();

  ChooseInstallFolder(L"R:\\folder");
  Click(L"btn_install");
  EXPECT_TRUE(WaitForLog("install path refused: its deepest existing folder refuses new files: R:\\folder\\"))
      << log_->Text();
  Photograph(L"first-page-path-refused");

  ChooseInstallFolder(L"Q:\\");
  ASSERT_TRUE(going.Remove());
  Click(L"btn_install");
  EXPECT_TRUE(WaitForLog("install path refused: its drive or parent folder does not exist: Q:\\")) << log_->Text();

  // A folder of 259 characters: 260 with the separator the setup appends.
  testsupport::TempFolder deep(L"deep");
  std::wstring folder = deep.path().substr(0, deep.path().size() - 1);
  while (folder.size() < 259) {
    folder += L"\\" + std::wstring(std::min<std::size_t>(200, 259 - folder.size() - 1), L'd');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << GetLastError();
  }
  ASSERT_EQ(folder.size(), 259u);
  ChooseInstallFolder(folder);
  Click(L"btn_install");
  EXPECT_TRUE(WaitForLog("install path refused: longer than 259 characters with its final separator: " +
                         encoding::WideToUtf8(folder)))
      << log_->Text();

  EXPECT_EQ(log_->Text().find("sel path end"), std::string::npos);
  EXPECT_EQ(log_->Text().find("UpdateWindowSate:kWindow_Downloading"), std::string::npos);
}

// The banner feed of the local build and its pictures (PNG files), served while the object
// lives as banners/window/1.png, 2.png, ...; the setup's cache of earlier runs is emptied first.
class ServedBanners {
 public:
  // A feed of exactly these bytes, with nothing behind it and the cache emptied.
  struct RawFeed {
    std::string bytes;
  };
  explicit ServedBanners(const RawFeed& feed) {
    for (int n = 1; n <= 4; ++n) {
      DeleteFileW((CacheFolder() + L"pr_" + std::to_wstring(n) + L".png").c_str());
      DeleteFileW((CacheFolder() + L"pr_" + std::to_wstring(n) + L".png.part").c_str());
    }
    testsupport::ServeFile("downloader/carousel", feed.bytes);
  }
  explicit ServedBanners(const std::vector<std::string>& pictures) {
    std::string list;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const std::wstring number = std::to_wstring(i + 1);
      DeleteFileW((CacheFolder() + L"pr_" + number + L".png").c_str());
      const std::string name = "banners/window/" + std::to_string(i + 1) + ".png";
      testsupport::ServeFile(name, pictures[i]);
      const std::wstring digestFile = scratch_.path() + L"digest";
      testsupport::WriteFileBytes(digestFile, pictures[i]);
      list += (list.empty() ? "" : ",") + std::string("{\"url\":\"https://localhost/") + name + "\",\"md5\":\"" +
              GetFileMd5(digestFile) + "\"}";
    }
    testsupport::ServeFile("downloader/carousel", "{\"code\":1,\"message\":\"\",\"data\":{\"list\":[" + list + "]}}");
  }
  ~ServedBanners() { DeleteFileW((Www() + L"\\downloader\\carousel").c_str()); }
  static std::wstring CacheFolder() { return WorkFolder() + L"language\\English\\"; }

  // Solid red, green and blue banners, for tests that tell them apart by a pixel.
  static std::vector<std::string> Solid() {
    std::vector<std::string> pictures;
    for (const std::array<uint8_t, 3> colour : {std::array<uint8_t, 3>{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}) {
      std::vector<uint8_t> rgba;
      for (int i = 0; i < 650 * 290; ++i) rgba.insert(rgba.end(), {colour[0], colour[1], colour[2], 255});
      pictures.push_back(skintest::EncodePng(650, 290, rgba));
    }
    return pictures;
  }
  // The maker site's promotional banners (scripts/make_demo_banners.py).
  static std::vector<std::string> Promotional() {
    std::vector<std::string> pictures;
    for (int n = 1; n <= 3; ++n)
      pictures.push_back(testsupport::ReadFileBytes(encoding::Utf8ToWide(NEXVALE_SOURCE_DIR) +
                                                    L"/tests/harness/demo-banners/banner" + std::to_wstring(n) +
                                                    L".png"));
    return pictures;
  }

 private:
  testsupport::TempFolder scratch_{L"banners"};
};

enum class Shown { kOther, kRed, kGreen, kBlue };

// What the display shows at a point of the screen.
COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF pixel = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return pixel;
}

// The same, as one of the banners' colours.
Shown ShownAt(POINT at) {
  const COLORREF pixel = ScreenPixel(at);
  const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
  if (r > 220 && g < 40 && b < 40) return Shown::kRed;
  if (g > 220 && r < 40 && b < 40) return Shown::kGreen;
  if (b > 220 && r < 40 && g < 40) return Shown::kBlue;
  return Shown::kOther;
}

// The rotation as a series of colour changes of the banner's middle, sampled every 250 ms.
struct Change {
  Shown shown;
  DWORD at;  // ms since the sampling began
};

std::string Describe(const std::vector<Change>& changes) {
  std::string seen;
  for (const Change& change : changes)
    seen += "[" + std::to_string(static_cast<int>(change.shown)) + " at " + std::to_string(change.at) + " ms]";
  return seen;
}

// The middle row of the progress bar on the screen, its rounded ends left out: for each pixel
// whether it shows the brand's fill (72, 88, 236) rather than the grey track (228, 231, 238).
std::vector<bool> BarFillRow(HWND window, const RECT& bar) {
  POINT origin{bar.left + 4, (bar.top + bar.bottom) / 2};
  ClientToScreen(window, &origin);
  const int width = bar.right - bar.left - 8;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP row = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, row);
  BitBlt(memory, 0, 0, width, 1, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  std::vector<bool> fill;
  for (int x = 0; x < width; ++x) {
    const uint32_t pixel = static_cast<const uint32_t*>(bits)[x];  // blue, green, red, unused
    fill.push_back((pixel & 0xFF) > 200 && ((pixel >> 16) & 0xFF) < 120);
  }
  SelectObject(memory, old);
  DeleteObject(row);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return fill;
}

int FilledPercent(const std::vector<bool>& row) {
  return row.empty() ? 0 : static_cast<int>(std::count(row.begin(), row.end(), true) * 100 / row.size());
}

// Whether the fill is one run starting at the row's left end (or its right end).
bool FilledFrom(std::vector<bool> row, bool fromRight) {
  if (fromRight) std::reverse(row.begin(), row.end());
  return std::is_sorted(row.begin(), row.end(), std::greater<bool>());
}

std::string Picture(const std::vector<bool>& row) {
  std::string picture;
  for (std::size_t x = 0; x < row.size(); x += 4) picture += row[x] ? '#' : '.';
  return picture;
}

// The bar at about 45 % (a download about half done): filled from the left, or from the right
// in a right-to-left language.
class ProgressBarTest : public SetupFlowTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(ProgressBarTest, AtAboutFortyFivePercentTheFillRunsFromTheLanguagesSide) {
  language_ = GetParam();
  SlowerDownload slower;
  Start();
  const RECT bar = PreviewRects(L"main", language_, 1).at(L"progress_download");
  Click(L"btn_install");
  WaitForSlowDownload(SlowerDownload::kAddress);
  std::vector<bool> row;
  ASSERT_TRUE(realinput::PumpUntil(
      [&] {
        row = BarFillRow(window_, bar);
        return FilledPercent(row) >= 40 && FilledPercent(row) <= 50;
      },
      60000))
      << Picture(row);
  EXPECT_TRUE(FilledFrom(row, language_ == L"Arabic")) << Picture(row);
  Photograph(L"progress-page-45-" + language_);
  EXPECT_EQ(ExitCode(120000), 0u);
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgressBarTest, ::testing::Values(L"English", L"Arabic"),
                         [](const auto& info) { return encoding::WideToUtf8(info.param); });

// The size of the installer is asked for three seconds; the drive goes meanwhile, so the
// free-space query that follows fails.
TEST_F(SetupFlowTest, AFailedFreeSpaceQueryLeavesTheProgressPageAtZeroAndQuittingWorks) {
  MappedDrive going(L'Q', L"tmpfs 1024");
  ASSERT_TRUE(going.ok());
  Redirect late("producturl-redirect-late");
  Start();
  ChooseInstallFolder(L"Q:\\");
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("get file size begin")) << log_->Text();
  ASSERT_TRUE(going.Remove());
  ASSERT_TRUE(WaitForLog("OnClickInstall\xA3\xBAGetFreeSize Failed")) << log_->Text();
  EXPECT_TRUE(LoggedInOrder({"sel path:Q:\\", "get file size end", "get disk size begin", "get disk size end",
                             "OnClickInstall\xA3\xBAGetFreeSize Failed"}));
  realinput::PumpUntil([] { return false; }, 1500);
  EXPECT_EQ(log_->Text().find("Download...."), std::string::npos) << log_->Text();
  const RECT bar = PreviewRects(L"main", language_, 1).at(L"progress_download");
  EXPECT_EQ(FilledPercent(BarFillRow(window_, bar)), 0);
  Photograph(L"progress-page-no-free-space-figure");
  Key(L"alt+F4");
  HWND quit = WaitForMessageBox(20000);
  ASSERT_NE(quit, nullptr);
  Answer(quit, IDYES);
  EXPECT_EQ(ExitCode(20000), 0u);
}

// The banner tests: the feed's three banners served, a download and an installation that last,
// Install clicked and the first banner on show.
class BannerFlowTest : public SetupFlowTest {
 protected:
  void StartAndInstall(const wchar_t* executable = L"VandrelSetup-local.exe", const wchar_t* installMs = L"8000") {
    SetEnvironmentVariableW(L"NEXVALE_STANDIN_INSTALL_MS", installMs);
    Start(executable);
    const RECT area = PreviewRects(L"main", L"English", 1).at(L"banner");
    middle_ = POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ClientToScreen(window_, &middle_);
    // The third choice dot of the skin that has them (tests/e2e/win32/indicator_banner.xml).
    thirdDot_ = POINT{285 + 40 + 6, 262 + 6};
    ClientToScreen(window_, &thirdDot_);
    Click(L"btn_install");
    ASSERT_TRUE(WaitForLog("get image finished.")) << log_->Text();
    // The first banner within about a second of the fetch's end.
    ASSERT_TRUE(realinput::PumpUntil([&] { return ShownAt(middle_) == Shown::kRed; }, 1500)) << "no first banner";
  }

  // One rotation period between two changes seen by sampling: never less than the period less
  // a sample's spacing; a busy machine may show a change late, so the bound above is generous.
  static void ExpectOnePeriod(DWORD between, const std::string& seen) {
    EXPECT_GE(between, 4000u - 600u) << seen;
    EXPECT_LE(between, 4000u + 2000u) << seen;
  }

  // The banner's colour every 250 ms while `going` holds for the time since sampling began.
  std::vector<Change> SampleBanner(const std::function<bool(DWORD)>& going) const {
    std::vector<Change> changes;
    const DWORD start = GetTickCount();
    while (going(GetTickCount() - start)) {
      const Shown now = ShownAt(middle_);
      if (changes.empty() || changes.back().shown != now) changes.push_back({now, GetTickCount() - start});
      realinput::PumpUntil([] { return false; }, 250);
    }
    return changes;
  }

  ServedBanners banners_{ServedBanners::Solid()};
  SlowDownload slow_;
  POINT middle_{}, thirdDot_{};
};

TEST_F(BannerFlowTest, BannersRotateEveryFourSecondsWhileTheSetupWorks) {
  // Four banners take 12 s; the installation alone lasts longer, however fast the download is.
  StartAndInstall(L"VandrelSetup-local.exe", L"14000");
  EXPECT_EQ(ShownAt(thirdDot_), Shown::kRed) << "the shipped skin shows a choice dot";
  const std::vector<Change> changes = SampleBanner(
      [&](DWORD elapsed) { return elapsed < 40000 && log_->Text().find("InstallExeFinish") == std::string::npos; });
  // One banner per period, in the feed's order.
  const std::string seen = Describe(changes);
  ASSERT_GE(changes.size(), 4u) << seen;
  EXPECT_EQ(changes[0].shown, Shown::kRed) << seen;
  const Shown order[] = {Shown::kRed, Shown::kGreen, Shown::kBlue};
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].shown, order[i % 3]) << seen;
    ExpectOnePeriod(changes[i].at - changes[i - 1].at, seen);
  }
  // The finished page keeps its banner: the rotation's timer ends with the installation.
  EXPECT_TRUE(WaitForLog("banner rotation stopped")) << log_->Text();
  EXPECT_TRUE(LoggedInOrder({"InstallExeFinish", "banner rotation stopped"}));
  EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(BannerFlowTest, AChoiceDotShowsItsBannerAtOnceAndTheNextAFullPeriodLater) {
  StartAndInstall(L"indicator\\VandrelSetup-local.exe");
  realinput::PumpUntil([] { return false; }, 1000);
  ASSERT_TRUE(realinput::ClickAt(thirdDot_.x, thirdDot_.y));
  std::vector<Change> changes = SampleBanner([](DWORD elapsed) { return elapsed < 6000; });
  // Blue at once (the first sample may still be the red before the click); after it the
  // rotation goes on from the third banner to the first, a full period after the click.
  if (!changes.empty() && changes.front().shown == Shown::kRed) changes.erase(changes.begin());
  ASSERT_EQ(changes.size(), 2u) << Describe(changes);
  EXPECT_EQ(changes[0].shown, Shown::kBlue) << Describe(changes);
  EXPECT_LE(changes[0].at, 1500u) << "not at once: " << Describe(changes);
  EXPECT_EQ(changes[1].shown, Shown::kRed) << Describe(changes);
  ExpectOnePeriod(changes[1].at, Describe(changes));
  EXPECT_EQ(ExitCode(), 0u);
}

// The banner cache across runs: the first run downloads the feed's pictures; the next, with the
// same feed, shows the first of them from the cache and downloads none.
TEST_F(BannerFlowTest, ASecondRunShowsTheCachedBannersWithoutDownloadingAny) {
  StartAndInstall();
  QuitWhileDownloading();
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(testsupport::PathExists(ServedBanners::CacheFolder() + L"pr_" + std::to_wstring(n) + L".png")) << n;
  const testsupport::Appended served = PortsLog();
  FollowLog();
  StartAndInstall();
  QuitWhileDownloading();
  EXPECT_NE(served.Text().find("GET /downloader/carousel?pid=16&lang=English"), std::string::npos) << served.Text();
  EXPECT_EQ(served.Text().find("GET /banners/"), std::string::npos) << served.Text();
}

// Whether the banner shows the skin's default picture, by a grid of points compared with the
// picture's own pixels.
::testing::AssertionResult ShowsTheDefaultBanner(HWND window, const std::wstring& language) {
  const std::string bytes =
      testsupport::ReadFileBytes(encoding::Utf8ToWide(NEXVALE_SOURCE_DIR) + L"/resources/skin/img/default.png");
  SkinUI::UIPixelImage picture;
  std::wstring error;
  if (!SkinUI::DecodeImageBytes(bytes.data(), bytes.size(), 0, picture, error))
    return ::testing::AssertionFailure() << "default.png: " << encoding::WideToUtf8(error);
  const RECT area = PreviewRects(L"main", language, 1).at(L"banner");
  for (int y = 20; y < picture.height; y += 60) {
    for (int x = 20; x < picture.width; x += 90) {
      POINT at{area.left + x, area.top + y};
      ClientToScreen(window, &at);
      const COLORREF shown = ScreenPixel(at);
      const uint32_t want = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      const int dr = std::abs(GetRValue(shown) - static_cast<int>((want >> 16) & 0xFF));
      const int dg = std::abs(GetGValue(shown) - static_cast<int>((want >> 8) & 0xFF));
      const int db = std::abs(GetBValue(shown) - static_cast<int>(want & 0xFF));
      if (dr > 8 || dg > 8 || db > 8)
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") of the banner the screen shows "
                                             << std::hex << shown << ", the default picture " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

// A feed that is not JSON: no picture is fetched, the empty cache stays empty, and the banner
// keeps the skin's default picture after the rotation's first look.
TEST_F(SetupFlowTest, ABannerFeedThatIsNotJsonKeepsTheDefaultPicture) {
  ServedBanners feed(ServedBanners::RawFeed{"<html><body>down for maintenance</body></html>"});
  SlowDownload slow;
  Start();
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("get image finished.")) << log_->Text();
  EXPECT_TRUE(LoggedInOrder({"get image start.",
                             "downloader/carousel?pid=16&lang=English is not JSON (46 bytes), "
                             "no image fetched.",
                             "get image finished."}));
  realinput::PumpUntil([] { return false; }, 2500);  // two ticks of the rotation's start timer
  EXPECT_TRUE(ShowsTheDefaultBanner(window_, language_));
  Photograph(L"progress-page-default-banner");
  for (const wchar_t* file : {L"pr_1.png", L"pr_1.png.part"})
    EXPECT_FALSE(testsupport::PathExists(ServedBanners::CacheFolder() + file)) << encoding::WideToUtf8(file);
  QuitWhileDownloading();
}

// The maker's TLS host shows a certificate from an authority no one trusts. The setup takes
// nothing from it and asks nothing of it over plain HTTP instead: no banner, no analytics event;
// its log says for each request which TLS connection it refused. The installer comes from the
// download server, here the plain-HTTP-only server on 127.0.0.2 the alternative address
// redirects to, and the installation completes.
TEST_F(SetupFlowTest, AnUntrustedMakerCertificateGivesNoBannerNoEventAndNoPlainRetryAndTheInstallCompletes) {
  ServedBanners banners(ServedBanners::Solid());
  Redirect download("producturl-redirect-plain-only");
  const testsupport::UntrustedMakerCertificate untrusted;
  const testsupport::Appended served = PortsLog();
  Start();
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("get image finished.")) << log_->Text();
  realinput::PumpUntil([] { return false; }, 2500);  // two ticks of the rotation's start timer
  EXPECT_TRUE(ShowsTheDefaultBanner(window_, language_));
  Photograph(L"progress-page-untrusted-maker");
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));

  // Windows names the refused check and the certificate; Wine reports a failed channel only
  // (tests/tool/win32/WinHttpRequestTest.cpp shows the words).
  EXPECT_TRUE(LoggedInOrder({"get image start.",
                             "request refused, url[https://localhost/downloader/carousel?pid=16&lang=English]: ",
                             "; no plain-HTTP attempt.", "get image finished."}));
  EXPECT_TRUE(LoggedInOrder(
      {"get redirect Url:http://127.0.0.2/data-recovery/vandrel-for-win.exe", "HttpDownloadEnd\xA3\xBASuccess"}));
  // Each of the three events was refused, and the setup went on.
  const std::string log = log_->Text();
  std::size_t events = 0;
  const std::string event =
      "[CWinHttp] request refused, url[https://localhost/mp/collect?measurement_id=G-LOCALTEST1&"
      "api_secret=LocalCollectorSecret01]: ";
  for (std::size_t at = log.find(event); at != std::string::npos; at = log.find(event, at + 1)) ++events;
  EXPECT_EQ(events, 3u) << log;
  ExpectEvents({});
  for (int n = 1; n <= 3; ++n)
    EXPECT_FALSE(testsupport::PathExists(ServedBanners::CacheFolder() + L"pr_" + std::to_wstring(n) + L".png")) << n;

  // Nothing reached nginx on 443, and nothing of the maker's came over plain HTTP on 80; the
  // installer did, from 127.0.0.2.
  EXPECT_TRUE(Served(served, {"127.0.0.2:80 GET /data-recovery/vandrel-for-win.exe"}));
  for (const std::string& line : served.Lines()) {
    EXPECT_FALSE(line.starts_with("127.0.0.1:443 ")) << line;
    for (const char* maker : {" /downloader/", " /banners/", " /mp/"})
      EXPECT_EQ(line.find(maker), std::string::npos) << line;
  }
}

// The first page and the progress page in pinned states, compared with reviewed pictures
// (tests/e2e/references/) by cells: the test world's Wine, prefix and fonts; the window active
// with the pointer on its left margin; the focus where the page puts it; a one-banner feed; the download held
// at 0 % by a server that announces the file and then sends nothing. With
// NEXVALE_E2E_REFERENCES=write the captures become the references instead
// (scripts/e2e-references.sh regenerates them for review).
class PinnedScreenTest : public SetupFlowTest, public ::testing::WithParamInterface<const wchar_t*> {
 protected:
  static bool Writing() { return mappeddrive::Env(L"NEXVALE_E2E_REFERENCES") == L"write"; }

  // Photographs the window with the pointer on its left margin and compares the picture with its
  // reference cell by cell (tests/support/ScreenCells.h), leaving out the controls named in
  // `varying` and a 3-pixel ring around them.
  void ExpectLooksAsReviewed(const std::wstring& name, const std::vector<std::wstring>& varying = {}) {
    POINT margin{4, 180};
    ClientToScreen(window_, &margin);
    ASSERT_TRUE(realinput::Xdotool(L"mousemove " + std::to_wstring(margin.x) + L" " + std::to_wstring(margin.y)));
    ASSERT_TRUE(realinput::WaitForeground(window_, 5000)) << "the setup's window is not the active one";
    std::vector<testsupport::ScreenMask> masks;
    for (const std::wstring& control : varying) {
      const RECT r = PreviewRects(L"main", language_, 0).at(control);
      masks.push_back({r.left - 3, r.top - 3, r.right + 3, r.bottom + 3});
    }
    Photograph(L"pinned-" + name);
    const std::wstring capture = testsupport::BuildBinFolder() + L"..\\flow\\pinned-" + name + L".png";
    const std::wstring reference =
        encoding::Utf8ToWide(NEXVALE_SOURCE_DIR) + L"/tests/e2e/references/" + name + L".png";
    if (Writing()) {
      CreateDirectoryW((encoding::Utf8ToWide(NEXVALE_SOURCE_DIR) + L"/tests/e2e/references").c_str(), nullptr);
      ASSERT_TRUE(CopyFileW(capture.c_str(), reference.c_str(), FALSE)) << GetLastError();
      std::printf("reference written: tests/e2e/references/%s.png\n", encoding::WideToUtf8(name).c_str());
      return;
    }
    SkinUI::UIPixelImage shown, reviewed;
    ASSERT_TRUE(Decode(capture, shown)) << "capture " << encoding::WideToUtf8(capture);
    ASSERT_TRUE(Decode(reference, reviewed))
        << "no reference " << encoding::WideToUtf8(reference) << " (scripts/e2e-references.sh makes it)";
    const testsupport::CellComparison compared = testsupport::CompareByCells(
        {shown.width, shown.height, &shown.pixels}, {reviewed.width, reviewed.height, &reviewed.pixels}, masks);
    std::printf("%s: the most differing pixels in a cell: %d\n", encoding::WideToUtf8(name).c_str(),
                compared.worstCount);
    EXPECT_TRUE(compared.Passed()) << encoding::WideToUtf8(name) << ": " << compared.Describe() << "; see "
                                   << encoding::WideToUtf8(capture);
  }

  static bool Decode(const std::wstring& file, SkinUI::UIPixelImage& image) {
    if (!testsupport::PathExists(file)) return false;
    const std::string bytes = testsupport::ReadFileBytes(file);
    std::wstring error;
    return SkinUI::DecodeImageBytes(bytes.data(), bytes.size(), 0, image, error);
  }
};

TEST_P(PinnedScreenTest, TheFirstAndTheProgressPageLookAsReviewed) {
  language_ = GetParam();
  ServedBanners banner(std::vector<std::string>{ServedBanners::Promotional()[0]});
  Redirect stalled("producturl-redirect-stall");
  Start();
  // Whether Install shows its focus look depends on when the display's focus reached the window,
  // which a display without a window manager leaves to chance (seen both ways in English).
  ExpectLooksAsReviewed(L"first-page-" + language_, {L"btn_install"});
  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Downloading")) << log_->Text();
  ASSERT_TRUE(WaitForLog("get image finished.")) << log_->Text();
  realinput::PumpUntil([] { return false; }, 2500);  // the rotation's start timer shows the banner
  ExpectLooksAsReviewed(L"progress-page-" + language_);
  EXPECT_EQ(log_->Text().find("HttpDownloadEnd"), std::string::npos) << "the held download ended";
  QuitWhileDownloading();
  if (Writing()) GTEST_SKIP() << "references written, nothing compared";
}

INSTANTIATE_TEST_SUITE_P(Languages, PinnedScreenTest, ::testing::Values(L"English", L"Arabic"),
                         [](const auto& info) { return encoding::WideToUtf8(info.param); });

// The happy path with the maker site's promotional banners, one state after another, as the demo
// (scripts/demo.sh) shows it: each step is printed ("demo: ...") and photographed
// ("flow/demo-N-....png"). NEXVALE_DEMO_PAUSE_MS holds the first page that long for a viewer.
class HappyPathTour : public SetupFlowTest {
 protected:
  void Step(const std::string& what, const std::wstring& picture) {
    const std::wstring name = L"demo-" + std::to_wstring(++steps_) + L"-" + picture;
    Photograph(name);
    std::printf("demo: %d. %s (picture %s.png)\n", steps_, what.c_str(), encoding::WideToUtf8(name).c_str());
    std::fflush(stdout);
  }

  // Waits until the banner shows the promotional picture whose probe colour is `rgb`.
  bool WaitForBanner(COLORREF rgb, int ms) {
    return realinput::PumpUntil(
        [&] {
          const COLORREF shown = ScreenPixel(probe_);
          return std::abs(GetRValue(shown) - GetRValue(rgb)) + std::abs(GetGValue(shown) - GetGValue(rgb)) +
                     std::abs(GetBValue(shown) - GetBValue(rgb)) <
                 24;
        },
        ms);
  }

  POINT probe_{};
  int steps_ = 0;
};

TEST_F(HappyPathTour, FromTheFirstPageToTheStartedProductWithPromotionalBanners) {
  SetEnvironmentVariableW(L"NEXVALE_STANDIN_INSTALL_MS", L"8000");
  ServedBanners banners(ServedBanners::Promotional());
  // The slower copy, so that both banner pictures show the download under way.
  SlowerDownload slower;
  Start();
  // A point where the three pictures differ (their tinted discs): (560, 145) of the banner.
  const RECT area = PreviewRects(L"main", language_, 1).at(L"banner");
  probe_ = POINT{area.left + 560, area.top + 145};
  ClientToScreen(window_, &probe_);
  Step("the first page: licence ticked, Install", L"first-page");
  realinput::PumpUntil([] { return false; }, _wtoi(mappeddrive::Env(L"NEXVALE_DEMO_PAUSE_MS").c_str()));

  Click(L"btn_install");
  ASSERT_TRUE(WaitForLog("get image finished.")) << log_->Text();
  ASSERT_TRUE(WaitForBanner(RGB(201, 228, 240), 3000)) << "no first banner";
  Step("downloading from the maker site; the feed's first banner", L"progress-banner-1");
  ASSERT_TRUE(WaitForBanner(RGB(208, 213, 251), 6000)) << "no second banner";
  Step("four seconds later the second banner; the download goes on", L"progress-banner-2");
  ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Installing")) << log_->Text();
  Step("the signed installer checked and running silently; its progress fills the bar from 90 %", L"installing");
  ASSERT_TRUE(WaitForLog("InstallExeFinish")) << log_->Text();
  Step("installed: the installed page opens, the product starts, the setup closes", L"finished");

  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
  EXPECT_EQ(BrowserOpened(), "https://localhost/producturl?key=installed&pid=16&lang=english&custom=com_english");
  for (const char* event : {"Downloader_Start_Install", "Downloader_Installed", "Installed_Succeed"})
    EXPECT_NE(collector_->Text().find(event), std::string::npos) << event;
  std::printf(
      "demo: the setup ended with exit code 0; the product stand-in runs; the collector received the three "
      "events\n");
}

}  // namespace
