/*
 * Turns a failed TLS attempt of WinHTTP into a failure class and a sentence for the log.
 * TlsFailureWatch hooks a request's status callback, which ORs each set of secure-failure flags
 * into the watch. Describe merges those flags with the flag implied by the final error code. It
 * then names each failed check in table order and appends the subject and issuer of the server
 * certificate when the request still holds it.
 */
#include "tool/win32/TlsFailure.h"

#include <wincrypt.h>

#include "system/win32/TrustFunctions.h"
#include "system/win32/WinHttpFunctions.h"

namespace {

// Pairs one certificate-check flag with the words Describe prints for it.
struct FlagWords {
  DWORD flag;
  const wchar_t* words;
};

// The certificate checks WinHTTP reports through WINHTTP_CALLBACK_STATUS_SECURE_FAILURE, and
// the same checks as the error codes some WinHTTP versions return directly.
constexpr FlagWords kSecureFailures[] = {
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, L"from an unknown authority"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, L"issued for another host name"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, L"out of its validity dates"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, L"revoked"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, L"its revocation could not be checked"},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, L"invalid"},
    {WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, L"the secure channel failed"},
};

// Maps each secure-failure error code to the callback flag it stands for, so a failure reported
// only through its error code still gets named.
constexpr struct {
  DWORD error;
  DWORD flag;
} kCertificateErrors[] = {
    {ERROR_WINHTTP_SECURE_INVALID_CA, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA},
    {ERROR_WINHTTP_SECURE_CERT_CN_INVALID, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID},
    {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID},
    {ERROR_WINHTTP_SECURE_CERT_REVOKED, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED},
    {ERROR_WINHTTP_SECURE_CERT_REV_FAILED, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED},
    {ERROR_WINHTTP_SECURE_INVALID_CERT, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT},
    {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR},
};

std::wstring CertificateName(PCCERT_CONTEXT certificate, DWORD flags) {
  // The zero-filled buffer gives an empty name when nothing is written; longer names are cut to
  // 255 characters.
  wchar_t name[256] = {};
  system32::CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, name, ARRAYSIZE(name));
  return name;
}

// Subject and issuer of the certificate the server showed, when WinHTTP still holds it.
std::wstring ServerCertificate(HINTERNET request) {
  PCCERT_CONTEXT certificate = nullptr;
  // The option fills in a pointer to a certificate context, so the size given is the size of that
  // pointer.
  DWORD size = sizeof(certificate);
  if (!request || !system32::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) ||
      !certificate) {
    return L"the server's certificate is not available";
  }
  std::wstring text = L"subject \"" + CertificateName(certificate, 0) + L"\", issuer \"" +
                      CertificateName(certificate, CERT_NAME_ISSUER_FLAG) + L"\"";
  // The queried context belongs to the caller and is freed once both names have been read.
  system32::CertFreeCertificateContext(certificate);
  return text;
}

}  // namespace

TlsAttemptFailure ClassifyTlsFailure(DWORD error) {
  // Only these three errors mean no TLS service; anything else, such as
  // ERROR_WINHTTP_SECURE_FAILURE, falls to the default and counts as refused.
  switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_TIMEOUT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return TlsAttemptFailure::kNoTlsService;
    default:
      return TlsAttemptFailure::kRefused;
  }
}

void TlsFailureWatch::Attach(HINTERNET request) {
  // The watch's own address becomes the handle's context value, which OnStatus receives and casts
  // back; the watch must therefore stay in place while the handle can still call back.
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(this);
  // Without the callback the failure is still refused; only its words are poorer.
  system32::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context));
  // Only secure-failure notifications are requested, so OnStatus sees no other status.
  system32::WinHttpSetStatusCallback(request, &TlsFailureWatch::OnStatus, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
}

void CALLBACK TlsFailureWatch::OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length) {
  // A null context, missing data or fewer than four bytes of data are ignored rather than read.
  if (status != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE || !context || !information || length < sizeof(DWORD)) return;
  // The flags are ORed, so several notifications on one request add up instead of the last one
  // winning.
  reinterpret_cast<TlsFailureWatch*>(context)->secureFailureFlags_ |= *static_cast<const DWORD*>(information);
}

std::wstring TlsFailureWatch::Describe(HINTERNET request, DWORD error) const {
  DWORD flags = secureFailureFlags_;
  for (const auto& known : kCertificateErrors) {
    // For example, ERROR_WINHTTP_SECURE_INVALID_CA with no callback flags still yields the
    // unknown-authority flag.
    if (known.error == error) flags |= known.flag;
  }
  std::wstring checks;
  for (const FlagWords& check : kSecureFailures) {
    if (!(flags & check.flag)) continue;
    // Checks are joined in table order with commas: an invalid CA plus a bad date gives "from an
    // unknown authority, out of its validity dates".
    checks += (checks.empty() ? L"" : L", ") + std::wstring(check.words);
  }
  // A failed channel alone says nothing about the certificate (Wine reports an unknown
  // authority so, without the callback's flags).
  const bool certificate = (flags & ~WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR) != 0;
  // With only the channel-error flag set, the text is "secure connection refused (the secure
  // channel failed)"; any other flag makes it "certificate refused"; with no flags at all it is
  // "secure connection refused (no detail)".
  std::wstring text = (certificate ? L"certificate refused (" : L"secure connection refused (") +
                      (checks.empty() ? std::wstring(L"no detail") : checks) + L"): " + ServerCertificate(request);
  return text + L"; WinHTTP error " + std::to_wstring(error);
}
