/*
 * Converts between wide text and the ANSI, OEM or UTF-8 code page with the Windows conversion
 * calls, in two passes: the first measures the output and the second fills a string of that size.
 * Inputs longer than INT_MAX are refused because the calls take int lengths. Empty input succeeds
 * with empty output.
 */
#include <windows.h>

#include <climits>

#include "base/EncodingPlatform.h"

namespace encoding {

namespace {
UINT SystemCodePage(CodePage page) {
  switch (page) {
    case CodePage::kAnsi:
      return CP_ACP;
    case CodePage::kOem:
      return CP_OEMCP;
    case CodePage::kUtf8:
      return CP_UTF8;
  }
  // Reached only for a value outside the enumeration, and falls back to the ANSI page.
  return CP_ACP;
}
}  // namespace

namespace platform {

bool Narrow(CodePage page, std::wstring_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  if (text.size() > INT_MAX) return false;
  const UINT cp = SystemCodePage(page);
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(cp, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return false;
  out.resize(static_cast<size_t>(needed));
  // Succeeds only if the second pass writes exactly the count the first pass measured.
  return WideCharToMultiByte(cp, 0, text.data(), length, out.data(), needed, nullptr, nullptr) == needed;
}

bool Widen(CodePage page, std::string_view bytes, std::wstring& out, Invalid invalid) {
  out.clear();
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX) return false;
  const UINT cp = SystemCodePage(page);
  // With flags 0, invalid bytes are replaced instead of failing the whole conversion.
  const DWORD flags = invalid == Invalid::kFail ? MB_ERR_INVALID_CHARS : 0;
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(cp, flags, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  out.resize(static_cast<size_t>(needed));
  return MultiByteToWideChar(cp, flags, bytes.data(), length, out.data(), needed) == needed;
}

}  // namespace platform

}  // namespace encoding
