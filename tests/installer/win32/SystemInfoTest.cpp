/*
 * Checks the installer's system queries against a Wine prefix: free space of a drive, MD5 of
 * files, file presence, version text from version resources, the work folder under Program Files
 * and facts about Windows. Then it drives TaskbarProgress through RecordingTaskbar, an
 * ITaskbarList3 that only records what reaches it. Those tests show that a state set on the
 * window's thread takes effect at once. A value set from a worker thread arrives only when the
 * window's thread dispatches its queued messages.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "base/PathText.h"
#include "installer/SystemInfo.h"
#include "installer/win32/TaskbarProgress.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::TempFolder;

// The size comes back through the out parameter. Starting it at -1 means the greater-than-zero
// check passes only if the call really wrote it. Q: is unmapped in this prefix, so the call
// reports failure there.
TEST(SystemInfo, FreeSpaceOfTheSystemDrive) {
  int32_t megabytes = -1;
  ASSERT_TRUE(GetDiskFreeMB(L"C:", megabytes));
  EXPECT_GT(megabytes, 0);
  EXPECT_FALSE(GetDiskFreeMB(L"Q:", megabytes));
}

// Each case writes its bytes to a file of its own and expects the digest as 32 lowercase hex
// digits. A file that cannot be opened gives an empty string, not an error.
TEST(SystemInfo, Md5OfFiles) {
  TempFolder folder(L"md5");
  const struct {
    std::string content;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      // Spans several 4096-byte reads.
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  // The index makes the names file0, file1 and so on, so no case reads a file left by another.
  int index = 0;
  for (const auto& c : cases) {
    const std::wstring path = folder.path() + L"file" + std::to_wstring(index++);
    testsupport::WriteFileBytes(path, c.content);
    EXPECT_EQ(GetFileMd5(path), c.digest) << c.content.size() << " bytes";
  }
  EXPECT_EQ(GetFileMd5(folder.path() + L"missing"), "");
}

TEST(SystemInfo, FileExists) {
  TempFolder folder(L"exists");
  testsupport::WriteFileBytes(folder.path() + L"x.txt", "x");
  EXPECT_TRUE(FileExists(folder.path() + L"x.txt"));
  EXPECT_FALSE(FileExists(folder.path() + L"y.txt"));
}

// Only the first fixture is expected to yield text. The other three, including a path that does
// not exist, all give empty text rather than failing.
TEST(SystemInfo, FileVersionNeedsTheTranslationTable) {
  const std::wstring bin = testsupport::BuildBinFolder();
  EXPECT_EQ(GetFileVersionText(bin + L"version_fixture.exe"), L"4.3.0.12");
  EXPECT_EQ(GetFileVersionText(bin + L"version_no_translation.exe"), L"");
  EXPECT_EQ(GetFileVersionText(bin + L"inst.x.exe"), L"");
  EXPECT_EQ(GetFileVersionText(bin + L"missing.exe"), L"");
}

// The folder must be longer than a bare "C:\" (three characters) and end in a backslash. This lets
// the work folder be built by plain concatenation.
TEST(SystemInfo, WorkFolderUnderProgramFiles) {
  const std::wstring programFiles = GetProgramFilesFolder();
  ASSERT_GT(programFiles.size(), 3u);
  EXPECT_EQ(programFiles.back(), L'\\');
  EXPECT_EQ(GetWorkFolder(), programFiles + L"nexvale_down\\system_info_test\\");
}

// The UI language comes back as decimal digits only, and their value must equal
// GetUserDefaultUILanguage. The check for a 64-bit system is compared with the bitness the harness
// reports in its environment. Without that variable the test stops and says how to run it.
TEST(SystemInfo, WindowsFacts) {
  EXPECT_FALSE(GetWindowsProductName().empty());
  // The harness says which kind of Windows prefix it made.
  const char* bits = std::getenv("NEXVALE_WINE_BITS");
  ASSERT_NE(bits, nullptr) << "run through scripts/test.sh";
  EXPECT_EQ(IsWindows64Bit(), std::string(bits) == "64");
  const std::wstring language = GetUILanguageText();
  ASSERT_FALSE(language.empty());
  EXPECT_EQ(language.find_first_not_of(L"0123456789"), std::wstring::npos);
  EXPECT_EQ(std::stoi(language), GetUserDefaultUILanguage());
}

// Records what reaches the taskbar interface and on which thread.
class RecordingTaskbar : public ITaskbarList3 {
 public:
  // Stays 0 until SetProgressValue runs, so 0 tells the test that no value has arrived yet.
  DWORD valueThread = 0;
  ULONGLONG done = 0, total = 0;
  TBPFLAG state = TBPF_NOPROGRESS;
  int stateCalls = 0;

  // Refuses every interface and clears the out pointer, as COM requires when returning
  // E_NOINTERFACE.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // AddRef and Release only count and never delete, because the object lives on the test's stack.
  // The count starts at 1 for the test's own hold.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return S_OK; }
  // Records the calling thread, so the test can tell which thread delivered the value.
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG completed, ULONGLONG limit) override {
    valueThread = GetCurrentThreadId();
    done = completed;
    total = limit;
    return S_OK;
  }
  // Counts the calls as well as keeping the last state.
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG flags) override {
    state = flags;
    ++stateCalls;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

  ULONG references() const { return references_; }

 private:
  ULONG references_ = 1;
};

// Bind puts the bar in the indeterminate state right away, and SetState on this thread applies at
// once. SetValue from the worker only queues the value: after join, valueThread is still 0.
// Dispatching this thread's messages delivers 45 of 90 on this thread. While progress lives it
// holds one reference, which makes the count 2; leaving the scope drops it back to 1.
TEST(TaskbarProgress, WorkerThreadCallsReachTheInterfaceOnTheUiThread) {
  HWND window = CreateWindowExW(0, L"STATIC", L"taskbar test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  RecordingTaskbar taskbar;
  {
    TaskbarProgress progress(&taskbar);
    progress.Bind(window);
    EXPECT_EQ(taskbar.state, TBPF_INDETERMINATE);
    progress.SetState(TaskbarProgress::kNormal);
    EXPECT_EQ(taskbar.state, TBPF_NORMAL);

    std::thread worker([&] { progress.SetValue(45, 90); });
    worker.join();
    EXPECT_EQ(taskbar.valueThread, 0u) << "delivered on the worker thread";
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(taskbar.valueThread, GetCurrentThreadId());
    EXPECT_EQ(taskbar.done, 45u);
    EXPECT_EQ(taskbar.total, 90u);
    EXPECT_EQ(taskbar.references(), 2u);
  }
  EXPECT_EQ(taskbar.references(), 1u);
  DestroyWindow(window);
}

// With a null interface, Bind, SetValue from another thread, SetState and the message pump all
// return without effect, and HasTaskbar stays false.
TEST(TaskbarProgress, WithoutTheInterfaceEveryCallDoesNothing) {
  TaskbarProgress progress(nullptr);
  EXPECT_FALSE(progress.HasTaskbar());
  progress.Bind(GetDesktopWindow());
  std::thread worker([&] { progress.SetValue(1, 2); });
  worker.join();
  progress.SetState(TaskbarProgress::kError);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_FALSE(progress.HasTaskbar());
}

}  // namespace
