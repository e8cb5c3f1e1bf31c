#include "Window/flow/InstallerWorker.h"

#include "log/Logger.h"

namespace {

// The installer thread's lines keep the identity of the window's StartInstallExe, where they were
// always logged: the log's readers find them under that function and file.
constexpr char kFunction[] = "CMainFrameWnd::StartInstallExe";
constexpr char kSourceFile[] = "Window\\MainFrameWnd";

}  // namespace

void RunInstallerWorker(int run, const std::atomic<bool>& quitting, const InstallerWorkerSteps& steps) {
  const bool started = steps.runSilentInstaller();
  if (quitting) return;
  if (!started) {
    LogPrint(kFunction, kSourceFile, __LINE__, kLog_Info, "StartInstallExe\xA3\xBARunSilentInstaller Failed");
    steps.post(setupflow::InstallerCouldNotStart{run});
    return;
  }
  steps.reportInstalled();
  if (quitting) return;
  LogPrint(kFunction, kSourceFile, __LINE__, kLog_Info, "StartInstallExe\xA3\xBASilentInstallation");
  steps.post(setupflow::InstallerEnded{run});
  steps.pause();
  if (quitting) return;
  steps.post(setupflow::FinishPauseOver{run});
}
