// The setup as a screen reader meets it: harness_tool reads the skinned windows through their
// accessible objects from another process, performs their default actions and follows the focus,
// as a reader does. The objects are checked against the skin preview's rectangles of the
// controls they stand for, so a reader's "Install" is where the Install button is drawn.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "installer/SystemInfo.h"
#include "tests/skin_ui/win32/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/win32/Processes.h"
#include "tests/Window/win32/PreviewRects.h"
#include "tests/e2e/win32/SetupFolders.h"
#include "tests/e2e/win32/StartFromUnix.h"

namespace {

using previewrects::PreviewRects;
using previewrects::Quoted;

constexpr DWORD kStartMs = 30000;
constexpr int kFlowMs = 60000;
constexpr long kFocusable = 0x100000, kFocused = 0x4, kChecked = 0x10;

// What the tests expect of a language: the window's title and the texts of text.ini.
struct Language {
  const wchar_t* name;
  const wchar_t* title;
  const wchar_t* install;
  const wchar_t* licence;  // with the markup left out and the brand filled in
  const wchar_t* customise;
  const wchar_t* minimise;
  const wchar_t* close;
  const wchar_t* stop;
  const wchar_t* yes;
  const wchar_t* no;
};
const Language kEnglish{L"English",
                        L"Vandrel Data Recovery Setup",
                        L"Install",
                        L"I've read and agreed to Vandrel License Agreement",
                        L"Customize Installation",
                        L"Minimize",
                        L"Close",
                        L"Stop",
                        L"Yes",
                        L"No"};
const Language kArabic{L"Arabic",     L"إعداد Vandrel Data Recovery",
                       L"تثبيت",      L"لقد قرأت اتفاقية ترخيص Vandrel وأوافق عليها",
                       L"تثبيت مخصص", L"تصغير",
                       L"إغلاق",      L"إيقاف",
                       L"نعم",        L"لا"};

// Names the case in ctest's list by its language rather than an address.
void PrintTo(const Language* language, std::ostream* out) { *out << encoding::WideToUtf8(language->name); }

using e2e::ProductFolder;
using e2e::WorkFolder;
std::wstring HarnessTool() { return Quoted(testsupport::BuildBinFolder() + L"harness_tool.exe"); }

// One object as harness_tool prints it.
struct Object {
  std::wstring role, name, value, action;
  long state = 0;
  RECT box{};
};

struct Tree {
  std::wstring name, role, value;  // the window's; its value says what the window is doing
  std::vector<Object> objects;
  std::string printed;
};

// What a reader reads of a window: `window` is "accessible-tree TITLE" or
// "accessible-tree-class CLASS".
Tree ReadTree(const std::wstring& command, const std::wstring& window) {
  DWORD code = 0;
  Tree tree;
  tree.printed = realinput::RunAndRead(HarnessTool() + L" " + command + L" " + Quoted(window) + L" 10", code, 30000);
  EXPECT_EQ(code, 0u) << tree.printed;
  for (const std::wstring& line : previewrects::Lines(tree.printed)) {
    const auto f = previewrects::SplitTabs(line);
    if (f.size() == 5 && f[0] == L"window") {
      tree.name = f[1];
      tree.role = f[2];
      tree.value = f[4];
    } else if (f.size() == 11 && f[0] == L"object") {
      tree.objects.push_back(Object{f[2], f[3], f[4], f[10], std::stol(f[5]),
                                    RECT{std::stoi(f[6]), std::stoi(f[7]), std::stoi(f[8]), std::stoi(f[9])}});
    } else {
      ADD_FAILURE() << "unexpected line: " << encoding::WideToUtf8(line);
    }
  }
  return tree;
}

// A control's rectangle in `window`'s client area on the screen.
RECT OnScreen(HWND window, const RECT& client) {
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  ClientToScreen(window, &corners[0]);
  ClientToScreen(window, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool Covers(const RECT& a, const RECT& b) {
  return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1 &&
         std::abs(a.bottom - b.bottom) <= 1;
}

// The objects of `tree` that cover `box`.
std::vector<const Object*> At(const Tree& tree, const RECT& box) {
  std::vector<const Object*> found;
  for (const Object& object : tree.objects)
    if (Covers(object.box, box)) found.push_back(&object);
  return found;
}

// The one object covering the control `control` of `rects` in `window`; null (the test failed)
// when none or several do.
const Object* ObjectOf(const Tree& tree, HWND window, const std::map<std::wstring, RECT>& rects,
                       const std::wstring& control) {
  const auto found = rects.find(control);
  if (found == rects.end()) {
    ADD_FAILURE() << "the preview has no " << encoding::WideToUtf8(control);
    return nullptr;
  }
  const auto objects = At(tree, OnScreen(window, found->second));
  if (objects.size() != 1) {
    ADD_FAILURE() << objects.size() << " objects where " << encoding::WideToUtf8(control) << " is drawn:\n"
                  << tree.printed;
    return nullptr;
  }
  return objects.front();
}

// The percentage of a progress value such as "42 %"; -1 when it is none.
int Percent(const std::wstring& value) {
  std::size_t digits = 0;
  while (digits < value.size() && iswdigit(value[digits])) ++digits;
  std::wstring rest = value.substr(digits);
  if (digits == 0 || digits > 3 || (rest != L"%" && rest != L" %")) return -1;
  const int percent = std::stoi(value.substr(0, digits));
  return percent <= 100 ? percent : -1;
}

// A harness_tool command left running while the test goes on; it is waited for on request.
class Running {
 public:
  explicit Running(const std::wstring& arguments) {
    started_ = realinput::StartReading(HarnessTool() + L" " + arguments, process_, output_);
  }
  ~Running() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 9);
    realinput::CloseStarted(process_);
    CloseHandle(output_);
  }
  bool started() const { return started_; }
  // Reads its output until a line `line` came or the output ended; true when it came.
  bool ReadUntilLine(const std::string& line) {
    for (;;) {
      if (out_.find(line + "\n") != std::string::npos || out_.find(line + "\r\n") != std::string::npos) return true;
      if (!ReadSome()) return false;
    }
  }
  // Its whole output and exit code once it ended within `ms`.
  std::string Finish(DWORD ms, DWORD& code) {
    while (ReadSome()) {
    }
    code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0) GetExitCodeProcess(process_.hProcess, &code);
    return out_;
  }
  bool EndedWithin(DWORD ms, DWORD& code) {
    code = static_cast<DWORD>(-1);
    return realinput::PumpUntil([&] { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; },
                                static_cast<int>(ms)) &&
           GetExitCodeProcess(process_.hProcess, &code);
  }

 private:
  bool ReadSome() {
    char buffer[4096];
    DWORD got = 0;
    if (!ReadFile(output_, buffer, sizeof(buffer), &got, nullptr) || got == 0) return false;
    out_.append(buffer, got);
    return true;
  }

  bool started_ = false;
  PROCESS_INFORMATION process_{};
  HANDLE output_ = nullptr;
  std::string out_;
};

// While it lives, the maker site's alternative address redirects to its slower copy of the
// installer (about 4 MiB at 16 KiB/s per connection), so the progress page stays long enough for
// a reader to read it twice, stop and go on (the 64 KiB/s copy is done in about five seconds).
class SlowerDownload {
 public:
  SlowerDownload() { testsupport::ServeFile("producturl-redirect-slower", "on"); }
  ~SlowerDownload() {
    DeleteFileW(
        (encoding::AnsiToWide(testsupport::WorldPath("NEXVALE_TEST_WWW")) + L"\\producturl-redirect-slower").c_str());
  }
};

class AccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(testsupport::WorldIsUp(why)) << why;
    e2e::StartFromNothing();
    log_ = std::make_unique<testsupport::Appended>(WorkFolder() + L"Log\\nexvale_down.log");
  }

  void TearDown() override {
    if (HasFailure()) std::printf("the setup's log of the case:\n%s\n", log_->Text().c_str());
  }

  // Starts the local setup in `language` and waits for its first page in front.
  void Start(const Language& language) {
    language_ = &language;
    const std::wstring executable = testsupport::BuildBinFolder() + L"VandrelSetup-local.exe";
    if (&language == &kArabic) {
      // Wine takes the interface language from the Unix locale, which only a Unix parent sets.
      window_ = e2e::StartFromUnix(setup_, executable, L"LC_ALL=ar_SA.UTF-8", language.title, kStartMs);
    } else {
      ASSERT_TRUE(setup_.Start(executable));
      window_ = testsupport::WaitForWindow(language.title, kStartMs);
    }
    ASSERT_NE(window_, nullptr) << "no setup window";
    ASSERT_TRUE(setup_.WaitUntilIdle(kStartMs));
    ASSERT_TRUE(realinput::WaitForeground(window_, 10000));
  }

  Tree MainTree() const { return ReadTree(L"accessible-tree", language_->title); }

  // Performs the default action of the object named `name`, as a reader does.
  void Do(const std::wstring& command, const std::wstring& window, const std::wstring& name) {
    DWORD code = 0;
    const std::string out = realinput::RunAndRead(
        HarnessTool() + L" " + command + L" " + Quoted(window) + L" " + Quoted(name), code, 30000);
    ASSERT_EQ(code, 0u) << "no action on " << encoding::WideToUtf8(name) << ": " << out;
  }

  bool WaitForLog(const std::string& text, int ms = kFlowMs) {
    return realinput::PumpUntil([&] { return log_->Text().find(text) != std::string::npos; }, ms);
  }

  // Waits until the slower download has run for a while.
  void WaitForSlowerDownload() {
    ASSERT_TRUE(WaitForLog("get redirect Url:https://localhost/slower-site/")) << log_->Text();
    ASSERT_TRUE(WaitForLog("UpdateWindowSate:kWindow_Downloading"));
    realinput::PumpUntil([] { return false; }, 2000);
    ASSERT_EQ(log_->Text().find("HttpDownloadEnd"), std::string::npos) << "the download was not slow";
  }

  // The progress page's bar as a reader reads it, and its percentage (-1 when there is none).
  int ReadProgress(const std::map<std::wstring, RECT>& page) {
    const Tree tree = MainTree();
    const Object* bar = ObjectOf(tree, window_, page, L"progress_download");
    if (!bar) return -1;
    EXPECT_EQ(bar->role, L"progress bar");
    const int percent = Percent(bar->value);
    EXPECT_GE(percent, 0) << "value \"" << encoding::WideToUtf8(bar->value) << "\"";
    return percent;
  }

  const Language* language_ = &kEnglish;
  testsupport::ChildProcess setup_;
  HWND window_ = nullptr;
  std::unique_ptr<testsupport::Appended> log_;
};

class AccessibilityFirstPageTest : public AccessibilityTest, public ::testing::WithParamInterface<const Language*> {};

TEST_P(AccessibilityFirstPageTest, EachObjectIsWhereItsControlIsDrawnAndTheClosedPanelHasNone) {
  const Language& language = *GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(language));
  const Tree tree = MainTree();
  EXPECT_EQ(tree.name, language.title);
  EXPECT_EQ(tree.role, L"client");

  // The first page's controls a reader meets, and nothing else: the closed customise panel's
  // path field and Browse button are not read. Every one has a name; the licence check box's
  // is only required to be there.
  struct Expected {
    const wchar_t* control;
    const wchar_t* role;
    const wchar_t* name;
  };
  const Expected expected[] = {
      {L"label_product", L"static text", L"Vandrel Data Recovery"},
      {L"btn_install", L"push button", language.install},
      {L"chk_agree", L"check button", nullptr},
      {L"btn_lisence", L"push button", language.licence},
      {L"chk_fold", L"check button", language.customise},
      {L"minbtn", L"push button", language.minimise},
      {L"closebtn", L"push button", language.close},
  };
  const auto rects = PreviewRects(L"main", language.name);
  ASSERT_EQ(tree.objects.size(), std::size(expected)) << tree.printed;
  for (const Expected& control : expected) {
    SCOPED_TRACE(encoding::WideToUtf8(control.control));
    const Object* object = ObjectOf(tree, window_, rects, control.control);
    if (!object) continue;
    EXPECT_EQ(object->role, control.role);
    if (control.name)
      EXPECT_EQ(object->name, control.name);
    else
      EXPECT_FALSE(object->name.empty());
  }
  if (const Object* install = ObjectOf(tree, window_, rects, L"btn_install"))
    EXPECT_EQ(install->state & (kFocusable | kFocused), kFocusable | kFocused) << install->state;
  if (const Object* agree = ObjectOf(tree, window_, rects, L"chk_agree"))
    EXPECT_EQ(agree->state & kChecked, kChecked) << "the licence box is ticked from the start";
  if (const Object* customise = ObjectOf(tree, window_, rects, L"chk_fold"))
    EXPECT_EQ(customise->state & kChecked, 0) << "the panel is closed";
  for (const Object& object : tree.objects) EXPECT_NE(object.role, L"editable text") << tree.printed;
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityFirstPageTest, ::testing::Values(&kEnglish, &kArabic),
                         [](const auto& info) { return encoding::WideToUtf8(info.param->name); });

TEST_F(AccessibilityTest, InstallPressedThroughTheReaderDownloadsAndInstalls) {
  ASSERT_NO_FATAL_FAILURE(Start(kEnglish));
  Do(L"accessible-do", kEnglish.title, kEnglish.install);
  ASSERT_TRUE(WaitForLog("HttpDownloadEnd\xA3\xBASuccess")) << log_->Text();
  DWORD code = 12345;
  EXPECT_TRUE(setup_.Wait(kFlowMs, code)) << "the setup is still running";
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(testsupport::PathExists(ProductFolder() + L"product_started.txt"));
}

TEST_F(AccessibilityTest, WhileDownloadingTheReaderReadsTheProgressAndAnswersTheStopQuestion) {
  SlowerDownload slower;
  ASSERT_NO_FATAL_FAILURE(Start(kEnglish));
  Do(L"accessible-do", kEnglish.title, kEnglish.install);
  ASSERT_NO_FATAL_FAILURE(WaitForSlowerDownload());
  const auto page = PreviewRects(L"main", kEnglish.name, 1);

  const int before = ReadProgress(page);
  realinput::PumpUntil([] { return false; }, 3000);
  const int later = ReadProgress(page);
  EXPECT_GT(later, before) << "the bar's value does not follow the download";
  // The window says what it is doing, as its status line does.
  EXPECT_EQ(MainTree().value, L"Installing...");

  // Stop opens the question; the reader's call is not held while it shows.
  Running stop(L"accessible-do " + Quoted(kEnglish.title) + L" " + Quoted(kEnglish.stop));
  ASSERT_TRUE(stop.started());
  HWND question = nullptr;
  ASSERT_TRUE(realinput::PumpUntil(
      [&] { return (question = FindWindowW(L"WinStopInstallBox", nullptr)) != nullptr && IsWindowVisible(question); },
      20000))
      << "no stop question";
  DWORD code = 0;
  const bool returned = stop.EndedWithin(10000, code);
  EXPECT_TRUE(returned) << "the reader's call waits while the question shows";

  const Tree asked = ReadTree(L"accessible-tree-class", L"WinStopInstallBox");
  const auto dialog = PreviewRects(L"WinStopInstallBox", kEnglish.name);
  if (const Object* yes = ObjectOf(asked, question, dialog, L"btn_stop_ok")) {
    EXPECT_EQ(yes->role, L"push button");
    EXPECT_EQ(yes->name, kEnglish.yes);
  }
  if (const Object* no = ObjectOf(asked, question, dialog, L"btn_stop_no")) {
    EXPECT_EQ(no->role, L"push button");
    EXPECT_EQ(no->name, kEnglish.no);
  }

  // No closes the question and the download goes on.
  Do(L"accessible-do-class", L"WinStopInstallBox", kEnglish.no);
  ASSERT_TRUE(realinput::PumpUntil([&] { return !IsWindow(question); }, 10000)) << "the question stays";
  if (!returned) EXPECT_TRUE(stop.EndedWithin(10000, code)) << "the reader's call on Stop never returns";
  EXPECT_EQ(code, 0u) << "Stop pressed by the reader failed";
  const int resumed = ReadProgress(page);
  realinput::PumpUntil([] { return false; }, 4000);
  EXPECT_GT(ReadProgress(page), resumed) << "the download does not go on after No";
  EXPECT_EQ(log_->Text().find("HttpDownloadEnd"), std::string::npos) << log_->Text();
}

TEST_F(AccessibilityTest, TabMovesAReadersFocusThroughTheFocusableObjectsInOrder) {
  ASSERT_NO_FATAL_FAILURE(Start(kEnglish));
  const Tree tree = MainTree();
  // The reader is told, Tab after Tab, of the focusable objects after the focused one, in the
  // tree's order (the window's Tab walk), wrapping round.
  std::vector<const Object*> focusable;
  std::size_t focused = 0;
  for (const Object& object : tree.objects) {
    if (!(object.state & kFocusable)) continue;
    if (object.state & kFocused) focused = focusable.size();
    focusable.push_back(&object);
  }
  ASSERT_GE(focusable.size(), 4u) << tree.printed;
  ASSERT_EQ(focusable[focused]->name, kEnglish.install) << tree.printed;
  std::vector<std::string> expected;
  for (std::size_t step = 1; step <= 3; ++step)
    expected.push_back(encoding::WideToUtf8(focusable[(focused + step) % focusable.size()]->name));
  ASSERT_EQ(expected.back(), encoding::WideToUtf8(kEnglish.customise)) << tree.printed;

  Running follow(L"accessible-focus " + Quoted(kEnglish.title) + L" 8");
  ASSERT_TRUE(follow.started());
  ASSERT_TRUE(follow.ReadUntilLine("ready"));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(realinput::Xdotool(realinput::PointerOver(window_) + L" key Tab"));
    realinput::PumpUntil([] { return false; }, 300);
  }
  DWORD code = 0;
  const std::string out = follow.Finish(20000, code);
  EXPECT_EQ(code, 0u) << out;
  std::vector<std::string> told;
  for (const std::wstring& line : previewrects::Lines(out))
    if (line != L"ready") told.push_back(encoding::WideToUtf8(line));
  EXPECT_EQ(told, expected);

  // The focus did move, whatever the reader was told.
  const Tree after = MainTree();
  bool customiseFocused = false;
  for (const Object& object : after.objects)
    if (object.name == kEnglish.customise) customiseFocused = (object.state & kFocused) != 0;
  EXPECT_TRUE(customiseFocused) << after.printed;
}

}  // namespace
