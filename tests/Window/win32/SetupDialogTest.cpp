// The disk-space and stop dialogs as a user meets them: dialog_host opens one over its owner
// window on its UI thread, and each case drives it with xdotool at the rectangles the skin
// preview prints for that language's skin, with drives of the prefix mapped for it (a small
// tmpfs, a read-only mount). The host reports the texts, tooltips, result and path buffer.
// Only the system's folder chooser is driven by harness_tool instead of real input.

#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "tests/skin_ui/win32/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/Window/win32/MappedDrive.h"
#include "tests/Window/win32/PreviewRects.h"

namespace {

using mappeddrive::MappedDrive;
using previewrects::PreviewRects;
using previewrects::Quoted;
using previewrects::SplitTabs;
using realinput::Xdotool;

// One run of dialog_host, whose lines are read as they come.
class HostRun {
 public:
  // The host's stdout comes back through the read_ pipe. The reader thread starts at once, so
  // lines are collected before any wait begins. If the start fails, ReadFile fails on the null
  // handle and the run is marked ended.
  explicit HostRun(const std::wstring& arguments) {
    started_ = realinput::StartReading(Quoted(testsupport::BuildBinFolder() + L"dialog_host.exe") + L" " + arguments,
                                       process_, read_);
    reader_ = std::thread([this] { Read(); });
  }
  // The process gets 15 s to end on its own, then is terminated. The reader only leaves its loop
  // once the pipe's writing side is gone, so the process is ended before the join.
  ~HostRun() {
    if (started_ && WaitForSingleObject(process_.hProcess, 15000) != WAIT_OBJECT_0)
      TerminateProcess(process_.hProcess, 9);
    reader_.join();
    if (started_) {
      CloseHandle(read_);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
  }
  bool started() const { return started_; }

  // Lines read so far: later waits may look only at what comes after them.
  std::size_t Mark() {
    // The count of lines already read. WaitFor calls that pass it as `from` skip lines left by
    // earlier steps.
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
  }
  // The first line from `from` on that `wanted` accepts, waiting for it at most `ms`.
  std::optional<std::wstring> WaitFor(const std::function<bool(const std::vector<std::wstring>&)>& wanted, int ms,
                                      std::size_t from = 0) {
    // On each notification the predicate rescans every line from `from` on. The result is empty on
    // timeout, and also as soon as the host has ended without a matching line.
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<std::wstring> found;
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (std::size_t i = from; i < lines_.size(); ++i)
        if (wanted(SplitTabs(lines_[i]))) return found = lines_[i], true;
      return ended_;
    });
    return found;
  }
  std::optional<std::wstring> WaitForKind(const std::wstring& kind, int ms) {
    // Scans from the first line, so it finds the earliest line of that kind, such as the single
    // "shown" or "result" line.
    return WaitFor([&](const std::vector<std::wstring>& f) { return f[0] == kind; }, ms);
  }
  // Waits until the latest text reported for the control (and its tooltip, when given) is this.
  bool WaitForText(const std::wstring& control, const std::wstring& text, const std::optional<std::wstring>& tooltip,
                   int ms) {
    // Only the latest "text" line for the control counts, so a value it showed earlier and has
    // since left does not satisfy the wait. Without a tooltip argument, the tooltip field is
    // ignored. This wait does not stop when the host ends; it runs until its timeout.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        const auto f = SplitTabs(*line);
        if (f.size() == 4 && f[0] == L"text" && f[1] == control) return f[2] == text && (!tooltip || f[3] == *tooltip);
      }
      return false;
    });
  }
  std::wstring Transcript() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::wstring all;
    for (const std::wstring& line : lines_) all += line + L"\n";
    return all;
  }

 private:
  // Chunks are gathered in `pending` because a read can end in the middle of a line. Each complete
  // line is stored under the lock and waiters are woken; text after the last '\n' is never stored.
  void Read() {
    std::string pending;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(read_, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
      pending.append(chunk, got);
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(encoding::Utf8ToWide(pending.substr(0, end)));
        pending.erase(0, end + 1);
        changed_.notify_all();
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Set once the pipe reports its end, so WaitFor callers stop waiting instead of sitting out
    // their timeouts.
    ended_ = true;
    changed_.notify_all();
  }

  HANDLE read_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::wstring> lines_;
  bool ended_ = false;
};

// What a user does to the dialog, in order.
enum class Act {
  kClick,      // a left click in the middle of the control
  kType,       // click into the field, replace its text by typing `text`
  kKey,        // a key (xdotool's name) with the pointer over the dialog
  kHover,      // rest the pointer on the control until its tooltip `text` shows
  kChoose,     // after Browse: pick the folder `text` in the system's chooser, "-" cancels
  kExpect,     // wait until the control shows `text` (and the tooltip `tooltip`, when set)
  kPhotograph  // the dialog from the display into build/<preset>/dialogs/`text`.png
};

// `text` holds, depending on `act`, the text to type, an xdotool key name, the expected tooltip,
// the folder to choose, the expected control text, or the photograph's file name.
struct Step {
  Act act;
  std::wstring control;
  std::wstring text;
  std::optional<std::wstring> tooltip;
};

Step Click(const wchar_t* control) { return {Act::kClick, control, L"", std::nullopt}; }
Step Type(const wchar_t* control, std::wstring text) { return {Act::kType, control, std::move(text), std::nullopt}; }
Step Key(const wchar_t* key) { return {Act::kKey, L"", key, std::nullopt}; }
Step Hover(const wchar_t* control, std::wstring tooltip) {
  return {Act::kHover, control, std::move(tooltip), std::nullopt};
}
Step Choose(std::wstring folder) { return {Act::kChoose, L"", std::move(folder), std::nullopt}; }
Step Expect(const wchar_t* control, std::wstring text, std::optional<std::wstring> tooltip = std::nullopt) {
  return {Act::kExpect, control, std::move(text), std::move(tooltip)};
}
Step Photograph(const wchar_t* name) { return {Act::kPhotograph, L"", name, std::nullopt}; }

struct DriveSetUp {
  wchar_t letter;
  const wchar_t* how;  // "tmpfs KIB" or "readonly"
};

struct DialogCase {
  const char* name;
  const wchar_t* dialog;    // "disk" or "stop"
  const wchar_t* language;  // "English" or "Arabic"
  std::wstring path;        // the disk dialog's path buffer on entry
  std::vector<DriveSetUp> drives;
  std::vector<Step> steps;
  int result;
  std::wstring buffer;                   // the disk dialog's buffer afterwards
  std::vector<std::string> logged = {};  // texts one line of the dialog's log holds together
};

const std::wstring kEnglishTitle = L"Insufficient disk space, please replace the disk download";
const std::wstring kArabicTitle = L"مساحة القرص غير كافية، يرجى اختيار محرك أقراص آخر للتنزيل";
const std::wstring kEnglishInvalid = L"The installation path is invalid.";
const std::wstring kArabicInvalid = L"مسار التثبيت غير صالح.";
// The path buffer most disk cases start with. A case that ends without accepting a path expects
// this buffer unchanged afterwards.
const std::wstring kInstallPath = L"C:\\Program Files\\Vandrel\\";

// The message line as the label shows it: 24 characters and "...".
std::wstring Cut(const std::wstring& line) { return line.size() > 24 ? line.substr(0, 24) + L"..." : line; }

// A refused path: the line says so, whole and as its tooltip, and the typed text stays.
std::vector<Step> Refused(const wchar_t* language, const std::wstring& typed, const wchar_t* photograph = nullptr) {
  // The refusal message in the case's language. It replaces both the title line and its tooltip.
  const std::wstring& invalid = std::wstring(language) == L"Arabic" ? kArabicInvalid : kEnglishInvalid;
  // Type the path, press Install, then see the refusal shown whole in the label and its tooltip.
  // The field keeps what was typed, and the dialog is closed, so these cases end with result 0 and
  // the buffer they started with.
  std::vector<Step> steps{Type(L"edit_path_msb", typed), Click(L"btn_install_msb"),
                          Expect(L"label_title", invalid, invalid), Expect(L"edit_path_msb", typed)};
  if (photograph) steps.push_back(Photograph(photograph));
  steps.push_back(Click(L"btn_close_msb"));
  return steps;
}

std::vector<DialogCase> Cases() {
  // The label line for an entry path on C:. Cut keeps its first 24 characters and adds "...", and
  // the full line becomes the tooltip.
  const std::wstring englishLine = L"C: Drive " + kEnglishTitle;
  const std::wstring arabicLine = L"C: Drive " + kArabicTitle;
  // "C:\" is 3 characters, plus 297 gives 300, well past the length limit.
  const std::wstring longPath = L"C:\\" + std::wstring(297, L'a');  // 300 characters
  // The host is always started with a size of 1 MB. A 1024 KiB tmpfs on M: is therefore proposed
  // first and then refused for room, after which the field falls back to C:.
  return {
      {"EnglishTextsCutLineAndItsTooltip",
       L"disk",
       L"English",
       kInstallPath,
       {},
       {Expect(L"btn_install_msb", L"Install"), Expect(L"btn_browse_msb", L"Browse"),
        Expect(L"label_title", Cut(englishLine), englishLine), Expect(L"edit_path_msb", L"Z:\\"),
        Hover(L"label_title", englishLine), Photograph(L"WinMessageBox-English"), Click(L"btn_close_msb")},
       0,
       kInstallPath},
      {"ArabicTextsCutLineAndItsTooltip",
       L"disk",
       L"Arabic",
       kInstallPath,
       {},
       {Expect(L"btn_install_msb", L"تثبيت"), Expect(L"btn_browse_msb", L"استعراض"),
        Expect(L"label_title", Cut(arabicLine), arabicLine), Expect(L"edit_path_msb", L"Z:\\"),
        Hover(L"label_title", arabicLine), Photograph(L"WinMessageBox-Arabic"), Key(L"Escape")},
       0,
       kInstallPath},
      {"PathOnZProposesC",
       L"disk",
       L"English",
       L"Z:\\tmp\\",
       {},
       {Expect(L"label_title", Cut(L"Z: Drive " + kEnglishTitle)), Expect(L"edit_path_msb", L"C:\\"), Key(L"alt+F4")},
       0,
       L"Z:\\tmp\\"},
      {"SmallDriveIsProposedThenRefusedForRoom",
       L"disk",
       L"English",
       kInstallPath,
       {{L'M', L"tmpfs 1024"}},
       {Expect(L"edit_path_msb", L"M:\\"), Click(L"btn_install_msb"),
        Expect(L"label_title", Cut(L"M: Drive " + kEnglishTitle), L"M: Drive " + kEnglishTitle),
        Expect(L"edit_path_msb", L"C:\\"), Photograph(L"WinMessageBox-English-small-drive"), Key(L"Escape")},
       0,
       kInstallPath,
       {"get disk size begin"}},
      {"TypedPathWithRoomIsAcceptedWithItsSeparator",
       L"disk",
       L"English",
       kInstallPath,
       {},
       {Type(L"edit_path_msb", L"C:\\Vandrel Test"), Click(L"btn_install_msb")},
       1,
       L"C:\\Vandrel Test\\",
       {"installation path accepted: C:\\Vandrel Test\\"}},
      {"PathOf300CharactersIsRefused",
       L"disk",
       L"English",
       kInstallPath,
       {},
       Refused(L"English", longPath),
       0,
       kInstallPath,
       {"install path refused", "longer than 259 characters"}},
      {"UnmappedDriveIsRefused",
       L"disk",
       L"English",
       kInstallPath,
       {},
       Refused(L"English", L"Q:\\x", L"WinMessageBox-English-refused"),
       0,
       kInstallPath,
       {"install path refused", "its drive or parent folder does not exist", "Q:\\x\\"}},
      {"UnmappedDriveIsRefusedInArabic",
       L"disk",
       L"Arabic",
       kInstallPath,
       {},
       Refused(L"Arabic", L"Q:\\x", L"WinMessageBox-Arabic-refused"),
       0,
       kInstallPath},
      {"ReadOnlyDriveIsRefused",
       L"disk",
       L"English",
       kInstallPath,
       {{L'R', L"readonly"}},
       Refused(L"English", L"R:\\folder\\new"),
       0,
       kInstallPath,
       {"install path refused", "refuses new files", "R:\\folder\\new\\"}},
      {"BrowseCancelledChangesNothing",
       L"disk",
       L"English",
       kInstallPath,
       {},
       {Click(L"btn_browse_msb"), Choose(L"-"), Expect(L"edit_path_msb", L"Z:\\"), Click(L"btn_close_msb")},
       0,
       kInstallPath},
      {"BrowsePickedFolderIsInstalledTo",
       L"disk",
       L"English",
       kInstallPath,
       {},
       {Click(L"btn_browse_msb"), Choose(L"C:\\windows"), Expect(L"edit_path_msb", L"C:\\windows\\"),
        Click(L"btn_install_msb")},
       1,
       L"C:\\windows\\"},
      {"StopYes",
       L"stop",
       L"English",
       L"",
       {},
       {Expect(L"stop_lab_context", L"Are you sure you want to stop the installation?"), Expect(L"btn_stop_ok", L"Yes"),
        Expect(L"btn_stop_no", L"No"), Photograph(L"WinStopInstallBox-English"), Click(L"btn_stop_ok")},
       1,
       L""},
      {"StopNo", L"stop", L"English", L"", {}, {Click(L"btn_stop_no")}, 0, L""},
      {"StopEscape", L"stop", L"English", L"", {}, {Key(L"Escape")}, 0, L""},
      {"StopSystemClose", L"stop", L"English", L"", {}, {Key(L"alt+F4")}, 0, L""},
      {"StopYesInArabic",
       L"stop",
       L"Arabic",
       L"",
       {},
       {Expect(L"stop_lab_context", L"هل تريد بالتأكيد إيقاف التثبيت؟"), Expect(L"btn_stop_ok", L"نعم"),
        Expect(L"btn_stop_no", L"لا"), Photograph(L"WinStopInstallBox-Arabic"), Click(L"btn_stop_ok")},
       1,
       L""},
  };
}

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class SetupDialogTest : public ::testing::TestWithParam<DialogCase> {};

// Control rectangles are in the dialog's client coordinates and the dialog rectangle is in screen
// coordinates, so this adds the window's top-left to the control's middle. For example, dialog at
// (300, 200) and control (10, 20, 110, 50) give (360, 235).
POINT Middle(const RECT& dialog, const RECT& control) {
  return POINT{dialog.left + (control.left + control.right) / 2, dialog.top + (control.top + control.bottom) / 2};
}

// The trailing space lets further xdotool commands follow in the same call.
std::wstring MoveTo(POINT at) { return L"mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) + L" "; }

TEST_P(SetupDialogTest, AsAUserDrivesIt) {
  const DialogCase& c = GetParam();
  const bool disk = std::wstring(c.dialog) == L"disk";
  const std::wstring skin = disk ? L"WinMessageBox" : L"WinStopInstallBox";
  // The preview's layout at its defaults (page 0, 96 dpi) is the reference for both the clicks and
  // the layout checks.
  const std::map<std::wstring, RECT> rects = PreviewRects(skin, c.language);
  ASSERT_FALSE(rects.empty());
  // Drives are mapped before the host starts so the dialog sees them. Declared before `host`, they
  // are unmapped only after the host has been ended.
  std::vector<std::unique_ptr<MappedDrive>> drives;
  for (const DriveSetUp& drive : c.drives) {
    drives.push_back(std::make_unique<MappedDrive>(drive.letter, drive.how));
    ASSERT_TRUE(drives.back()->ok());
  }

  // For example: disk English "C:\Program Files\Vandrel\\" 1. Quoted doubles the path's trailing
  // backslash so the closing quote stays a quote, and 1 is the size in MB.
  HostRun host(std::wstring(c.dialog) + L" " + c.language + (disk ? L" " + Quoted(c.path) + L" 1" : L""));
  ASSERT_TRUE(host.started());
  // "shown" is printed only once the dialog is visible and in front, so clicks sent after it land
  // on the dialog.
  const auto shown = host.WaitForKind(L"shown", 30000);
  ASSERT_TRUE(shown) << encoding::WideToUtf8(host.Transcript());
  const auto f = SplitTabs(*shown);
  const RECT dialog{std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])};
  // The dialog's window class is the skin name. The handle is needed only for photographs.
  HWND window = FindWindowW(skin.c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  // The first "owner" line is printed together with "shown", while ShowModal keeps the owner
  // disabled.
  EXPECT_TRUE(host.WaitFor([](const auto& l) { return l[0] == L"owner" && l[1] == L"enabled=0"; }, 5000))
      << "the owner stays enabled while the dialog runs";
  // The dialog lays its controls out where the preview of its language's skin does.
  for (const auto& [name, r] : rects) {
    // The host prints every "rect" line in the same pass as "shown", before that first "owner"
    // line, so they have all been read already and a short wait suffices.
    const auto live = host.WaitFor([&](const auto& l) { return l[0] == L"rect" && l[1] == name; }, 1000);
    ASSERT_TRUE(live) << encoding::WideToUtf8(name);
    EXPECT_EQ(*live, L"rect\t" + name + L"\t" + std::to_wstring(r.left) + L"\t" + std::to_wstring(r.top) + L"\t" +
                         std::to_wstring(r.right) + L"\t" + std::to_wstring(r.bottom));
  }

  if (std::wstring(c.language) == L"Arabic") {
    // Right to left, the dialog is its left-to-right layout mirrored.
    const std::map<std::wstring, RECT> english = PreviewRects(skin, L"English");
    // Mirroring maps [left, right] to [width - right, width - left]. For example, width 400 and a
    // control at 10..110 give 290..390, with 2 pixels of rounding allowed; tops stay the same.
    const LONG width = english.at(L"root").right;
    for (const auto& [name, r] : english) {
      SCOPED_TRACE(encoding::WideToUtf8(name));
      ASSERT_EQ(rects.count(name), 1u);
      EXPECT_NEAR(rects.at(name).left, width - r.right, 2);
      EXPECT_NEAR(rects.at(name).right, width - r.left, 2);
      EXPECT_EQ(rects.at(name).top, r.top);
    }
  }

  // A control missing from the preview records a failure and falls back to the dialog's top-left
  // corner, so the remaining steps still run.
  const auto at = [&](const std::wstring& control) {
    const auto found = rects.find(control);
    EXPECT_NE(found, rects.end()) << encoding::WideToUtf8(control);
    return found == rects.end() ? POINT{dialog.left, dialog.top} : Middle(dialog, found->second);
  };
  for (const Step& step : c.steps) {
    SCOPED_TRACE(encoding::WideToUtf8(step.control + L" " + step.text));
    switch (step.act) {
      case Act::kClick:
        ASSERT_TRUE(Xdotool(MoveTo(at(step.control)) + L"click 1"));
        break;
      case Act::kType: {
        // The click opens the native field over the control; keys go to it once it has the focus.
        const std::size_t mark = host.Mark();
        ASSERT_TRUE(Xdotool(MoveTo(at(step.control)) + L"click 1"));
        ASSERT_TRUE(host.WaitFor([](const auto& l) { return l[0] == L"keyboard" && l[1] == L"EditWnd"; }, 5000, mark))
            << encoding::WideToUtf8(host.Transcript());
        // Selects the whole line and deletes it, with pauses so each key is handled before the
        // next arrives.
        ASSERT_TRUE(Xdotool(L"key End sleep 0.2 key shift+Home sleep 0.2 key BackSpace"));
        // Waiting for the empty text ensures the new text replaces the old instead of being added
        // to it.
        ASSERT_TRUE(host.WaitForText(step.control, L"", std::nullopt, 5000)) << encoding::WideToUtf8(host.Transcript());
        // Quoted keeps text with spaces as one xdotool argument. At 15 ms per character, a
        // 300-character path takes about 4.5 s to type, within the 20 s wait below.
        ASSERT_TRUE(Xdotool(L"type --delay 15 " + Quoted(step.text)));
        ASSERT_TRUE(host.WaitForText(step.control, step.text, std::nullopt, 20000))
            << encoding::WideToUtf8(host.Transcript());
        break;
      }
      case Act::kKey:
        // The pointer is moved over the dialog's middle first so the key reaches the dialog, not
        // whatever lies under the pointer.
        ASSERT_TRUE(Xdotool(MoveTo(at(L"root")) + L"sleep 0.2 key " + step.text));
        break;
      case Act::kHover: {
        const POINT p = at(step.control);
        // Moving off by a couple of pixels and back makes the pointer move even when it already
        // rests on the control.
        ASSERT_TRUE(Xdotool(MoveTo(POINT{p.x - 2, p.y - 1}) + MoveTo(p)));
        EXPECT_TRUE(host.WaitFor([&](const auto& l) { return l[0] == L"tooltip" && l[1] == step.text; }, 10000))
            << encoding::WideToUtf8(host.Transcript());
        break;
      }
      case Act::kChoose: {
        const std::size_t mark = host.Mark();
        DWORD code = 0;
        // harness_tool works the system's folder chooser, which real input does not drive here;
        // "-" cancels it.
        const std::string out = realinput::RunAndRead(Quoted(testsupport::BuildBinFolder() + L"harness_tool.exe") +
                                                          L" choose-folder " + Quoted(step.text) + L" 20",
                                                      code, 30000);
        ASSERT_EQ(code, 0u) << out;
        // The chooser is gone once the dialog has the keyboard again.
        ASSERT_TRUE(host.WaitFor([&](const auto& l) { return l[0] == L"keyboard" && l[1] == skin; }, 10000, mark))
            << encoding::WideToUtf8(host.Transcript());
        break;
      }
      case Act::kExpect:
        EXPECT_TRUE(host.WaitForText(step.control, step.text, step.tooltip, 10000))
            << encoding::WideToUtf8(host.Transcript());
        break;
      case Act::kPhotograph: {
        const std::wstring folder = testsupport::BuildBinFolder() + L"..\\dialogs\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        // The condition is never true, so this only pumps messages for 300 ms.
        realinput::PumpUntil([] { return false; }, 300);  // let the last change paint
        EXPECT_TRUE(realinput::PhotographWindow(window, folder + step.text + L".png"));
        break;
      }
    }
  }

  // "result" is printed only after ShowModal returns, so a missing line means the dialog never
  // closed.
  const auto result = host.WaitForKind(L"result", 20000);
  ASSERT_TRUE(result) << encoding::WideToUtf8(host.Transcript());
  EXPECT_EQ(*result, L"result\t" + std::to_wstring(c.result));
  if (disk) {
    EXPECT_EQ(host.WaitForKind(L"buffer", 5000).value_or(L""), L"buffer\t" + c.buffer);
  }
  // The owner line printed after the dialog carries a third field, focused=, which tells it apart
  // from the first line printed while the dialog ran.
  EXPECT_EQ(host.WaitFor([](const auto& l) { return l[0] == L"owner" && l.size() == 3; }, 5000).value_or(L""),
            L"owner\tenabled=1\tfocused=1");
  if (!c.logged.empty()) {
    // "log" is the host's first line, printed before the dialog opens, so it is already read and
    // no wait is needed.
    const auto log = host.WaitForKind(L"log", 0);
    ASSERT_TRUE(log);
    std::ifstream in(std::filesystem::path(SplitTabs(*log)[1]));
    bool found = false;
    // One single line must hold every expected part; the search stops at the first line that does.
    for (std::string line; !found && std::getline(in, line);) {
      found = true;
      for (const std::string& part : c.logged) found = found && line.find(part) != std::string::npos;
    }
    EXPECT_TRUE(found) << "the log has no line with " << testing::PrintToString(c.logged);
  }
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Dialogs, SetupDialogTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

}  // namespace
