/*
 * Runs the install flow's background work on detached threads that report only through the shared
 * FlowInbox. Preparation checks the Program Files folder, finds the installer source and compares
 * the free disk space. A download run turns the engine callback's progress, network waits and end
 * into events, with the installer verified and held before the end is posted. The installer run
 * wraps the silent installer. FlowInbox pairs each queued event with one posted window message
 * under one mutex, so the UI thread's Take per message yields events in posting order.
 */
#include "Window/FlowWorkers.h"

#include <chrono>
#include <thread>
#include <utility>

#include "Window/flow/DialogRules.h"
#include "Window/flow/DownloadRunEnd.h"
#include "Window/flow/InstallerWorker.h"
#include "base/Encoding.h"
#include "base/FileOps.h"
#include "common/GA.h"
#include "download/HttpDownload.h"
#include "installer/SystemInfo.h"
#include "installer/win32/InstallerSignature.h"
#include "installer/win32/ProcessControl.h"
#include "log/Logger.h"
#include "tool/ProxySignIn.h"
#include "tool/win32/SystemProxy.h"

namespace {

// Free room the installation needs, as a multiple of the installer's size.
constexpr int64_t kRoomFactor = 3;
// The finished page shows this long before the installed page opens.
constexpr auto kFinishPause = std::chrono::milliseconds(1000);

// Logged as the window's preparation, like the lines of FindInstallerSource (see
// kPreparationLogFunction): the log's readers find the preparation under that identity.
#define PREPARE_LOG(...) LogPrint(kPreparationLogFunction, kPreparationLogFile, __LINE__, kLog_Info, __VA_ARGS__)

// Shared by both preparation paths: the stale partial download is discarded only once the room
// check has passed or a folder was picked, and then the ready event is posted.
void FinishPreparation(int run, const InstallerSource& source, const std::wstring& installerFile, FlowInbox& inbox) {
  DiscardStalePartialDownload(source, installerFile);
  inbox.Post(setupflow::PreparationReady{run, source});
}

void Prepare(int run, const setupflow::InstallRequest& request, const std::wstring& installerFile, FlowInbox& inbox) {
  // Without it the work folder is the user's temporary one, no place to download an installer
  // that then runs elevated.
  if (GetProgramFilesFolder().empty()) {
    PREPARE_LOG(
        "OnClickInstall\xA3\xBA"
        "the Program Files folder cannot be determined");
    inbox.Post(setupflow::PreparationFailed{run});
    return;
  }
  const InstallerSource source = FindInstallerSource(request.configuredAddress, request.alternativeAddress);

  PREPARE_LOG("get disk size begin");
  int32_t freeMB = 0;
  const bool measured = GetDiskFreeMB(DriveOfPath(request.installPath), freeMB);
  PREPARE_LOG("get disk size end");
  if (!measured) {
    PREPARE_LOG("OnClickInstall\xA3\xBAGetFreeSize Failed");
    inbox.Post(setupflow::PreparationFailed{run});
    return;
  }
  // Room is compared in whole megabytes against three times the installer's size: a 200 MB
  // installer needs at least 600 MB free, so 599 posts PreparationNeedsRoom.
  if (freeMB < kRoomFactor * source.SizeMB()) {
    PREPARE_LOG(
        "OnClickInstall\xA3\xBA"
        "filesize:%dMB--FreeSize:%dMB",
        source.SizeMB(), freeMB);
    // The dialog runs on the UI thread; the flow starts the last step once it gave a folder.
    inbox.Post(setupflow::PreparationNeedsRoom{run, source});
    return;
  }
  FinishPreparation(run, source, installerFile, inbox);
}

// What a download run's callback needs; owned by the run's thread.
struct DownloadRun {
  // The number copied into every event this run posts.
  int run;
  std::wstring address;
  std::wstring file;
  IntendedInstaller intended;
  // Its own reference keeps the inbox alive for callbacks after the window object is gone.
  std::shared_ptr<FlowInbox> inbox;
};

// The proxy that refused the run for want of a sign-in (or of a sign-in it accepts), if one did.
std::wstring ProxyWantingSignIn(const DownloadRun& run) {
  httpdl::TaskStatus status;
  // Returns empty when the engine keeps no status for the address.
  if (!QueryDownloadOf(run.address, status)) return {};
  return encoding::Utf8ToWide(status.failure.proxy_refusing_sign_in);
}

// The proxies the user's settings give `address`, in their order, each signed in with the
// sign-in the user gave for it during this run.
std::vector<httpdl::proxy_config> EngineProxiesFor(const std::wstring& address) {
  std::vector<httpdl::proxy_config> proxies;
  for (const proxychoice::Server& server : ProxyFor(address).servers) {
    httpdl::proxy_config proxy;
    proxy.kind = httpdl::proxy_config::proxy_kind::http;
    proxy.host = encoding::WideToUtf8(server.host);
    proxy.port = server.port;
    // A sign-in kept for this proxy's address is moved into the config; without one the user name
    // and password stay at their defaults.
    if (auto signIn = proxysignin::Kept(proxy.address())) {
      proxy.user_name = std::move(signIn->user_name);
      proxy.password = std::move(signIn->password);
    }
    proxies.push_back(std::move(proxy));
  }
  return proxies;
}

void OnDownloadCallback(int kind, int value, int, void* user) {
  // user is the DownloadRun that StartDownloadRun set as params.user.
  auto& run = *static_cast<DownloadRun*>(user);
  if (kind == kDownload_Progress) {
    run.inbox->Post(setupflow::DownloadProgress{run.run, value});
  } else if (kind == kDownload_NetworkWait) {
    run.inbox->Post(setupflow::DownloadNetworkWait{run.run, value != 0});
  } else if (kind == kDownload_Ended) {
    // The first step verifies the file while holding it open and hands the open file to the inbox
    // before the end is posted, so TakeInstaller on the UI thread finds it; the second step
    // removes the file and returns true when that succeeded.
    const DownloadRunEndSteps steps{
        [&] {
          HeldFile installer(run.file);
          if (!VerifyInstaller(installer, run.intended).passed()) return false;
          run.inbox->HoldInstaller(std::move(installer));
          return true;
        },
        [&] { return !fileops::RemoveFile(run.file); },
    };
    setupflow::DownloadEnded end = EndDownloadRun(run.run, value, steps);
    // Only a failed run asks the engine which proxy wanted a sign-in, and the name rides on the
    // posted end.
    if (end.result == kDownloadResult_Failed) end.proxyWantsSignIn = ProxyWantingSignIn(run);
    run.inbox->Post(end);
  }
}

}  // namespace

void FlowInbox::Post(const setupflow::Event& event) {
  // A completed download wakes the window with kMsgDownloadSuccess and every other event with
  // kMsgFlowEvent; both go into the same queue.
  const bool success = std::holds_alternative<setupflow::DownloadEnded>(event) &&
                       std::get<setupflow::DownloadEnded>(event).result == kDownloadResult_Complete;
  std::lock_guard<std::mutex> lock(mutex_);
  // The message is posted and the event queued under one lock, and an event is queued only when
  // its message was posted. Take waits on the same lock, so a message handled at once still finds
  // its event.
  if (!PostMessageW(window_, success ? kMsgDownloadSuccess : kMsgFlowEvent, 0, 0)) {
    LOG_INFO("flow event %d dropped: the window is gone (%lu)", static_cast<int>(event.index()), GetLastError());
    return;
  }
  events_.push_back(event);
}

void FlowInbox::HoldInstaller(HeldFile installer) {
  std::lock_guard<std::mutex> lock(mutex_);
  heldInstaller_ = std::move(installer);
}

HeldFile FlowInbox::TakeInstaller() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Leaves an unheld HeldFile behind, so a second take returns nothing held.
  return std::exchange(heldInstaller_, HeldFile());
}

void FlowInbox::ReleaseInstaller() {
  std::lock_guard<std::mutex> lock(mutex_);
  heldInstaller_.Release();
}

std::optional<setupflow::Event> FlowInbox::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns empty when a wake-up message arrives with nothing queued, and the caller then does
  // nothing.
  if (events_.empty()) return std::nullopt;
  setupflow::Event event = events_.front();
  events_.pop_front();
  return event;
}

void StartPreparation(int run, setupflow::InstallRequest request, std::wstring installerFile,
                      std::shared_ptr<FlowInbox> inbox) {
  std::thread([run, request = std::move(request), installerFile = std::move(installerFile), inbox = std::move(inbox)] {
    Prepare(run, request, installerFile, *inbox);
  }).detach();
}

void StartPreparationEnd(int run, InstallerSource source, std::wstring installerFile,
                         std::shared_ptr<FlowInbox> inbox) {
  std::thread([run, source = std::move(source), installerFile = std::move(installerFile), inbox = std::move(inbox)] {
    FinishPreparation(run, source, installerFile, *inbox);
  }).detach();
}

void StartDownloadRun(int run, const std::wstring& address, const std::wstring& file, IntendedInstaller intended,
                      std::int64_t largestBytes, std::shared_ptr<FlowInbox> inbox) {
  // An empty address or file starts no thread and posts nothing.
  if (address.empty() || file.empty()) return;
  std::thread([run, address, file, intended, largestBytes, inbox = std::move(inbox)] {
    DownloadRun context{run, address, file, intended, inbox};
    DownloadParams params;
    params.connections = 16;
    params.user = &context;
    params.url = address;
    params.path = file;
    params.largest_bytes = largestBytes;
    // Proxies and their kept sign-ins are looked up anew for each run, so a sign-in given after a
    // failure is used by the next run.
    params.proxies = EngineProxiesFor(address);
    StartDownload(params, &OnDownloadCallback);
  }).detach();
}

void StartInstallerRun(int run, InstallerJob job, std::shared_ptr<const std::atomic<bool>> quitting,
                       std::shared_ptr<FlowInbox> inbox) {
  // mutable lets the installer step move the held file out of job into RunSilentInstaller.
  std::thread([run, job = std::move(job), quitting = std::move(quitting), inbox = std::move(inbox)]() mutable {
    const InstallerWorkerSteps steps{
        [&] { return RunSilentInstaller(std::move(job.installer), job.installPath, job.progressFile); },
        [] { CGA::GetInstance().SendInstalledSucceed(); },
        [&](setupflow::Event event) { inbox->Post(event); },
        [] { std::this_thread::sleep_for(kFinishPause); },
    };
    RunInstallerWorker(run, *quitting, steps);
  }).detach();
}
