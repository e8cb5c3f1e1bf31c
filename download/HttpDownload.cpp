/*
 * Drives one download through the download service for a caller that wants a blocking call with
 * progress reports through a callback. StartDownload creates a wrapper and publishes it in
 * g_wrapper, so CancelDownload on another thread can reach it, then runs Download. Download adds
 * or reuses the service task for the address, starts it or follows a run already going, then polls
 * its state until it ends. The atomic active_ handle is the cancel signal: Cancel swaps it to null
 * and remembers the handle in cancelled_, and the waiting and polling loops stop as soon as they
 * read null. The remaining functions read and remove the ".cfg" state file and ".tmp" body beside
 * a target, so a stale partial download is not resumed.
 */
#include "download/HttpDownload.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "base/Encoding.h"
#include "base/FileOps.h"
#include "download/http/state_file.h"
#include "download/http/url.h"
#include "log/Logger.h"

using httpdl::DownloadService;
using httpdl::TaskHandle;
using httpdl::TaskStatus;

namespace {

constexpr char kSourceFile[] = "HttpDownload";
constexpr auto kPollInterval = std::chrono::milliseconds(800);
// How long Download waits after a cancel before checking whether the task finished anyway.
constexpr auto kCancelGrace = std::chrono::milliseconds(500);
constexpr auto kBusyTaskRetry = std::chrono::milliseconds(50);
constexpr char kDownloadFunction[] = "CNexvaleDownload::Download";

// Both macros log at info level with this file's name and the calling line.
#define DOWNLOAD_LOG(function, ...) ::LogPrint((function), kSourceFile, __LINE__, kLog_Info, __VA_ARGS__)
#define DOWNLOAD_LOGW(function, ...) \
  ::logdetail::LogPrintWChecked((function), kSourceFile, __LINE__, kLog_Info, __VA_ARGS__)

// The one wrapper record of the process. Shared, so a cancel that races with a new
// StartDownload still works on a live record.
std::mutex g_wrapperMutex;
std::shared_ptr<CNexvaleDownload> g_wrapper;

std::int64_t SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
}

// The address as the download service keys its tasks.
std::string TaskUrl(const std::wstring& url) { return encoding::WideToAnsi(url); }

}  // namespace

CNexvaleDownload::CNexvaleDownload(DownloadParams params, DownloadCallback callback)
    : params_(std::move(params)), callback_(callback) {}

// An unknown size (-1) or a zero size gives 0. The negated comparison also maps negative or NaN
// values to 0. For example, progress 0.4567 becomes 45, and anything at or over 1 reports 100.
int ProgressPercent(const TaskStatus& status) {
  if (status.total_bytes <= 0) return 0;
  const double percent = static_cast<double>(status.progress) * 100.0;
  if (!(percent > 0.0)) return 0;
  return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

int CNexvaleDownload::Download() {
  DOWNLOAD_LOG(kDownloadFunction, "Download....");
  const auto started = std::chrono::steady_clock::now();
  Report(kDownload_Started, 0, 0);

  const TaskHandle handle = DownloadService::AddTask(TaskUrl(params_.url), params_.path, params_.connections,
                                                     params_.timeout_seconds, params_.largest_bytes, params_.proxies);
  // cancelled_ is cleared before the handle is published, so a handle left by an earlier cancel
  // cannot be taken for this run's.
  cancelled_ = nullptr;
  active_ = handle;

  int result = kDownloadResult_Failed;
  if (StartOrFollow(handle)) {
    result = PollUntilEnd();
  } else if (active_.load() != nullptr) {
    DOWNLOAD_LOG(kDownloadFunction, "HttpDownload the last run of this address did not end within %d s: not started",
                 kBusyTaskWaitSeconds);
  }
  // A null active_ means Cancel ran, and that overrides whatever result PollUntilEnd gave.
  if (active_.load() == nullptr) {
    DOWNLOAD_LOG(kDownloadFunction, "HttpDownload httpdl user maybe cancel.");
    result = kDownloadResult_Cancelled;
    std::this_thread::sleep_for(kCancelGrace);
    TaskStatus status;
    const TaskHandle cancelled = cancelled_.load();
    // A cancelled task whose state reads finished after the grace period counts as complete.
    if (cancelled && DownloadService::QueryTask(cancelled, status) && status.state == httpdl::kTask_Finished) {
      DOWNLOAD_LOG(kDownloadFunction, "HttpDownload httpdl cancel but almost complete.");
      result = kDownloadResult_Complete;
    }
  }
  const int elapsed = static_cast<int>(SecondsSince(started));
  // The unit after the seconds is the two bytes of the sign for "seconds" in code page 936.
  DOWNLOAD_LOG(kDownloadFunction, "HttpDownload,ret = %d (time = %d \xC3\xEB)", result, elapsed);
  Report(kDownload_Ended, result, elapsed);
  return result;
}

bool CNexvaleDownload::StartOrFollow(TaskHandle handle) {
  // A stopped run's thread still saves its state and closes its files for a moment after its
  // state reads "stopped"; polling it then would report that stop as this run's end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBusyTaskWaitSeconds);
  bool waitLogged = false;
  for (;;) {
    // StartTask refuses while a run thread still holds the task.
    if (DownloadService::StartTask(handle)) return true;
    TaskStatus status;
    // A run that is still connecting or transferring and was not stopped is followed rather than
    // restarted, so two Download calls for one address watch the same transfer.
    if (DownloadService::QueryTask(handle, status) && status.running && !status.stop_requested &&
        (status.state == httpdl::kTask_Pending || status.state == httpdl::kTask_Downloading)) {
      DOWNLOAD_LOG(kDownloadFunction, "HttpDownload a run of this address is still transferring: following it");
      return true;
    }
    // Gives up on a cancel or after kBusyTaskWaitSeconds; otherwise it retries every
    // kBusyTaskRetry.
    if (active_.load() == nullptr || std::chrono::steady_clock::now() >= deadline) return false;
    if (!waitLogged) {
      DOWNLOAD_LOG(kDownloadFunction, "HttpDownload the last run of this address is still ending: waiting for it");
      waitLogged = true;
    }
    std::this_thread::sleep_for(kBusyTaskRetry);
  }
}

int CNexvaleDownload::PollUntilEnd() {
  NetworkWait wait;
  for (TaskHandle polled; (polled = active_.load()) != nullptr;) {
    TaskStatus status;
    // The query's result is ignored: if it fails, state stays 0 and the default branch keeps
    // polling, as it does for kTask_Stopping. The status acted on is one poll interval old.
    DownloadService::QueryTask(polled, status);
    std::this_thread::sleep_for(kPollInterval);
    switch (status.state) {
      case httpdl::kTask_Finished:
        return kDownloadResult_Complete;
      case httpdl::kTask_Pending:
        // Still connecting: nothing has arrived yet, which counts towards waiting too.
        ReportNetworkWait(wait.Observe(status.downloaded_bytes, std::chrono::steady_clock::now()), wait);
        break;
      case httpdl::kTask_Downloading:
        Report(kDownload_Progress, ProgressPercent(status), 0);
        ReportNetworkWait(wait.Observe(status.downloaded_bytes, std::chrono::steady_clock::now()), wait);
        break;
      case httpdl::kTask_Failed:
        return kDownloadResult_Failed;
      case httpdl::kTask_Stopped:
        return kDownloadResult_Stopped;
      default:
        break;
    }
  }
  // Reached only when Cancel cleared active_.
  return kDownloadResult_Cancelled;
}

// kBegan reports value 1; kEnded reports value 0 with the seconds waited as extra; any other
// change reports nothing.
void CNexvaleDownload::ReportNetworkWait(NetworkWait::Change change, const NetworkWait& wait) const {
  if (change == NetworkWait::Change::kBegan) {
    DOWNLOAD_LOG(kDownloadFunction, "HttpDownload nothing has arrived for %d s: waiting for the network",
                 kNetworkWaitSeconds);
    Report(kDownload_NetworkWait, 1, 0);
  } else if (change == NetworkWait::Change::kEnded) {
    const int seconds = static_cast<int>(wait.waited().count());
    DOWNLOAD_LOG(kDownloadFunction, "HttpDownload data flows again after waiting %d s for the network", seconds);
    Report(kDownload_NetworkWait, 0, seconds);
  }
}

void CNexvaleDownload::Report(int kind, int value, int extra) const {
  // Without a callback, reports are dropped.
  if (callback_) callback_(kind, value, extra, params_.user);
}

void CNexvaleDownload::Cancel() {
  // The poller sees the cancel before the task's state turns "stopped", so a cancelled run is
  // never reported as stopped.
  const TaskHandle handle = active_.exchange(nullptr);
  if (!handle) return;
  cancelled_ = handle;
  DownloadService::StopTask(handle);
}

bool QueryDownloadOf(const std::wstring& url, TaskStatus& status) {
  const TaskHandle handle = DownloadService::FindTask(TaskUrl(url));
  return handle && DownloadService::QueryTask(handle, status);
}

// Blocks until the download ends and replaces any earlier wrapper; only a complete result returns
// 1.
int StartDownload(const DownloadParams& params, DownloadCallback callback) {
  auto wrapper = std::make_shared<CNexvaleDownload>(params, callback);
  {
    std::lock_guard lock(g_wrapperMutex);
    g_wrapper = wrapper;
  }
  return wrapper->Download() == kDownloadResult_Complete ? 1 : 0;
}

void CancelDownload() {
  std::shared_ptr<CNexvaleDownload> wrapper;
  {
    std::lock_guard lock(g_wrapperMutex);
    // The pointer is copied under the lock and Cancel runs outside it, so StopTask never runs with
    // the mutex held, and the wrapper stays alive even if StartDownload replaces it meanwhile.
    wrapper = g_wrapper;
  }
  if (wrapper) wrapper->Cancel();
}

bool ReadHistoryInfo(std::int64_t& fileSize, std::wstring& url, const std::wstring& stateFile) {
  std::string bytes;
  // If the read reports a failure, this returns false; an empty file returns true and leaves both
  // outputs as given.
  if (fileops::ReadWholeFile(stateFile, bytes, httpdl::kMaxStateFileBytes)) return false;
  if (bytes.empty()) return true;

  httpdl::download_state state;
  if (httpdl::decode_download_state(bytes, state)) return false;
  // The requested URL is preferred; otherwise the final URL is parsed and written back out, and an
  // unparsable one returns false.
  std::string recorded = state.requested_url;
  if (recorded.empty()) {
    boost::system::error_code ec;
    const httpdl::parsed_url finalUrl(state.final_url, ec);
    if (ec) return false;
    recorded = finalUrl.to_string();
  }
  url = encoding::AnsiToWide(recorded);
  fileSize = state.file_size;
  return true;
}

bool RemoveTemporaryFileWrap(const std::wstring& path) {
  // The ".tmp" file is removed before ".cfg", and removal stops at the first failure, so a failing
  // ".tmp" leaves the ".cfg" in place.
  for (const wchar_t* suffix : {L".tmp", L".cfg"}) {
    if (const fileops::Failure failure = fileops::RemoveFile(path + suffix)) {
      DOWNLOAD_LOGW("CNexvaleDownload::RemoveTemporaryFileWrap", L"%s could not be removed: %S",
                    (path + suffix).c_str(), failure.text.c_str());
      return false;
    }
  }
  return true;
}

bool JudgeDeleteHistoryFile(const std::wstring& url, std::int64_t totalBytes, const std::wstring& path) {
  static constexpr char kFunction[] = "CNexvaleDownload::JudgeDeleteHistoryFile";
  DOWNLOAD_LOGW(kFunction, L"JudgeDeleteHistoryFile strDownloadUrl=%s, totalBytes=%lld, strFileName=%s", url.c_str(),
                static_cast<long long>(totalBytes), path.c_str());
  std::int64_t recordedSize = 0;
  std::wstring recordedUrl;
  // An unreadable or undecodable record keeps the files. A record matching both address and size
  // also keeps them, so the download can resume. Otherwise both files are removed: for example,
  // the same address recorded with 1000 bytes against a totalBytes of 2000 returns true if both
  // removals succeed.
  if (!ReadHistoryInfo(recordedSize, recordedUrl, path + L".cfg")) return false;
  if (recordedUrl == url && recordedSize == totalBytes) return false;
  const bool removed = RemoveTemporaryFileWrap(path);
  DOWNLOAD_LOG(kFunction, "RemoveTemporaryFileWrap result=%d", removed ? 1 : 0);
  return removed;
}
