#include <gtest/gtest.h>

#include <string>

#include "tool/PlainHttpFallback.h"

namespace {

// Plain HTTP follows only a TLS attempt that nothing answered, and never for an https address.
TEST(PlainHttpFallback, OnlyWhereNoTlsServiceAnsweredAndTheAddressAllowsIt) {
  using enum TlsAttemptFailure;
  const struct {
    const wchar_t* url;
    TlsAttemptFailure failure;
    bool fallBack;
  } cases[] = {
      {L"http://127.0.0.2/index.html", kNoTlsService, true},
      {L"http://127.0.0.2/index.html", kRefused, false},
      {L"https://127.0.0.2/index.html", kNoTlsService, false},
      {L"HTTPS://127.0.0.2/index.html", kNoTlsService, false},
      {L"https://localhost/index.html", kRefused, false},
      // Without a scheme (the request then has no host at all) nothing asks for TLS.
      {L"localhost/index.html", kNoTlsService, true},
      {L"https:/localhost/index.html", kNoTlsService, true},
      {L"", kNoTlsService, true},
      {L"", kRefused, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayFallBackToPlainHttp(c.url, c.failure), c.fallBack)
        << std::wstring(c.url) << " " << static_cast<int>(c.failure);
  }
}

}  // namespace
