// Stand-in for the user's web browser: registered in the test prefix as the program that opens
// http and https addresses, it writes the address it was given (UTF-8, no line end) into the
// file the test named, and the file name of the program that started it into the same name
// with ".starter" added. The record's path is read from the registry (tests/support's
// BrowserRecord writes it), not the environment: the desktop's shell process that may start
// the browser does not inherit the setup's. Exit code 2 when there is no address or no record
// path, 3 when the record cannot be written.
#include <windows.h>
// windows.h first: the tool help header relies on its types.
#include <tlhelp32.h>

#include <string>

#include "base/Encoding.h"

namespace {

std::wstring RecordPath() {
  wchar_t path[MAX_PATH] = {};
  DWORD size = sizeof(path);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Nexvale Tests", L"Browser Record", RRF_RT_REG_SZ, nullptr, path,
                   &size) != ERROR_SUCCESS)
    return std::wstring();
  return path;
}

// The executable name of the process that started this one; empty when it has ended.
std::wstring StarterName() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::wstring();
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  DWORD parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  std::wstring name;
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more && parent; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == parent) name = entry.szExeFile;
  CloseHandle(snapshot);
  return name;
}

bool WriteText(const std::wstring& path, const std::string& text) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool complete =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(file);
  return complete;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring record = RecordPath();
  if (argc < 2 || record.empty()) return 2;
  // The starter first: the test reads both once the address is there.
  if (!WriteText(record + L".starter", encoding::WideToUtf8(StarterName()))) return 3;
  return WriteText(record, encoding::WideToUtf8(argv[1])) ? 0 : 3;
}
