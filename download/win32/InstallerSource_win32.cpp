/*
 * Passes the Windows HTTP request functions to the FindInstallerSource overload that takes them.
 */
#include "download/InstallerSource.h"

#include "tool/win32/HttpRequests.h"

InstallerSource FindInstallerSource(const std::wstring& configured, const std::wstring& alternative) {
  return FindInstallerSource(configured, alternative, InstallerSourceRequests{GetRedirectUrl, GetHttpFileSize});
}
