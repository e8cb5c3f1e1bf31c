#pragma once
// File systems mounted for one test in the test world: drive letters of the Wine prefix mapped
// to small or read-only ones (tests/harness/wine-drive.sh), and a small one put over a folder of
// the prefix (tests/harness/small-folder.sh).

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Encoding.h"
#include "tests/skin_ui/win32/RealInput.h"

namespace mappeddrive {

// From the process's environment block itself: the C runtime's wide copy (_wgetenv) is made on
// its first use, which answers null.
inline std::wstring Env(const wchar_t* name) {
  std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
  if (value.empty()) return value;
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

// The Windows name of a host path (through the prefix's Z: drive).
inline std::wstring HostPathOnZ(const std::wstring& hostPath) {
  std::wstring path = L"Z:" + hostPath;
  for (wchar_t& ch : path)
    if (ch == L'/') ch = L'\\';
  return path;
}

// Runs a script of tests/harness with bash on the host side. Wine cannot wait for a program of
// the host, so the script ends by writing its verdict into `verdictFile` (a host path): "ok" or
// the reason it failed. True when it said "ok" within 30 s.
inline bool RunHostScript(const std::wstring& script, const std::wstring& arguments, const std::wstring& verdictFile) {
  const std::wstring verdictOnZ = HostPathOnZ(verdictFile);
  DeleteFileW(verdictOnZ.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring line =
      L"/bin/bash " + encoding::Utf8ToWide(NEXVALE_SOURCE_DIR) + L"/tests/harness/" + script + L" " + arguments;
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(L'\0');
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start " << encoding::WideToUtf8(script) << " (" << GetLastError() << ")";
    return false;
  }
  realinput::CloseStarted(process);
  std::string verdict;
  realinput::PumpUntil(
      [&] {
        HANDLE file =
            CreateFileW(verdictOnZ.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        char bytes[512] = {};
        DWORD got = 0;
        ReadFile(file, bytes, sizeof(bytes) - 1, &got, nullptr);
        CloseHandle(file);
        verdict.assign(bytes, got);
        return true;
      },
      30000);
  while (!verdict.empty() && (verdict.back() == '\n' || verdict.back() == '\r')) verdict.pop_back();
  EXPECT_EQ(verdict, "ok") << encoding::WideToUtf8(script + L" " + arguments);
  return verdict == "ok";
}

// A drive letter of the prefix mapped to a file system mounted for the test, unmapped at the end
// of the case. The script runs on the host side: Wine cannot wait for it, so it leaves a file
// with its verdict.
class MappedDrive {
 public:
  // `how`: "tmpfs KIB" or "readonly".
  MappedDrive(wchar_t letter, const std::wstring& how) : letter_(letter) { ok_ = Run(how); }
  // Unmaps the drive before the end of the case (a drive that goes away).
  bool Remove() {
    const bool removed = ok_ && Run(L"remove");
    if (removed) ok_ = false;
    return removed;
  }
  ~MappedDrive() {
    if (ok_) {
      EXPECT_TRUE(Run(L"remove")) << "drive " << static_cast<char>(letter_) << ": stays mapped";
    }
  }
  bool ok() const { return ok_; }

 private:
  bool Run(const std::wstring& how) {
    const std::wstring drives = Env(L"NEXVALE_TEST_DRIVES");
    if (drives.empty()) {
      ADD_FAILURE() << "NEXVALE_TEST_DRIVES is not set: not inside the test world";
      return false;
    }
    const std::wstring verb = how.substr(0, how.find(L' '));
    const std::wstring rest = how.size() > verb.size() ? how.substr(verb.size()) : L"";
    const wchar_t lower = static_cast<wchar_t>(towlower(letter_));
    return RunHostScript(L"wine-drive.sh", verb + L" " + std::wstring(1, letter_) + rest,
                         drives + L"/" + std::wstring(1, lower) + L".done");
  }

  wchar_t letter_;
  bool ok_ = false;
};

// A folder of the prefix covered by a small file system while the object lives, so a download
// into it fills the disk. What the folder held is hidden meanwhile, except its "Log" subfolder,
// which stays the one below.
class SmallFolder {
 public:
  SmallFolder(const std::wstring& folder, int kib) : hostFolder_(HostPath(folder)) {
    ok_ = !hostFolder_.empty() && Run(L"mount", kib);
  }
  // Makes room: the file system grows to `kib` KiB.
  bool Grow(int kib) { return ok_ && Run(L"grow", kib); }
  ~SmallFolder() {
    if (ok_) {
      EXPECT_TRUE(Run(L"remove", 0)) << "the small file system stays";
    }
  }
  bool ok() const { return ok_; }

 private:
  // The host path behind a path of the prefix, as Wine's own export tells it.
  static std::wstring HostPath(const std::wstring& folder) {
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(folder.c_str()) : nullptr;
    if (!name) {
      ADD_FAILURE() << "no host path for " << encoding::WideToUtf8(folder);
      return L"";
    }
    std::wstring path = encoding::Utf8ToWide(name);
    HeapFree(GetProcessHeap(), 0, name);
    while (path.size() > 1 && path.back() == L'/') path.pop_back();
    return path;
  }

  bool Run(const std::wstring& verb, int kib) {
    const std::wstring drives = Env(L"NEXVALE_TEST_DRIVES");
    if (drives.empty()) {
      ADD_FAILURE() << "NEXVALE_TEST_DRIVES is not set: not inside the test world";
      return false;
    }
    return RunHostScript(L"small-folder.sh",
                         verb + L" \"" + hostFolder_ + L"\"" + (kib > 0 ? L" " + std::to_wstring(kib) : L""),
                         drives + L"/small-folder.done");
  }

  const std::wstring hostFolder_;
  bool ok_ = false;
};

}  // namespace mappeddrive
