#include "tool/PlainHttpFallback.h"

#include "base/AsciiText.h"

bool MayFallBackToPlainHttp(std::wstring_view url, TlsAttemptFailure failure) {
  if (failure != TlsAttemptFailure::kNoTlsService) return false;
  constexpr std::wstring_view kHttps = L"https://";
  // Case does not matter in a scheme.
  return !asciitext::EqualsIgnoringCase(url.substr(0, kHttps.size()), kHttps);
}
