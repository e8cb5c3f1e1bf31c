/*
 * Gathers system facts for the setup: folders, free disk space, file presence and version, the
 * Windows product name, whether the system is 64-bit, the UI language and a file's MD5 digest.
 * Most functions return an empty string or false when the underlying system call fails.
 */
#include <windows.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

#include "base/ExecutablePath.h"
#include "base/PathText.h"
#include "installer/SystemInfo.h"
#include "installer/SystemRules.h"
#include "installer/win32/VersionResource.h"

std::wstring GetProgramFilesFolder() {
  wchar_t folder[MAX_PATH] = {};
  // Empty on failure or an empty answer; otherwise the path ends in a backslash so names can be
  // appended.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)) || !folder[0])
    return {};
  return std::wstring(folder) + L"\\";
}

std::wstring GetWorkFolder() {
  wchar_t temporary[MAX_PATH + 1] = {};
  // GetTempPathW returns 0 on failure and a length over the buffer when it does not fit; in both
  // cases an empty temporary folder goes on to ComposeWorkFolder.
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  return ComposeWorkFolder(GetProgramFilesFolder(), length > 0 && length <= MAX_PATH ? temporary : L"",
                           pathtext::NormalizeSeparators(GetExecutablePath()));
}

bool GetDiskFreeMB(const std::wstring& drive, int32_t& megabytes) {
  ULARGE_INTEGER available, total, totalFree;
  if (!GetDiskFreeSpaceExW(drive.c_str(), &available, &total, &totalFree)) return false;
  // Uses the volume's total free bytes, not the quota-limited amount available to this user.
  megabytes = WholeMegabytes(totalFree.QuadPart);
  return true;
}

bool FileExists(const std::wstring& path) {
  // Counts only a file this process can open for reading, so a file that exists but cannot be
  // opened reads as missing.
  FILE* file = _wfopen(path.c_str(), L"r");
  if (!file) return false;
  fclose(file);
  return true;
}

std::wstring GetFileVersionText(const std::wstring& path) {
  const auto resource = VersionResource::Read(path);
  // Needs a translation table as well as the fixed information.
  if (!resource || !resource->HasTranslationTable()) return std::wstring();
  const auto fixed = resource->FixedInfo();
  if (!fixed) return std::wstring();
  wchar_t text[64];
  // Each 32-bit half holds two 16-bit parts, high word first: MS 0x00020005 and LS 0x00030004
  // print as 2.5.3.4.
  swprintf(text, 64, L"%u.%u.%u.%u", static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
           static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)), static_cast<unsigned>(HIWORD(fixed->dwFileVersionLS)),
           static_cast<unsigned>(LOWORD(fixed->dwFileVersionLS)));
  return text;
}

std::wstring GetWindowsProductName() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                    KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return std::wstring();
  }
  wchar_t buffer[1024] = {};  // 2048 bytes
  // One character is held back so the zeroed buffer stays terminated even when the stored value
  // has no terminator.
  DWORD size = sizeof(buffer) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG result = RegQueryValueExW(key, L"ProductName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::wstring();
  // The length comes from the bytes returned, cut at the first null, so a stored terminator is not
  // kept.
  return std::wstring(buffer, wcsnlen(buffer, size / sizeof(wchar_t)));
}

bool IsWindows64Bit() {
  using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto getNativeSystemInfo = kernel ? reinterpret_cast<GetNativeSystemInfoFn>(
                                                reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")))
                                          : nullptr;
  // Reported as not 64-bit when the function cannot be found.
  if (!getNativeSystemInfo) return false;
  SYSTEM_INFO info = {};
  getNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

std::wstring GetUILanguageText() { return std::to_wstring(static_cast<unsigned>(GetUserDefaultUILanguage())); }

std::string GetFileMd5(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();

  std::string digest;
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  // A verify-only context needs no key container.
  if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
      CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
    std::vector<BYTE> chunk(4096);
    bool hashed = true;
    DWORD read = 0;
    // Reads 4096-byte chunks until ReadFile reports 0 bytes.
    for (;;) {
      // A failed read is a failure, not the end of the file: a digest of part of the file would
      // wrongly mismatch (or match) the announced one.
      if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) {
        hashed = false;
        break;
      }
      if (read == 0) break;
      if (!CryptHashData(hash, chunk.data(), read, 0)) {
        hashed = false;
        break;
      }
    }
    BYTE value[16];
    DWORD length = sizeof(value);
    // MD5 gives 16 bytes; any other length, or a failed read or hash, leaves the digest empty.
    if (hashed && CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0) && length == sizeof(value)) {
      digest = HexDigest(value, sizeof(value));
    }
  }
  // Freed on every path, including when the context or hash could not be made.
  if (hash) CryptDestroyHash(hash);
  if (provider) CryptReleaseContext(provider, 0);
  CloseHandle(file);
  return digest;
}
