/*
 * Restricts where the process loads libraries from, and finds functions and message tables in
 * system folder libraries. Find and MessageTexts each cache their modules in a static map, failed
 * loads included, and never free them. Both take the one mutex from Lock, so the maps and the
 * once-per-function report set are safe to use from several threads. Lookups and logging happen
 * lazily, on the first call for each library or function.
 */
#include "system/win32/SystemLibrary.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "base/Encoding.h"
#include "log/Logger.h"

namespace systemlibrary {

namespace {

// A function-local static is built on first use, so it exists even when Find is reached during
// static initialisation.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

SearchRestriction RestrictSearchToSystemFolder() {
  using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
  // Present from Windows 8 (and Windows 7 with its 2011 loader update); looked up, not imported.
  const auto setDefault = reinterpret_cast<SetDefaultDirectories>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  // If SetDefaultDllDirectories is missing or fails, SetDllDirectoryW(L"") at least drops the
  // current folder from the search.
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return SearchRestriction::kSystemFolderOnly;
  return SetDllDirectoryW(L"") ? SearchRestriction::kWithoutCurrentFolder : SearchRestriction::kFailed;
}

const char* Describe(SearchRestriction restriction) {
  switch (restriction) {
    case SearchRestriction::kSystemFolderOnly:
      return "libraries are loaded from the system folder only";
    case SearchRestriction::kWithoutCurrentFolder:
      return "SetDefaultDllDirectories is missing: libraries are loaded without the current folder, "
             "the program's own folder still searched";
    case SearchRestriction::kFailed:
      break;
  }
  return "the library search could not be restricted";
}

void* Find(const wchar_t* library, const char* function) {
  std::lock_guard<std::mutex> hold(Lock());
  // Loaded once, and null remembered too, so a missing library is tried and logged once.
  static std::map<std::wstring, std::pair<HMODULE, DWORD>> modules;
  static std::set<std::pair<std::wstring, std::string>> reported;
  auto found = modules.find(library);
  if (found == modules.end()) {
    HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The load error is stored with the null module, so every later caller gets the same error
    // without a new load attempt.
    found = modules.emplace(library, std::make_pair(module, module ? ERROR_SUCCESS : GetLastError())).first;
  }
  const auto& [module, loadError] = found->second;
  void* address = module ? reinterpret_cast<void*>(GetProcAddress(module, function)) : nullptr;
  if (address) return address;
  // GetLastError is read straight after GetProcAddress, before the logging below can change it.
  const DWORD error = module ? GetLastError() : loadError;
  // Keyed by library and function, so each missing pair is logged once however often it is called.
  if (reported.emplace(library, function).second) {
    const std::string name = encoding::WideToUtf8(library);
    if (module)
      LOG_PRINT(kLog_Error, "%s in the system folder has no %s (error %lu)", name.c_str(), function, error);
    else
      LOG_PRINT(kLog_Error, "%s cannot be loaded from the system folder (error %lu): %s is unavailable", name.c_str(),
                error, function);
  }
  // Set last because the log call may overwrite the thread's error.
  SetLastError(error);
  return nullptr;
}

HMODULE MessageTexts(const wchar_t* library) {
  std::lock_guard<std::mutex> hold(Lock());
  static std::map<std::wstring, HMODULE> modules;
  auto found = modules.find(library);
  if (found == modules.end()) {
    // As data only: its messages are read, none of its code runs.
    found =
        modules
            .emplace(library, LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_AS_DATAFILE))
            .first;
  }
  // A null handle is cached too, so a missing library is not retried.
  return found->second;
}

}  // namespace systemlibrary
