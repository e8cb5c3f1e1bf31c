#pragma once
// The install flow's worker threads: the download preparation, each download run and the
// installer. They never touch the window and never wait for it: they get copies of what they
// need from the effect that starts them, post their findings as events into the flow's inbox,
// which wakes the UI thread with a window message per event, so the window handles them in the
// order they were posted, and end.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Window/flow/InstallFlow.h"
#include "download/InstallerSource.h"
#include "installer/win32/HeldFile.h"
#include "installer/win32/InstallerSignature.h"

// Window messages that carry a posted event. A successful download end has its own number,
// as the setup has always had for it; it is posted like every other event, never sent.
inline constexpr UINT kMsgDownloadSuccess = WM_USER + 101;  // 0x465
inline constexpr UINT kMsgFlowEvent = WM_USER + 102;

// Events from workers to the UI thread, in posting order. Shared by the window and every worker
// (a worker may outlive the window object by the moments the process needs to end).
class FlowInbox {
 public:
  explicit FlowInbox(HWND window) : window_(window) {}
  // Any thread. An event posted after the window is gone is dropped.
  void Post(const setupflow::Event& event);
  // UI thread, once per wake-up message: the oldest event.
  std::optional<setupflow::Event> Take();

  // The download thread, once the installer passed its check, before it posts the end: the file
  // stays held open until the installer thread has started it (the installer's run follows the
  // download's, under a number of its own).
  void HoldInstaller(HeldFile installer);
  // UI thread: the installer held since its check; not held when there is none.
  HeldFile TakeInstaller();
  // UI thread, before the work files are removed.
  void ReleaseInstaller();

 private:
  const HWND window_;
  std::mutex mutex_;
  std::deque<setupflow::Event> events_;
  HeldFile heldInstaller_;
};

// PrepareDownload: address, size, room on the drive of the install path, then the partial
// download of another address or size in `installerFile` (work folder + "nexvale-download.exe")
// thrown away. Posts PreparationFailed, PreparationNeedsRoom (without the last step) or
// PreparationReady.
void StartPreparation(int run, setupflow::InstallRequest request, std::wstring installerFile,
                      std::shared_ptr<FlowInbox> inbox);
// The preparation's last step, once the disk dialog chose a folder with room: posts
// PreparationReady.
void StartPreparationEnd(int run, InstallerSource source, std::wstring installerFile, std::shared_ptr<FlowInbox> inbox);

// One download run of `address` into `file`, of at most `largestBytes`: progress and the end
// (after the installer's check against what `intended` names) are posted with the run's number.
void StartDownloadRun(int run, const std::wstring& address, const std::wstring& file, IntendedInstaller intended,
                      std::int64_t largestBytes, std::shared_ptr<FlowInbox> inbox);

struct InstallerJob {
  HeldFile installer;
  std::wstring installPath;
  std::wstring progressFile;
};
// The installer thread; it posts nothing once `quitting` is set.
void StartInstallerRun(int run, InstallerJob job, std::shared_ptr<const std::atomic<bool>> quitting,
                       std::shared_ptr<FlowInbox> inbox);
