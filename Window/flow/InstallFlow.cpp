/*
 * Drives the setup as a state machine: Handle takes one event, returns the effects the window must
 * carry out, and keeps the phase, open question, run counter and held events between calls. An
 * answer to the open question goes to Answer, posted events wait while a question is open, and
 * everything else goes to Dispatch, which chooses by phase. Each worker start gets a fresh run
 * number, so IsCurrent drops events of older runs.
 */
#include "Window/flow/InstallFlow.h"

#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

#include "Window/flow/ProgressDisplay.h"
#include "base/Encoding.h"
#include "download/HttpDownload.h"
#include "log/Logger.h"

namespace setupflow {

namespace {

// Lets std::visit take one lambda per alternative, as Describe and Dispatch do.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

// Events a worker or the flow itself posted: they wait while a question is open. Workers stamp
// theirs with their run; the user's and the window's own events carry none.
template <typename T>
constexpr bool kPosted = std::is_same_v<T, CloseWithoutPrompt> || requires(const T& e) {
  // Any event type with a `run` member counts as posted, so a new worker event needs that member
  // to be held rather than dropped during a question.
  e.run;
};

bool IsPosted(const Event& event) {
  return std::visit([](const auto& e) { return kPosted<std::decay_t<decltype(e)>>; }, event);
}

// Indexed by EffectKind, so the order here must match the enum's.
const char* const kEffectNames[] = {
    "StartPreparation",
    "ReportStartInstall",
    "SwitchState",
    "SetProgress",
    "ShowNetworkWait",
    "FinishPreparation",
    "StartDownloadRun",
    "CancelDownload",
    "Ask",
    "EnableStop",
    "AnnounceDownloadSuccess",
    "EndRunningProduct",
    "StartInstaller",
    "StopInstallTimer",
    "ShowFinishedPage",
    "OpenInstalledPage",
    "StartProduct",
    "OpenDownloadInBrowser",
    "CleanupTempFiles",
    "MarkQuitting",
    "PostClose",
    "CloseWindow",
    "ExitProcess",
};
static_assert(std::size(kEffectNames) == static_cast<std::size_t>(EffectKind::kExitProcess) + 1);

}  // namespace

// Log text for an effect: name, value and data, e.g. {kSetProgress, 40} gives "SetProgress(40)"; a
// monostate adds nothing.
std::string Describe(const Effect& effect) {
  const auto text = [](const std::wstring& wide) { return encoding::WideToUtf8(wide); };
  const std::string data = std::visit(
      Overloaded{
          [](const std::monostate&) { return std::string(); },
          [&](const InstallRequest& d) {
            return ", path " + text(d.installPath) + ", configured " + text(d.configuredAddress) + ", alternative " +
                   text(d.alternativeAddress);
          },
          [&](const InstallerSource& d) {
            return ", " + text(d.address) + ", " + std::to_string(d.sizeBytes) + " bytes";
          },
          [&](const Address& d) { return ", " + text(d.address); },
          [&](const InstallFolder& d) { return ", " + text(d.path); },
          [&](const RoomQuestion& d) { return ", " + text(d.installPath) + ", " + std::to_string(d.sizeMB) + " MB"; },
      },
      effect.data);
  return std::string(kEffectNames[static_cast<int>(effect.kind)]) + "(" + std::to_string(effect.value) + data + ")";
}

// The answer clears question_ before Answer runs, so Answer may open the next question; held
// events are replayed only while no question is open.
std::vector<Effect> InstallFlow::Handle(const Event& event) {
  std::vector<Effect> out;
  if (question_ == Question::kNone) {
    Dispatch(event, out);
  } else if (const auto* answer = std::get_if<Answered>(&event); answer && answer->question == question_) {
    question_ = Question::kNone;
    Answer(*answer, out);
  } else if (IsPosted(event)) {
    held_.push_back(event);
    return out;
  } else {
    LOG_INFO("flow: event %d dropped while question %d is open", static_cast<int>(event.index()),
             static_cast<int>(question_));
    return out;
  }
  DeliverHeld(out);
  return out;
}

void InstallFlow::DeliverHeld(std::vector<Effect>& out) {
  // Stops as soon as a replayed event asks a new question; the events behind it stay queued, in
  // order, for that question's answer.
  while (question_ == Question::kNone && !held_.empty()) {
    const Event event = held_.front();
    held_.pop_front();
    Dispatch(event, out);
  }
}

void InstallFlow::Dispatch(const Event& event, std::vector<Effect>& out) {
  // Once quitting, everything is ignored except a close without prompt, such as the one Quit
  // posted, which cleans up and closes the window.
  if (phase_ == Phase::kQuitting) {
    if (std::holds_alternative<CloseWithoutPrompt>(event)) {
      out.push_back({EffectKind::kCleanupTempFiles});
      out.push_back({EffectKind::kCloseWindow});
    }
    return;
  }
  const auto in = [this](Phase phase) { return phase_ == phase; };
  // Phases in which Stop or Close cancels the download run, if one is going, before asking.
  const auto busy = [this] {
    return phase_ == Phase::kPreparing || phase_ == Phase::kStalled || phase_ == Phase::kDownloading;
  };
  std::visit(Overloaded{
                 [&](const InstallAccepted& e) {
                   if (in(Phase::kIdle)) OnInstallAccepted(e.request, out);
                 },
                 [&](const StopClicked&) {
                   if (busy()) OnStopOrClose(Question::kStop, out);
                 },
                 [&](const StartClicked&) {
                   if (in(Phase::kFinishing)) FinishAndStartProduct(out);
                 },
                 [&](const CloseRequested&) {
                   if (in(Phase::kIdle)) {
                     Ask(Question::kQuitIdle, out);
                   } else if (busy()) {
                     OnStopOrClose(Question::kQuitBusy, out);
                   } else if (in(Phase::kInstalling)) {
                     // The installer is not stopped before the answer; only Yes ends it.
                     Ask(Question::kQuitBusy, out);
                   } else if (in(Phase::kFinishing)) {
                     // After the installer ended, closing needs no question and closes at once
                     // instead of posting a close.
                     phase_ = Phase::kQuitting;
                     out.push_back({EffectKind::kMarkQuitting});
                     out.push_back({EffectKind::kCleanupTempFiles});
                     out.push_back({EffectKind::kCloseWindow});
                   }
                 },
                 [&](const InstallerProgressRead& e) {
                   if (in(Phase::kInstalling)) {
                     out.push_back({EffectKind::kSetProgress, InstallerBarPercent(e.percent, downloadRatio_)});
                   }
                 },
                 [&](const Answered& e) {
                   LOG_INFO("flow: answer to question %d dropped: no question is open", static_cast<int>(e.question));
                 },
                 [&](const CloseWithoutPrompt&) {
                   phase_ = Phase::kQuitting;
                   out.push_back({EffectKind::kMarkQuitting});
                   out.push_back({EffectKind::kCleanupTempFiles});
                   out.push_back({EffectKind::kCloseWindow});
                 },
                 [&](const PreparationNeedsRoom& e) {
                   // The source is kept so that the kFinishPreparation effect of a Yes can hand it
                   // back to the preparation.
                   if (IsCurrent(e.run, "PreparationNeedsRoom") && in(Phase::kPreparing)) {
                     source_ = e.source;
                     Ask(Question::kRoom, out, RoomQuestion{request_.installPath, source_.SizeMB()});
                   }
                 },
                 [&](const PreparationFailed& e) {
                   if (IsCurrent(e.run, "PreparationFailed") && in(Phase::kPreparing)) phase_ = Phase::kStalled;
                 },
                 [&](const PreparationReady& e) {
                   if (IsCurrent(e.run, "PreparationReady") && in(Phase::kPreparing)) {
                     phase_ = Phase::kDownloading;
                     source_ = e.source;
                     StartDownloadRun(out);
                   }
                 },
                 [&](const DownloadProgress& e) {
                   // downloadGoing_ turns false at the run's end, so progress that trails the end
                   // event of the same run is ignored.
                   if (IsCurrent(e.run, "DownloadProgress") && in(Phase::kDownloading) && downloadGoing_) {
                     out.push_back({EffectKind::kSetProgress, DownloadBarPercent(e.percent, downloadRatio_)});
                   }
                 },
                 [&](const DownloadNetworkWait& e) {
                   if (IsCurrent(e.run, "DownloadNetworkWait") && in(Phase::kDownloading) && downloadGoing_) {
                     ShowNetworkWait(e.waiting, out);
                   }
                 },
                 [&](const DownloadEnded& e) {
                   if (IsCurrent(e.run, "DownloadEnded") && in(Phase::kDownloading) && downloadGoing_) {
                     downloadGoing_ = false;
                     // The wait text is reset before the outcome switches the page or asks, so it
                     // does not outlive the run.
                     ShowNetworkWait(false, out);
                     OnDownloadEnded(e, out);
                   }
                 },
                 [&](const InstallerCouldNotStart& e) {
                   if (IsCurrent(e.run, "InstallerCouldNotStart") && in(Phase::kInstalling)) {
                     Ask(Question::kInstallerStartFailed, out);
                   }
                 },
                 [&](const InstallerEnded& e) {
                   if (IsCurrent(e.run, "InstallerEnded") && in(Phase::kInstalling)) {
                     // Temp files are cleaned here already; the FinishPauseOver or a Start click
                     // then starts the product.
                     phase_ = Phase::kFinishing;
                     SwitchState(kWindow_Finish, out);
                     out.push_back({EffectKind::kShowFinishedPage});
                     out.push_back({EffectKind::kCleanupTempFiles});
                   }
                 },
                 [&](const FinishPauseOver& e) {
                   if (IsCurrent(e.run, "FinishPauseOver") && in(Phase::kFinishing)) FinishAndStartProduct(out);
                 },
             },
             event);
}

// A Yes is any nonzero value; kDownloadFailed instead compares the value with the FailureChoice
// constants.
void InstallFlow::Answer(const Answered& answer, std::vector<Effect>& out) {
  const bool yes = answer.value != 0;
  switch (answer.question) {
    case Question::kStop:
      if (!yes) return;  // a cancelled run resumes when its end arrives
      // Held events replayed after this, such as the cancelled run's DownloadEnded, meet kQuitting
      // and are ignored, and the process exits with code 0 without waiting for the posted close.
      Quit(out);
      out.push_back({EffectKind::kCleanupTempFiles});
      out.push_back({EffectKind::kExitProcess, 0});
      return;
    case Question::kQuitIdle:
    case Question::kQuitBusy:
      // No emits nothing; a download cancelled for kQuitBusy restarts when its end arrives.
      if (!yes) return;
      Quit(out);
      out.push_back({EffectKind::kCleanupTempFiles});
      return;
    case Question::kRoom:
      if (yes) {
        // phase_ stays kPreparing, so the PreparationReady this leads to is accepted.
        request_.installPath = answer.folder;
        // The same run: its "ready" is the preparation's.
        out.push_back({EffectKind::kFinishPreparation, run_, source_});
        return;
      }
      // Closing the disk dialog ends the setup at once, without cleanup or a posted close.
      phase_ = Phase::kQuitting;
      out.push_back({EffectKind::kMarkQuitting});
      out.push_back({EffectKind::kExitProcess, 0});
      return;
    case Question::kDownloadFailed:
      // Retry cleans the partial file, cancels what is left of the run and starts one with a new
      // run number, so the old run's late events fail IsCurrent.
      if (answer.value == kFailure_Retry) {
        out.push_back({EffectKind::kCleanupTempFiles});
        out.push_back({EffectKind::kCancelDownload});
        StartDownloadRun(out);
      } else if (answer.value == kFailure_Ignore) {
        // The configured address, never one a network answer gave: the elevated setup must not
        // open a page chosen on the way.
        out.push_back({EffectKind::kOpenDownloadInBrowser, 0, Address{request_.configuredAddress}});
        out.push_back({EffectKind::kCleanupTempFiles});
        BackToFirstPage(out);
      } else {
        // Abort, and any value other than Retry and Ignore, quits.
        Quit(out);
      }
      return;
    case Question::kProductLookup:
      if (yes) {
        Ask(Question::kProductRunning, out);
      } else {
        StartInstaller(out);
      }
      return;
    case Question::kProductRunning:
      // Cancel quits; OK ends the product first, so kEndRunningProduct precedes the installer's
      // start in the list.
      if (!yes) {
        Quit(out);
        return;
      }
      out.push_back({EffectKind::kEndRunningProduct});
      StartInstaller(out);
      return;
    case Question::kProxySignIn:
      if (yes) {
        StartDownloadRun(out);
      } else {
        Ask(Question::kDownloadFailed, out);
      }
      return;
    case Question::kInstallerStartFailed:
      // The value is not read. The page returns to its first state, and Stop, disabled when the
      // download completed, is enabled again.
      out.push_back({EffectKind::kStopInstallTimer});
      out.push_back({EffectKind::kCleanupTempFiles});
      BackToFirstPage(out);
      out.push_back({EffectKind::kEnableStop, 1});
      return;
    case Question::kNone:
      return;
  }
}

// Clears source_ so no address of an earlier Install is reused, and starts the preparation with a
// run number above any before.
void InstallFlow::OnInstallAccepted(const InstallRequest& request, std::vector<Effect>& out) {
  phase_ = Phase::kPreparing;
  request_ = request;
  source_ = {};
  StartRun(EffectKind::kStartPreparation, request_, out);
  out.push_back({EffectKind::kReportStartInstall});
  SwitchState(kWindow_Downloading, out);
  out.push_back({EffectKind::kSetProgress, 0});
}

void InstallFlow::OnStopOrClose(Question question, std::vector<Effect>& out) {
  // Only a run that is going is cancelled; while the preparation runs there is none, and the
  // preparation's "ready" starts the one run after a No.
  if (downloadGoing_) {
    out.push_back({EffectKind::kCancelDownload});
    cancelledForQuestion_ = true;
  }
  Ask(question, out);
}

void InstallFlow::OnDownloadEnded(const DownloadEnded& end, std::vector<Effect>& out) {
  // The flag is read and cleared on every end, whatever the result, so it applies to the next end
  // only.
  const bool cancelledForQuestion = cancelledForQuestion_;
  cancelledForQuestion_ = false;
  switch (end.result) {
    case kDownloadResult_Complete:
      // Complete moves to installing and asks kProductLookup, whose answer decides between the
      // product-running prompt and the installer.
      phase_ = Phase::kInstalling;
      out.push_back({EffectKind::kEnableStop, 0});
      out.push_back({EffectKind::kAnnounceDownloadSuccess});
      SwitchState(kWindow_Installing, out);
      Ask(Question::kProductLookup, out);
      return;
    case kDownloadResult_Failed:
    // Both results lead to the failure question, or first to the proxy sign-in when the end names
    // a proxy.
    case -3:
      // A sign-in the user gives lets the next run through; Cancel leads to the usual prompt.
      if (!end.proxyWantsSignIn.empty()) {
        Ask(Question::kProxySignIn, out, Address{end.proxyWantsSignIn});
        return;
      }
      Ask(Question::kDownloadFailed, out);
      return;
    case kDownloadResult_Stopped:
    case -1:
      Quit(out);
      return;
    // For any other result, a run that no question cancelled leads nowhere and the flow stays in
    // kDownloading.
    default:
      // The question that cancelled this run was answered No: the run resumes.
      if (cancelledForQuestion) StartDownloadRun(out);
      return;
  }
}

void InstallFlow::ShowNetworkWait(bool waiting, std::vector<Effect>& out) {
  if (waiting == networkWaitShown_) return;
  networkWaitShown_ = waiting;
  out.push_back({EffectKind::kShowNetworkWait, waiting ? 1 : 0});
}

void InstallFlow::StartInstaller(std::vector<Effect>& out) {
  // Each call is a new run, so InstallerEnded or InstallerCouldNotStart of an earlier start fail
  // IsCurrent.
  StartRun(EffectKind::kStartInstaller, InstallFolder{request_.installPath}, out);
  out.push_back({EffectKind::kSetProgress, downloadRatio_});
}

// Reached from a Start click or the finish pause; both end in Quit, so the window closes once the
// posted close comes back.
void InstallFlow::FinishAndStartProduct(std::vector<Effect>& out) {
  out.push_back({EffectKind::kOpenInstalledPage});
  out.push_back({EffectKind::kStartProduct, 0, InstallFolder{request_.installPath}});
  Quit(out);
}

void InstallFlow::BackToFirstPage(std::vector<Effect>& out) {
  phase_ = Phase::kIdle;
  out.push_back({EffectKind::kSetProgress, 0});
  SwitchState(kWindow_Init, out);
}

// Sets question_ before the effect goes out, so events the dialog's nested message loop delivers
// meanwhile are already held.
void InstallFlow::Ask(Question question, std::vector<Effect>& out, EffectData data) {
  question_ = question;
  out.push_back({EffectKind::kAsk, static_cast<int>(question), std::move(data)});
}

void InstallFlow::StartRun(EffectKind kind, EffectData data, std::vector<Effect>& out) {
  // Pre-increments run_: from 0, the preparation gets run 1, its PreparationReady with run 1
  // passes IsCurrent and starts download run 2, after which events of run 1 are dropped.
  out.push_back({kind, ++run_, std::move(data)});
}

void InstallFlow::StartDownloadRun(std::vector<Effect>& out) {
  StartRun(EffectKind::kStartDownloadRun, Address{source_.address}, out);
  downloadGoing_ = true;
}

void InstallFlow::SwitchState(WindowState state, std::vector<Effect>& out) {
  if (state == windowState_) return;
  windowState_ = state;
  out.push_back({EffectKind::kSwitchState, state});
}

// Sets kQuitting and posts a close rather than closing, so effects already queued run first;
// Dispatch answers that close in kQuitting.
void InstallFlow::Quit(std::vector<Effect>& out) {
  phase_ = Phase::kQuitting;
  out.push_back({EffectKind::kMarkQuitting});
  out.push_back({EffectKind::kPostClose});
}

bool InstallFlow::IsCurrent(int run, const char* what) const {
  if (run == run_) return true;
  LOG_INFO("flow: %s of run %d dropped: the current run is %d", what, run, run_);
  return false;
}

}  // namespace setupflow
