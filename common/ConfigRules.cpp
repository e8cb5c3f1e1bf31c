/*
 * Text rules for configuration: placeholder substitution, appending a domain code to keyed
 * addresses, and reading the domain resource.
 */
#include "common/ConfigRules.h"

#include "base/Encoding.h"

std::wstring ReplacePlaceholder(std::wstring_view text, std::wstring_view placeholder, std::wstring_view value) {
  std::wstring out(text);
  if (placeholder.empty()) return out;
  size_t position = 0;
  while ((position = out.find(placeholder, position)) != std::wstring::npos) {
    out.replace(position, placeholder.size(), value);
    // The search resumes after the inserted value, so the value is never substituted again. For
    // example, replacing "a" with "aa" in "a" gives "aa" and stops.
    position += value.size();
  }
  return out;
}

std::wstring ApplyCustomCode(std::wstring_view address, std::wstring_view domainCode) {
  std::wstring out(address);
  if (out.empty() || domainCode.empty()) return out;
  // The custom code is appended only to an address that already contains "key=".
  if (out.find(L"key=") != std::wstring::npos) {
    out += L"&custom=";
    out += domainCode;
  }
  return out;
}

DomainResource ParseDomainResource(std::string_view bytes) {
  DomainResource result;
  result.truncated = bytes.size() > kDomainResourceCapacity;
  // At most kDomainResourceCapacity bytes are read, and the text stops at the first NUL. truncated
  // records that more bytes followed.
  std::string_view text = bytes.substr(0, kDomainResourceCapacity);
  text = text.substr(0, text.find('\0'));
  result.asRead = std::string(text);
  // Removes every CR LF pair, which joins a code split over lines.
  result.code = ReplacePlaceholder(encoding::AnsiToWide(text), L"\r\n", L"");
  return result;
}
