/*
 * Publishes the record file's path under a per-user registry value while the object lives, and
 * deletes the value when it goes. The accessors read the record file and its ".starter" sibling,
 * and Clear deletes both.
 */
#include "tests/support/win32/BrowserRecord.h"

#include <windows.h>

namespace testsupport {

namespace {
constexpr wchar_t kKey[] = L"Software\\Nexvale Tests";
constexpr wchar_t kValue[] = L"Browser Record";
}  // namespace

BrowserRecord::BrowserRecord() {
  const std::wstring path = Path();
  // The size counts the terminating null, as REG_SZ data expects.
  RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, path.c_str(),
                  static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

BrowserRecord::~BrowserRecord() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }

// A record not yet written reads as empty text.
std::string BrowserRecord::Opened() const { return PathExists(Path()) ? ReadFileBytes(Path()) : ""; }

std::string BrowserRecord::Starter() const {
  return PathExists(Path() + L".starter") ? ReadFileBytes(Path() + L".starter") : "";
}

void BrowserRecord::Clear() const {
  DeleteFileW(Path().c_str());
  DeleteFileW((Path() + L".starter").c_str());
}

}  // namespace testsupport
