#pragma once
// What a failed TLS attempt of WinHTTP says about the server, and the failure in words for the
// log: which check refused the connection and whose certificate it was.

#include <string>

#include <windows.h>
#include <winhttp.h>

#include "tool/PlainHttpFallback.h"

// Connection refused, host unreachable or unknown, timed out: no TLS service answered. Every
// other error of a TLS attempt (a failed handshake, a refused certificate, a broken answer)
// counts as refused, so no plain retry follows it.
TlsAttemptFailure ClassifyTlsFailure(DWORD error);

// Collects, for one request handle, what WinHTTP's status callback tells about a failed
// certificate check. Attach it before sending; it must outlive the handle's use.
class TlsFailureWatch {
 public:
  TlsFailureWatch() = default;
  TlsFailureWatch(const TlsFailureWatch&) = delete;
  TlsFailureWatch& operator=(const TlsFailureWatch&) = delete;

  void Attach(HINTERNET request);
  // The failure `error` of `request` in words, e.g. "certificate refused (from an unknown
  // authority): subject "localhost", issuer "Some Root CA"; WinHTTP error 12175", or "secure
  // connection refused (the secure channel failed): the server's certificate is not available;
  // WinHTTP error 12157" where the system tells no more.
  std::wstring Describe(HINTERNET request, DWORD error) const;

 private:
  static void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD length);
  DWORD secureFailureFlags_ = 0;
};
