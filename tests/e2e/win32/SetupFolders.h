#pragma once
// Where the local setup keeps its work and where the stand-in installer puts the product, and
// the state a case starts from: no download, no installation and no product left by an earlier
// case, which would change the flow.

#include <windows.h>

#include <string>

#include "installer/SystemInfo.h"

namespace e2e {

inline std::wstring WorkFolder() { return GetProgramFilesFolder() + L"nexvale_down\\VandrelSetup-local\\"; }
inline std::wstring ProductFolder() { return GetProgramFilesFolder() + L"Vandrel\\Vandrel\\"; }

inline void StartFromNothing() {
  for (const wchar_t* file :
       {L"nexvale-download.exe", L"nexvale-download.exe.tmp", L"nexvale-download.exe.cfg", L"temp.progress"})
    DeleteFileW((WorkFolder() + file).c_str());
  for (const wchar_t* file : {L"Vandrel.exe", L"product_started.txt", L"domain"})
    DeleteFileW((ProductFolder() + file).c_str());
  SetEnvironmentVariableW(L"NEXVALE_STANDIN_INSTALL_MS", L"2000");
  CreateDirectoryW((GetProgramFilesFolder() + L"nexvale_down").c_str(), nullptr);
  CreateDirectoryW(WorkFolder().c_str(), nullptr);
  CreateDirectoryW((WorkFolder() + L"Log").c_str(), nullptr);
}

}  // namespace e2e
