/*
 * Implements the fetch's system needs with Win32 calls and the project's HTTP helpers. Deletion
 * treats an already missing file as done, so callers can delete before a check without testing for
 * the file first; size, listing and rename failures log the Win32 error code.
 */
#include "banner/BannerFetchPlatform.h"

#include <windows.h>

#include "installer/SystemInfo.h"
#include "log/Logger.h"
#include "tool/win32/BaseRequest.h"
#include "tool/win32/HttpRequests.h"

namespace bannerplatform {

std::string GetText(const std::wstring& url, size_t limit) { return HttpGetString(url, limit); }

bool DownloadFile(const std::wstring& url, const std::wstring& path, uint64_t limit) {
  CWinHttpRequest request;
  request.SetVerb(L"GET");
  // When OpenUrl fails, SaveToFile is not called.
  return request.OpenUrl(url) && request.SaveToFile(path, limit);
}

std::string FileMd5(const std::wstring& path) { return GetFileMd5(path); }

bool CanOpenForReading(const std::wstring& path) {
  // With only read sharing, the open fails while another handle holds the file with write access.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool RemoveFile(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  LOG_INFOW(L"could not delete %s: error %u.", path.c_str(), static_cast<unsigned>(error));
  return false;
}

std::optional<uint64_t> FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    LOG_INFOW(L"could not read the size of %s: error %u.", path.c_str(), static_cast<unsigned>(GetLastError()));
    return std::nullopt;
  }
  // The size comes in two 32-bit halves: high 1 and low 0 give 4294967296.
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<std::wstring> ListFiles(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  // The pattern relies on the folder ending in the separator, so "dir\" becomes "dir\*".
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    LOG_INFOW(L"could not list %s: error %u.", folder.c_str(), static_cast<unsigned>(GetLastError()));
    return names;
  }
  do {
    // Folders, "." and ".." among them, are skipped; the loop ends when FindNextFileW finds no
    // more or fails, keeping the names found so far.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool RenameOver(const std::wstring& from, const std::wstring& to) {
  // MOVEFILE_REPLACE_EXISTING lets the move replace an existing target instead of failing.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  LOG_INFOW(L"could not rename %s to %s: error %u.", from.c_str(), to.c_str(), static_cast<unsigned>(GetLastError()));
  return false;
}

}  // namespace bannerplatform
