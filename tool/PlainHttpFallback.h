#pragma once
// When a small request may be repeated over plain HTTP on port 80 after its TLS attempt on 443
// failed. Plain HTTP is only a way to reach a server that never offered TLS: once a TLS service
// has answered, whatever went wrong with it (a failed handshake, a refused certificate) may be
// someone on the path, and a plain retry would hand them the answer. No I/O: the platform maps
// its error codes to a TlsAttemptFailure (tool/win32/TlsFailure.h).

#include <string_view>

enum class TlsAttemptFailure {
  // Nothing answered on 443: connection refused, host unreachable or unknown, timed out.
  kNoTlsService,
  // A TLS service answered and the connection was not secured, or anything not known to be
  // the first kind.
  kRefused,
};

// True when the request for `url` may be made again over plain HTTP on port 80: only when no
// TLS service answered, and never for an address that asks for "https://".
bool MayFallBackToPlainHttp(std::wstring_view url, TlsAttemptFailure failure);
