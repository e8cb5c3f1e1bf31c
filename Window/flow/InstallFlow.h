#pragma once
// The install flow's order of things, free of windows and threads: events in, effects out.
//
// Only the UI thread feeds it. Worker threads (the download preparation, each download run and
// the installer) never touch the window: they post their events, each stamped with the run
// number of the effect that started them, and the window hands them to Handle in arrival order.
// An event of an earlier run is dropped. Questions (message boxes and dialogs) are effects too:
// while one is open, the events its nested message loop delivers are held and handled in order
// after its answer.
//
// What the workers work on travels with the events and effects: the addresses and the install
// path come in with Install, the preparation's findings come back in its events, and the flow
// hands each worker what it needs in the effect that starts it.

#include <cstdint>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "download/InstallerSource.h"

namespace setupflow {

// The setup window's states.
enum WindowState : int {
  kWindow_None = -1,
  kWindow_Init = 0,
  kWindow_Downloading = 1,
  kWindow_Installing = 2,
  kWindow_Finish = 3,
};

// The first parameter of a close request that closes without a question.
inline constexpr int kCloseNoPrompt = 1000;

// What the flow asks, and the answers it understands (Answered::value).
enum class Question {
  kNone,
  kStop,                  // the stop dialog: 1 Yes, 0 No
  kQuitIdle,              // STR_CLOSE_TIP1, Yes/No: 1 Yes, 0 No
  kQuitBusy,              // STR_CLOSE_TIP2, Yes/No: 1 Yes, 0 No
  kRoom,                  // the disk-space dialog: 1 a folder with room was chosen (Answered::folder),
                          // 0 closed
  kDownloadFailed,        // Abort/Retry/Ignore: a FailureChoice
  kProductLookup,         // asked of the system, answered at once: is the product running? 1 yes, 0 no
  kProductRunning,        // the product-running prompt: 1 OK, 0 Cancel
  kInstallerStartFailed,  // STR_INSTALLER_START_FAILED, OK only
  kProxySignIn,           // the system's credential prompt for the proxy that asked for a sign-in
                          // (Address: its host:port): 1 a sign-in was given and kept, 0 Cancel
};

enum FailureChoice : int { kFailure_Abort = 0, kFailure_Retry = 1, kFailure_Ignore = 2 };

// What an accepted Install prepares for.
struct InstallRequest {
  std::wstring installPath;         // passed its check
  std::wstring configuredAddress;   // the installer address of the configuration
  std::wstring alternativeAddress;  // resolved through one redirect first when not empty
  friend bool operator==(const InstallRequest&, const InstallRequest&) = default;
};

// Events from the user and the window's timer, handled at once. While a question is open they
// are dropped: the window it disables cannot be clicked, and the next timer tick reads the
// installer's progress again.
struct InstallAccepted {  // Install clicked and the path passed its check
  InstallRequest request;
};
struct StopClicked {};
struct StartClicked {};
struct CloseRequested {};  // by the user: close button, Escape, Alt+F4, system menu
struct InstallerProgressRead {
  int percent;  // what the progress file holds; no event when it could not be read
};
struct Answered {
  Question question;
  int value;
  std::wstring folder = {};  // kRoom answered 1: the folder the dialog accepted
};

// Posted events, held while a question is open.
struct CloseWithoutPrompt {};  // a close request with kCloseNoPrompt
struct PreparationNeedsRoom {  // the preparation has ended; the rest waits for another folder
  int run;
  InstallerSource source;
};
struct PreparationFailed {  // the free-space query failed
  int run;
};
struct PreparationReady {
  int run;
  InstallerSource source;
};
struct DownloadProgress {
  int run;
  int percent;
};
// The download began (true) or ended (false) waiting for the network: nothing had arrived for
// a while, or bytes flow again.
struct DownloadNetworkWait {
  int run;
  bool waiting;
};
struct DownloadEnded {
  int run;
  int result;  // the download wrapper's result, -4 when the downloaded installer was refused
  // The proxy (host:port) that refused the download for want of a sign-in; empty otherwise.
  std::wstring proxyWantsSignIn = {};
};
struct InstallerCouldNotStart {
  int run;
};
struct InstallerEnded {  // the installer ran; "Installed_Succeed" has been reported
  int run;
};
struct FinishPauseOver {
  int run;
};

using Event =
    std::variant<InstallAccepted, StopClicked, StartClicked, CloseRequested, InstallerProgressRead, Answered,
                 CloseWithoutPrompt, PreparationNeedsRoom, PreparationFailed, PreparationReady, DownloadProgress,
                 DownloadNetworkWait, DownloadEnded, InstallerCouldNotStart, InstallerEnded, FinishPauseOver>;

enum class EffectKind {
  kStartPreparation,    // value: run, data: InstallRequest. The preparation on a worker thread.
  kReportStartInstall,  // "Downloader_Start_Install" from a worker thread
  kSwitchState,         // value: WindowState. Page and controls of the state, logged.
  kSetProgress,         // value: the bar's percent
  kShowNetworkWait,     // value: 1 the progress page says the setup waits for the network, 0 its usual text
  kFinishPreparation,   // value: run, data: InstallerSource. The preparation's last step on a
                        // worker thread, once the disk dialog chose a folder with room.
  kStartDownloadRun,    // value: run, data: Address. A download thread into the work file.
  kCancelDownload,
  kAsk,                      // value: Question, data: RoomQuestion for kRoom, Address for
                             // kProxySignIn. Always the last effect of its list.
  kEnableStop,               // value: 1 enabled, 0 disabled
  kAnnounceDownloadSuccess,  // logs the download's success and reports "Downloader_Installed"
  kEndRunningProduct,
  kStartInstaller,  // value: run, data: InstallFolder. Product folder, domain file, installer
                    // thread, progress timer.
  kStopInstallTimer,
  kShowFinishedPage,       // the finished page, timers stopped, taskbar full, window shown
  kOpenInstalledPage,      // taskbar progress cleared, the installed page in the browser
  kStartProduct,           // data: InstallFolder
  kOpenDownloadInBrowser,  // data: Address
  kCleanupTempFiles,
  kMarkQuitting,  // workers see it and post nothing more
  kPostClose,     // a close request with kCloseNoPrompt
  kCloseWindow,   // the window closes now
  kExitProcess,   // value: exit code; at once
};

// What an effect hands its worker or the window, beside its value.
struct Address {
  std::wstring address;
  friend bool operator==(const Address&, const Address&) = default;
};
struct InstallFolder {
  std::wstring path;
  friend bool operator==(const InstallFolder&, const InstallFolder&) = default;
};
struct RoomQuestion {        // what the disk dialog shows
  std::wstring installPath;  // the path whose drive has too little room
  int32_t sizeMB;
  friend bool operator==(const RoomQuestion&, const RoomQuestion&) = default;
};
using EffectData = std::variant<std::monostate, InstallRequest, InstallerSource, Address, InstallFolder, RoomQuestion>;

struct Effect {
  EffectKind kind;
  int value = 0;
  EffectData data = {};
  friend bool operator==(const Effect&, const Effect&) = default;
};

std::string Describe(const Effect& effect);

class InstallFlow {
 public:
  // Where the flow stands, beyond the window's state.
  enum class Phase {
    kIdle,         // first page
    kPreparing,    // the preparation runs; no download yet
    kStalled,      // the free-space query failed: no download will start
    kDownloading,  // a download run was started
    kInstalling,   // the download is complete; the installer is started or running
    kFinishing,    // the installer ended; the finished page waits for the product's start
    kQuitting,     // the setup is ending: only the closing request is still handled
  };

  explicit InstallFlow(int downloadRatio) : downloadRatio_(downloadRatio) {}

  std::vector<Effect> Handle(const Event& event);

  Phase phase() const { return phase_; }
  Question openQuestion() const { return question_; }
  int run() const { return run_; }

 private:
  void Dispatch(const Event& event, std::vector<Effect>& out);
  void Answer(const Answered& answer, std::vector<Effect>& out);
  void DeliverHeld(std::vector<Effect>& out);

  void OnInstallAccepted(const InstallRequest& request, std::vector<Effect>& out);
  void OnStopOrClose(Question question, std::vector<Effect>& out);
  void OnDownloadEnded(const DownloadEnded& end, std::vector<Effect>& out);
  void OnProductLookup(bool running, std::vector<Effect>& out);
  void StartInstaller(std::vector<Effect>& out);
  void FinishAndStartProduct(std::vector<Effect>& out);
  void BackToFirstPage(std::vector<Effect>& out);

  void Ask(Question question, std::vector<Effect>& out, EffectData data = {});
  // The effect that starts a worker, with the worker's new run number.
  void StartRun(EffectKind kind, EffectData data, std::vector<Effect>& out);
  void StartDownloadRun(std::vector<Effect>& out);
  void SwitchState(WindowState state, std::vector<Effect>& out);
  void ShowNetworkWait(bool waiting, std::vector<Effect>& out);
  void Quit(std::vector<Effect>& out);
  // Whether a posted event belongs to the worker started last.
  bool IsCurrent(int run, const char* what) const;

  const int downloadRatio_;
  // The Install being carried out; its path is the one the disk dialog chose, if it was shown.
  InstallRequest request_;
  // What the preparation found: the address every download run of this Install fetches.
  InstallerSource source_;
  Phase phase_ = Phase::kIdle;
  WindowState windowState_ = kWindow_Init;
  Question question_ = Question::kNone;
  int run_ = 0;
  // A download run was started and its end has not arrived yet.
  bool downloadGoing_ = false;
  // A stop or quit question cancelled the download run: its end event resumes it.
  bool cancelledForQuestion_ = false;
  // The progress page says the setup waits for the network.
  bool networkWaitShown_ = false;
  std::deque<Event> held_;
};

}  // namespace setupflow
