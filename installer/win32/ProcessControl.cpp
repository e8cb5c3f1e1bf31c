/*
 * Finds a running process by executable name through a system snapshot, ends processes by id, and
 * runs the held installer. The installer is created suspended, and the hold on its file is dropped
 * once the process exists. The thread is then resumed and the process is awaited until it ends.
 */
#include "installer/win32/ProcessControl.h"

#include <tlhelp32.h>

#include <vector>

#include "installer/InstallerCommandLine.h"
#include "installer/ProcessName.h"
#include "log/Logger.h"

bool FindProcess(const std::wstring& name, DWORD& processId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  bool found = false;
  // Stops at the first match in the snapshot's order; the name buffer's length is passed so the
  // comparison stays within it.
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (IsProcessNamed(entry.szExeFile, ARRAYSIZE(entry.szExeFile), name)) {
      processId = entry.th32ProcessID;
      found = true;
      break;
    }
  }
  // The snapshot is closed whether or not a match was found.
  CloseHandle(snapshot);
  return found;
}

bool KillProcessById(DWORD processId) {
  const DWORD access =
      PROCESS_TERMINATE | PROCESS_CREATE_THREAD | PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION;
  HANDLE process = OpenProcess(access, FALSE, processId);
  if (!process) return false;
  // TerminateProcess returns once the request is made, so the process may still be ending when
  // this returns.
  const bool accepted = TerminateProcess(process, 0) != FALSE;
  CloseHandle(process);
  return accepted;
}

bool KillSilentInstallProcess() {
  DWORD processId = 0;
  // Only the first process with that name is ended, even if several run.
  if (!FindProcess(kSilentInstallProcessName, processId)) return false;
  LOG_INFO("KillSilentInstallProcess");
  return KillProcessById(processId);
}

bool RunSilentInstaller(HeldFile installer, const std::wstring& installPath, const std::wstring& progressFile) {
  const std::wstring& installerFile = installer.path();
  if (!installer.held()) {
    LOG_INFOW(L"RunSilentInstaller cannot start %s, error %lu: the file could not be held open", installerFile.c_str(),
              installer.error());
    return false;
  }
  // The installer's own folder (the work folder) as its current folder, not the setup's.
  const std::wstring folder = installerFile.substr(0, installerFile.find_last_of(L"\\/") + 1);
  const std::wstring arguments = ComposeSilentInstallerArguments(installPath, progressFile);
  // The system may write into the command line, so it gets a buffer of its own.
  std::vector<wchar_t> commandLine(arguments.begin(), arguments.end());
  commandLine.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // Created suspended, so the held file is released before any of the installer's code runs.
  const BOOL started =
      CreateProcessW(installerFile.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  // Read immediately, so that Release cannot overwrite the last error.
  const DWORD error = GetLastError();
  installer.Release();
  if (!started) {
    LOG_INFOW(L"RunSilentInstaller cannot start %s, error %lu", installerFile.c_str(), error);
    return false;
  }
  LOG_INFOW(L"RunSilentInstaller started %s", installerFile.c_str());
  // The thread handle is resumed before waiting; both handles are closed only after the process
  // has ended.
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  LOG_INFO("RunSilentInstaller installer ended");
  return true;
}
