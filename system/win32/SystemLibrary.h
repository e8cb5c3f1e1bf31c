#pragma once
// Windows' own libraries that are not KnownDLLs, loaded from the system folder and nowhere else.
// The setup usually runs elevated from a Downloads folder, where a web page can leave a DLL of
// any name; the loader looks beside the program first for every library that is not a KnownDLL,
// so the program imports none of them and reaches them here instead (the system/win32/*Functions.h
// headers list every function it uses).

#include <windows.h>

#include <atomic>
#include <type_traits>

namespace systemlibrary {

// The result of restricting where the process looks for libraries.
enum class SearchRestriction {
  kSystemFolderOnly,      // SetDefaultDllDirectories: the system folder for every later load
  kWithoutCurrentFolder,  // that call is missing: SetDllDirectoryW(L"") keeps only the current folder out
  kFailed,
};

// Limits every later library load of the process to the system folder; first in the entry point,
// before anything can load a library. Logs nothing (the log is not set up yet): the caller logs
// Describe() of the result.
SearchRestriction RestrictSearchToSystemFolder();
const char* Describe(SearchRestriction restriction);

// The address of `function` in the system folder's `library` (loaded once, never unloaded);
// nullptr when either is missing, with one log line per missing function and the thread's last
// error set to the loader's error.
void* Find(const wchar_t* library, const char* function);

// The message table of the system folder's `library`, loaded once as data (none of its code
// runs), for FormatMessage; null when the library is missing.
HMODULE MessageTexts(const wchar_t* library);

// The same, as the function type `Declared`.
template <typename Declared>
Declared Function(const wchar_t* library, const char* function) {
  return reinterpret_cast<Declared>(Find(library, function));
}

// One function of a library in the system folder, callable as the function itself:
// system32::WinHttpOpen(...) calls ::WinHttpOpen when the system folder's winhttp.dll has it, and
// otherwise returns `failed`, what the function itself returns when it fails, with the thread's
// last error set (the callers' own error paths then log it). The SDK's declaration gives the
// exact type. Found on the first call, never before: objects of this kind are made before the
// entry point has restricted the search.
template <typename Declared>
class SystemFunction;

template <typename Result, typename... Parameters>
class SystemFunction<Result(WINAPI*)(Parameters...)> {
 public:
  using Pointer = Result(WINAPI*)(Parameters...);
  using Failed = std::conditional_t<std::is_void_v<Result>, int, Result>;

  constexpr SystemFunction(const wchar_t* library, const char* name, Failed failed)
      : library_(library), name_(name), failed_(failed) {}

  Result operator()(Parameters... parameters) const {
    Pointer found = found_.load(std::memory_order_acquire);
    if (!found) {
      found = Function<Pointer>(library_, name_);
      if (!found) {
        if constexpr (std::is_void_v<Result>)
          return;
        else
          return failed_;
      }
      found_.store(found, std::memory_order_release);
    }
    return found(parameters...);
  }

 private:
  const wchar_t* library_;
  const char* name_;
  Failed failed_;
  mutable std::atomic<Pointer> found_{nullptr};
};

}  // namespace systemlibrary

// Declares system32::`function` of `library` (see SystemFunction).
#define NEXVALE_SYSTEM_FUNCTION(library, function, failed) \
  inline constinit const ::systemlibrary::SystemFunction<decltype(&::function)> function{library, #function, failed};
