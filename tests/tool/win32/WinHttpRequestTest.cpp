// The utility requests against the test world's nginx on loopback 80 and 443 (TLS with a
// certificate of the test authority, which the Wine prefix trusts) and a plain-HTTP-only server
// on 127.0.0.2:80. nginx's port log tells a TLS success from a fallback to port 80.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Encoding.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/tool/win32/RefusalLine.h"
#include "tool/win32/ApiError.h"
#include "tool/win32/BaseRequest.h"
#include "tool/win32/HttpRequests.h"
#include "tool/win32/TlsFailure.h"

namespace {

using testsupport::Appended;
using testsupport::ServedBy;
using Ports = std::vector<std::string>;

// One mebibyte (1048576 bytes), the body limit passed to every request whose subject is not the
// limit itself.
constexpr size_t kLimit = 1024 * 1024;

class WinHttpRequestTest : public ::testing::Test {
 protected:
  // Calling DiagnosticLogPath here sets up the log before any request writes to it, and keeps its
  // path for the Appended captures.
  void SetUp() override {
    www_ = encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_WWW")) + L"/";
    portsLogPath_ = encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_NGINX_PORTS_LOG"));
    logPath_ = testsupport::DiagnosticLogPath();
  }
  Appended PortsLog() const { return Appended(portsLogPath_); }

  std::wstring www_;
  std::wstring portsLogPath_;
  std::wstring logPath_;
};

TEST_F(WinHttpRequestTest, EveryUrlGoesToTls443FirstWhateverItsScheme) {
  const Appended ports = PortsLog();
  EXPECT_EQ(HttpGetString(L"https://localhost/index.html?case=https", kLimit), "nexvale test server\n");
  EXPECT_EQ(HttpGetString(L"http://localhost/index.html?case=http", kLimit), "nexvale test server\n");
  EXPECT_EQ(ServedBy(ports, "GET", "/index.html?case=https"), Ports{"127.0.0.1:443"});
  EXPECT_EQ(ServedBy(ports, "GET", "/index.html?case=http"), Ports{"127.0.0.1:443"});
}

// Nothing answers on 127.0.0.2:443: an http address is reached over plain HTTP on the second
// attempt, an https one never.
TEST_F(WinHttpRequestTest, PlainHttpOnlyServerIsReachedOnTheSecondAttemptUnlessTheAddressAsksForHttps) {
  const Appended ports = PortsLog();
  const Appended log(logPath_);
  EXPECT_EQ(HttpGetString(L"http://127.0.0.2/index.html?case=plain-only", kLimit), "nexvale test server\n");
  EXPECT_EQ(ServedBy(ports, "GET", "/index.html?case=plain-only"), Ports{"127.0.0.2:80"});

  // HttpGetString signals failure with an empty string and GetHttpFileSize with 0.
  EXPECT_EQ(HttpGetString(L"https://127.0.0.2/index.html?case=https-plain-only", kLimit), "");
  EXPECT_EQ(GetHttpFileSize(L"https://127.0.0.2/index.html?case=https-plain-only"), 0u);
  EXPECT_EQ(ServedBy(ports, "GET", "/index.html?case=https-plain-only"), Ports{});
  EXPECT_EQ(ServedBy(ports, "HEAD", "/index.html?case=https-plain-only"), Ports{});
  EXPECT_NE(log.Text().find("request refused, url[https://127.0.0.2/index.html?case=https-plain-only]: no TLS "
                            "service answered on port 443 (WinHTTP error 12029) and the address asks for https; "
                            "no plain-HTTP attempt."),
            std::string::npos)
      << log.Text();
}

// A TLS service that shows a certificate the system refuses ends the request: no plain attempt
// follows, whatever the address's scheme, and the log names the certificate and the check.
TEST_F(WinHttpRequestTest, RefusedCertificateEndsTheRequestWithoutAPlainAttempt) {
  const testsupport::UntrustedMakerCertificate untrusted;
  const Appended ports = PortsLog();
  const Appended log(logPath_);
  // With the certificate refused, both schemes are treated the same way: an empty string, size 0,
  // OpenUrl false, and a log line that ends "; no plain-HTTP attempt.".
  for (const wchar_t* url :
       {L"https://localhost/index.html?case=refused", L"http://localhost/index.html?case=refused"}) {
    const std::string name = encoding::WideToAnsi(url);
    EXPECT_EQ(HttpGetString(url, kLimit), "") << name;
    EXPECT_EQ(GetHttpFileSize(url), 0u) << name;
    CWinHttpRequest request;
    EXPECT_FALSE(request.OpenUrl(url)) << name;
    ExpectRefusalLine(log.Text(), "request refused, url[" + name + "]: ", "; no plain-HTTP attempt.");
  }
  EXPECT_EQ(ServedBy(ports, "GET", "/index.html?case=refused"), Ports{});
  EXPECT_EQ(ServedBy(ports, "HEAD", "/index.html?case=refused"), Ports{});
}

// ClassifyTlsFailure maps only the connect failure, the timeout and the unresolved name to
// kNoTlsService. Every other code listed, including 0, counts as kRefused, and kRefused is the
// class that MayFallBackToPlainHttp never lets fall back.
TEST(TlsFailureClass, OnlyNoAnswerAtAllCountsAsNoTlsService) {
  const struct {
    DWORD error;
    TlsAttemptFailure failure;
  } cases[] = {
      {ERROR_WINHTTP_CANNOT_CONNECT, TlsAttemptFailure::kNoTlsService},
      {ERROR_WINHTTP_TIMEOUT, TlsAttemptFailure::kNoTlsService},
      {ERROR_WINHTTP_NAME_NOT_RESOLVED, TlsAttemptFailure::kNoTlsService},
      {ERROR_WINHTTP_SECURE_FAILURE, TlsAttemptFailure::kRefused},
      {ERROR_WINHTTP_SECURE_INVALID_CA, TlsAttemptFailure::kRefused},
      {ERROR_WINHTTP_SECURE_CERT_CN_INVALID, TlsAttemptFailure::kRefused},
      {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, TlsAttemptFailure::kRefused},
      {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, TlsAttemptFailure::kRefused},
      {ERROR_WINHTTP_CONNECTION_ERROR, TlsAttemptFailure::kRefused},
      {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, TlsAttemptFailure::kRefused},
      {0, TlsAttemptFailure::kRefused},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyTlsFailure(c.error), c.failure) << c.error;
}

TEST_F(WinHttpRequestTest, UrlsThatCannotBeUsedReachNoServer) {
  const Appended ports = PortsLog();
  // No "/" after the host: the URL cannot be split.
  CWinHttpRequest request;
  // OpenUrl fails, and GetHttpFileSize gives 0 for the same URL, without contacting the server.
  EXPECT_FALSE(request.OpenUrl(L"https://localhost"));
  EXPECT_EQ(GetHttpFileSize(L"https://localhost"), 0u);
  // A port stays part of the host name, which then names no host.
  EXPECT_EQ(HttpGetString(L"https://localhost:4443/index.html?case=explicit-port", kLimit), "");
  EXPECT_EQ(ServedBy(ports, "GET", "/index.html?case=explicit-port"), Ports{});
}

// The HEAD must be served on 443 and must give the exact length. The log must hold no "call "
// text, which is how a failed API call is logged, as the next test shows.
TEST_F(WinHttpRequestTest, HeadGivesTheAnnouncedLength) {
  testsupport::WriteFileBytes(www_ + L"size-12345.bin", std::string(12345, 'x'));
  const Appended ports = PortsLog();
  const Appended log(logPath_);
  EXPECT_EQ(GetHttpFileSize(L"https://localhost/size-12345.bin"), 12345u);
  EXPECT_EQ(ServedBy(ports, "HEAD", "/size-12345.bin"), Ports{"127.0.0.1:443"});
  EXPECT_EQ(log.Text().find("call "), std::string::npos) << log.Text();
}

TEST_F(WinHttpRequestTest, HeadWithoutContentLengthGivesZeroAndOneLogLine) {
  // Files under /chunked/ go out without a length.
  std::filesystem::create_directories(encoding::ToPath(www_ + L"chunked"));
  testsupport::WriteFileBytes(www_ + L"chunked/no-length.txt", "some text\n");
  const Appended log(logPath_);
  // Without a Content-Length the header query fails. GetUrlFileSize logs that once, with the
  // thread tag, and returns 0.
  EXPECT_EQ(GetHttpFileSize(L"https://localhost/chunked/no-length.txt"), 0u);
  const std::string text = log.Text();
  const std::string expected = "] [CWinHttpRequest::GetUrlFileSize]call WinHttpQueryHeaders fail ";
  ASSERT_NE(text.find(expected), std::string::npos) << text;
  // The first and last occurrences match only if the expected text appears exactly once.
  EXPECT_EQ(text.find(expected), text.rfind(expected)) << "exactly one line: " << text;
  EXPECT_NE(text.find("[Thread]["), std::string::npos) << text;
}

TEST_F(WinHttpRequestTest, ErrorPageIsSavedLikeTheImageItStandsFor) {
  testsupport::TempFolder folder(L"banner");
  const std::wstring target = folder.path() + L"pr_1.png";
  CWinHttpRequest request;
  // A 404 answer still opens and saves: the file written is nginx's error page, so SaveToFile
  // keeps the body whatever the status.
  ASSERT_TRUE(request.OpenUrl(L"https://localhost/banners/missing.png"));
  EXPECT_TRUE(request.SaveToFile(target, kLimit));
  const std::string saved = testsupport::ReadFileBytes(target);
  EXPECT_NE(saved.find("<title>404 Not Found</title>"), std::string::npos) << saved;
}

TEST_F(WinHttpRequestTest, SavedFileHoldsTheWholeBody) {
  std::string image;
  for (int i = 0; i < 70000; ++i) image.push_back(static_cast<char>(i * 7 % 251));
  testsupport::WriteFileBytes(www_ + L"banner.png", image);
  testsupport::TempFolder folder(L"banner");
  const std::wstring target = folder.path() + L"pr_0.png";
  // The old file holds 100000 bytes, more than the 70000 of the image. A write in place would
  // leave 30000 stale bytes at the end, so equality with the image shows the file was replaced.
  testsupport::WriteFileBytes(target, std::string(100000, 'o'));  // replaced, not overwritten in place
  CWinHttpRequest request;
  ASSERT_TRUE(request.OpenUrl(L"https://localhost/banner.png"));
  EXPECT_TRUE(request.SaveToFile(target, kLimit));
  EXPECT_EQ(testsupport::ReadFileBytes(target), image);
  EXPECT_EQ(HttpGetString(L"https://localhost/banner.png", kLimit), image);
}

TEST_F(WinHttpRequestTest, BodiesOverTheLimitAreRefusedWithALogLine) {
  const std::string body = testsupport::PatternBytes(10000);
  testsupport::ServeFile("limit.bin", body);
  testsupport::ServeFile("chunked/limit.bin", body);  // no length announced
  testsupport::TempFolder folder(L"limit");
  const std::wstring target = folder.path() + L"pr_1.png";
  // Both files hold 10000 bytes, one with a Content-Length and one without. A limit equal to the
  // size succeeds. A limit of 9999 makes HttpGetString return "" and SaveToFile return false, and
  // each logs its own "over 9999 bytes" line.
  for (const wchar_t* url : {L"https://localhost/limit.bin", L"https://localhost/chunked/limit.bin"}) {
    const std::string name = encoding::WideToAnsi(url);
    EXPECT_EQ(HttpGetString(url, body.size()), body) << name;
    CWinHttpRequest exact;
    ASSERT_TRUE(exact.OpenUrl(url)) << name;
    EXPECT_TRUE(exact.SaveToFile(target, body.size())) << name;
    EXPECT_EQ(testsupport::ReadFileBytes(target), body) << name;

    const Appended log(logPath_);
    EXPECT_EQ(HttpGetString(url, body.size() - 1), "") << name;
    CWinHttpRequest over;
    ASSERT_TRUE(over.OpenUrl(url)) << name;
    EXPECT_FALSE(over.SaveToFile(target, body.size() - 1)) << name;
    // After a refusal the target may hold a partial body, but never more bytes than the limit.
    EXPECT_LE(testsupport::ReadFileBytes(target).size(), body.size() - 1) << name;
    const std::string text = log.Text();
    for (const char* context : {"[CWinHttpRequest::ReadAll]", "[CWinHttpRequest::SaveToFile]"}) {
      // The logged name is host and path without the scheme, with "chunked/" added for the second
      // URL.
      const std::string line = std::string(context) + " body of localhost/" +
                               (name.find("chunked") != std::string::npos ? "chunked/" : "") +
                               "limit.bin is over 9999 bytes, refused.";
      EXPECT_NE(text.find(line), std::string::npos) << name << ": " << text;
    }
  }
}

TEST_F(WinHttpRequestTest, BodyEndingBeforeItsAnnouncedLengthIsNotSaved) {
  // The fault server behind nginx announces 2000 bytes, sends 300 and resets the connection.
  const std::string scripted = testsupport::ScriptedUrl(
      "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + testsupport::PatternBytes(300), "reset");
  // Only the part from "/raw/" on is kept from ScriptedUrl and placed after nginx's /fault path,
  // so the request goes over TLS on 443 and nginx passes it on to the fault server.
  const std::wstring url = L"https://localhost/fault" + encoding::AnsiToWide(scripted.substr(scripted.find("/raw/")));
  testsupport::TempFolder folder(L"short");
  const Appended log(logPath_);
  CWinHttpRequest request;
  ASSERT_TRUE(request.OpenUrl(url));
  EXPECT_FALSE(request.SaveToFile(folder.path() + L"pr_1.png", kLimit));
  const std::string text = log.Text();
  // Wine reports the early end as the end of the body, Windows as a failed read.
  EXPECT_TRUE(text.find("ended after 300 of its 2000 bytes.") != std::string::npos ||
              text.find("call WinHttpReadData fail") != std::string::npos)
      << text;
}

// GetRedirectUrl takes a host and a path and sends each request over plain HTTP on port 80. It
// writes url only for a 302, copying Location as given, relative or absolute. For 200, 301 and 404
// it returns false and leaves url unchanged.
TEST_F(WinHttpRequestTest, RedirectResolutionSeesOnlyA302OnPlainPort80) {
  struct Case {
    const wchar_t* path;
    bool result;
    const wchar_t* url;
  };
  const Case cases[] = {
      {L"index.html", false, L"unchanged"},  // 200
      {L"hop/1", true, L"/index.html"},      // 302 with a relative Location, kept as it is
      {L"to-plain", true, L"http://127.0.0.1/index.html"},
      {L"hop/2", false, L"unchanged"},  // 301 counts as no redirect
      {L"missing", false, L"unchanged"},
  };
  for (const Case& c : cases) {
    const Appended ports = PortsLog();
    std::wstring url = L"unchanged";
    EXPECT_EQ(GetRedirectUrl(L"localhost", c.path, url), c.result) << encoding::WideToUtf8(c.path);
    EXPECT_EQ(url, c.url) << encoding::WideToUtf8(c.path);
    EXPECT_EQ(ServedBy(ports, "GET", "/" + encoding::WideToUtf8(c.path)), Ports{"127.0.0.1:80"});
  }
}

TEST_F(WinHttpRequestTest, RedirectResolutionWithoutServerKeepsTheUrl) {
  std::wstring url = L"unchanged";
  // Nothing listens on 127.0.0.3.
  EXPECT_FALSE(GetRedirectUrl(L"127.0.0.3", L"file.exe", url));
  EXPECT_EQ(url, L"unchanged");
}

TEST_F(WinHttpRequestTest, ApiErrorsAreLoggedWithWinInetsMessageText) {
  const Appended log(logPath_);
  HMODULE wininet = LoadLibraryW(L"wininet.dll");
  ASSERT_NE(wininet, nullptr);
  char text[260] = {};
  // The expected message text is fetched from wininet.dll in the same way the logger fetches it,
  // so the comparison does not depend on the system's language or wording.
  FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, wininet, 12029,
                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof(text), nullptr);
  ASSERT_STRNE(text, "") << "wininet.dll has no text for 12029";
  // Every log line starts with the calling thread's id in this form.
  const std::string thread = "[Thread][" + std::to_string(GetCurrentThreadId()) + "] ";

  // A context argument adds "[context]" just before "call", and nullptr leaves it out. For a code
  // with no message text, the line ends right after "4242, ".
  ShowApiError("WinHttpConnect", 12029, wininet, "CWinHttpRequest::ConnectSession");
  ShowApiError("WinHttpOpen", 12029, wininet, nullptr);
  ShowApiError("WinHttpOpen", 4242, wininet, nullptr);  // a code the table does not know
  const std::string logged = log.Text();
  EXPECT_NE(logged.find(thread + "[CWinHttpRequest::ConnectSession]call WinHttpConnect fail 12029, " + text),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find(thread + "call WinHttpOpen fail 12029, " + text), std::string::npos) << logged;
  EXPECT_NE(logged.find(thread + "call WinHttpOpen fail 4242, \n"), std::string::npos) << logged;
}

}  // namespace
