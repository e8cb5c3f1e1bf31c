// The WinHTTP client against the test world: nginx on 443, the analytics collector stand-in
// behind it, and the scripted fault server for request heads and broken bodies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "base/Encoding.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/tool/win32/RefusalLine.h"
#include "tool/HttpBase.h"
#include "tool/win32/WinHttp.h"

namespace {

using testsupport::Appended;
using testsupport::ServedBy;
using Ports = std::vector<std::string>;

// Lets a unique_ptr own a client: the client is released through its own Destroy method, not
// through delete.
struct ClientDeleter {
  void operator()(IWinHttp* client) const { client->Destroy(); }
};
using Client = std::unique_ptr<IWinHttp, ClientDeleter>;

// Builds a client through the factory with the WinHTTP kind and narrows the IHttpBase to IWinHttp.
// If creation fails, a test failure is recorded and the Client holds null, because dynamic_cast of
// a null pointer gives null.
Client NewClient() {
  IHttpBase* base = nullptr;
  EXPECT_TRUE(CreateHttpClient(&base, kHttpClient_WinHttp));
  return Client(dynamic_cast<IWinHttp*>(base));
}

// Encodes every byte, not only the reserved ones, so any raw response, CR and LF included,
// survives as a URL path. Example: byte 0x0D gives 0x0D >> 4 = 0 and 0x0D & 15 = 13, so it is
// written as "%0D".
std::string PercentEncode(const std::string& bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : bytes) {
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// The fixture reads the test world's locations from the environment: the folder nginx serves files
// from (with a trailing slash), nginx's port log, and the base URL of the plain-HTTP fault server.
class WinHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    www_ = encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_WWW")) + L"/";
    portsLogPath_ = encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_NGINX_PORTS_LOG"));
    fault_ = L"http://127.0.0.1:" + encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_FAULT_PORT"));
    // The log is set up before the first request logs anything (the proxy chosen for it).
    testsupport::DiagnosticLogPath();
  }
  // A fault-server URL that answers with exactly `response` and closes.
  std::wstring Raw(const std::string& response) const {
    // The whole scripted response travels in the path, so each test writes its own status line,
    // headers and body without placing files on a server.
    return fault_ + L"/raw/" + encoding::AnsiToWide(PercentEncode(response));
  }

  std::wstring www_;
  std::wstring portsLogPath_;
  std::wstring fault_;
};

// The factory builds only kHttpClient_WinHttp. For every other kind it fails and writes nullptr
// into the out parameter. A new client reports status 0 and no error before its first request.
TEST(HttpClientFactory, OnlyTheWinHttpKindIsBuilt) {
  for (const int kind : {0, 1, 3, -1}) {
    // The value 1 is never dereferenced. A non-null seed is what makes it visible that
    // CreateHttpClient overwrote the pointer on failure.
    IHttpBase* client = reinterpret_cast<IHttpBase*>(1);
    EXPECT_FALSE(CreateHttpClient(&client, kind)) << kind;
    EXPECT_EQ(client, nullptr) << kind;
  }
  Client client = NewClient();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->GetStatusCode(), 0);
  EXPECT_EQ(client->GetErrorCode(), kHttpError_None);
}

TEST_F(WinHttpClientTest, HttpsGoesToPort443AndAnExplicitPortIsUsedWithoutTls) {
  const Appended ports(portsLogPath_);
  Client client = NewClient();
  EXPECT_EQ(client->PerformRequest(std::wstring(L"https://localhost/index.html?case=client"), false, "", L""),
            "nexvale test server\n");
  EXPECT_EQ(client->GetStatusCode(), 200);
  // nginx's port log shows which listener served the tagged request. Here that is the TLS listener
  // on 443, which the https scheme picked by default.
  EXPECT_EQ(ServedBy(ports, "GET", "/index.html?case=client"), Ports{"127.0.0.1:443"});

  // The fault server speaks plain HTTP only: the https scheme must not bring TLS to port 8081.
  const std::string head = client->PerformRequest(L"https" + fault_.substr(4) + L"/echo", false, "", L"");
  // The echo path sends back the request head it received. A reply that starts with a plain
  // request line shows the https-scheme request went to the explicit port without TLS.
  EXPECT_TRUE(head.starts_with("GET /echo HTTP/1.1\r\n")) << head;
  EXPECT_EQ(client->GetStatusCode(), 200);
}

// AddHeader drops the empty name and the null value. The defaults and X-Probe must then appear as
// one contiguous, sorted block in the echoed head, and the other agent string checked below must
// not appear.
TEST_F(WinHttpClientTest, HeaderTextHoldsTheDefaultsInNameOrder) {
  Client client = NewClient();
  client->AddHeader("X-Probe", "1");
  client->AddHeader("", "ignored");
  client->AddHeader("Ignored", nullptr);
  const std::string head = client->PerformRequest(fault_ + L"/echo", false, "", L"");
  const std::string expected =
      "Accept: */*\r\n"
      "Accept-Language: zh-CN,zh;q=0.9\r\n"
      "Connection: Keep-Alive\r\n"
      "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/80.0.4044.92 Safari/537.36\r\n"
      "X-Probe: 1\r\n";
  EXPECT_NE(head.find(expected), std::string::npos) << head;
  EXPECT_EQ(head.find("Microsoft Internet Explorer"), std::string::npos) << head;
  EXPECT_EQ(head.find("Ignored"), std::string::npos) << head;
}

// A header added once stays with the client. Both iterations send it in place of the default
// agent.
TEST_F(WinHttpClientTest, AddedUserAgentReplacesTheDefaultForEveryLaterRequest) {
  Client client = NewClient();
  client->AddHeader("User-Agent", "NexvaleProbe/2.0");
  for (int request = 0; request < 2; ++request) {
    const std::string head = client->PerformRequest(fault_ + L"/echo", false, "", L"");
    EXPECT_NE(head.find("\r\nUser-Agent: NexvaleProbe/2.0\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Mozilla"), std::string::npos) << head;
    EXPECT_EQ(head.find("Microsoft Internet Explorer"), std::string::npos) << head;
  }
}

// The collector writes one record per POST it receives. The record must show the path with its
// query, the header as a name and value pair, and the JSON body escaped as a JSON string. A 204
// gives an empty body and no error, and a 404 sets kHttpError_NotFound.
TEST_F(WinHttpClientTest, PostAnswered204Or404GivesAnEmptyBody) {
  const std::string record = testsupport::RequiredEnvironment("NEXVALE_TEST_COLLECTOR_RECORD");
  const Appended received(encoding::AnsiToWide(record));
  Client client = NewClient();
  EXPECT_EQ(client->PerformRequest(std::string("https://localhost/mp/collect?case=204"), true, "{\"a\":1}",
                                   "Content-Type: application/json; charset=utf-8"),
            "");
  EXPECT_EQ(client->GetStatusCode(), 204);
  EXPECT_EQ(client->GetErrorCode(), kHttpError_None);
  const std::string lines = received.Text();
  EXPECT_NE(lines.find("\"path\": \"/mp/collect?case=204\""), std::string::npos) << lines;
  EXPECT_NE(lines.find("[\"Content-Type\", \"application/json; charset=utf-8\"]"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\"body\": \"{\\\"a\\\":1}\""), std::string::npos) << lines;

  EXPECT_EQ(client->PerformRequest(std::string("https://localhost/mp/unknown"), true, "x", ""), "");
  EXPECT_EQ(client->GetStatusCode(), 404);
  EXPECT_EQ(client->GetErrorCode(), kHttpError_NotFound);

  // A later success does not clear the error; a 500 answer returns its body like a success.
  EXPECT_EQ(client->PerformRequest(Raw("HTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\nsick"), false, "", L""), "sick");
  EXPECT_EQ(client->GetStatusCode(), 500);
  EXPECT_EQ(client->GetErrorCode(), kHttpError_NotFound);
}

// A collector that shows a certificate the system refuses gets nothing; the log says why.
TEST_F(WinHttpClientTest, RefusedCertificateSendsNothing) {
  const testsupport::UntrustedMakerCertificate untrusted;
  const Appended received(encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_COLLECTOR_RECORD")));
  const Appended ports(portsLogPath_);
  const Appended log(testsupport::DiagnosticLogPath());
  Client client = NewClient();
  const std::string url = "https://localhost/mp/collect?case=refused";
  EXPECT_EQ(client->PerformRequest(url, true, "{\"a\":1}", "Content-Type: application/json; charset=utf-8"), "");
  // Status 0 means no answer was read. The empty port log entry and the empty collector record
  // show that the POST never reached nginx.
  EXPECT_EQ(client->GetStatusCode(), 0);
  EXPECT_NE(client->GetErrorCode(), kHttpError_None);
  EXPECT_EQ(ServedBy(ports, "POST", "/mp/collect?case=refused"), Ports{});
  EXPECT_EQ(received.Text(), "");
  // The line must start with the client's context and URL and end with "; nothing sent.".
  // ExpectRefusalLine accepts either wording for the refused check between the two.
  ExpectRefusalLine(log.Text(), "[CWinHttp] request refused, url[" + url + "]: ", "; nothing sent.");
}

// An answer is read up to the client's limit; a longer one, announced or not, is not read
// further and gives no body.
TEST_F(WinHttpClientTest, AnswersAreReadUpToTheLimitOnly) {
  // PatternBytes gives one byte more than kAnswerLimit. The first file is exactly at the limit and
  // must come back whole. The other two are one byte over, one with a Content-Length and one under
  // /chunked/ without one.
  const std::string body = testsupport::PatternBytes(CWinHttp::kAnswerLimit + 1);
  testsupport::ServeFile("answer-limit.bin", body.substr(0, CWinHttp::kAnswerLimit));
  testsupport::ServeFile("answer-over.bin", body);
  testsupport::ServeFile("chunked/answer-over.bin", body);
  Client client = NewClient();
  EXPECT_TRUE(client->PerformRequest(std::wstring(L"https://localhost/answer-limit.bin"), false, "", L"") ==
              body.substr(0, CWinHttp::kAnswerLimit));
  for (const wchar_t* url : {L"https://localhost/answer-over.bin", L"https://localhost/chunked/answer-over.bin"}) {
    // Each URL gets its own log capture, so each expected line is tied to its own request. The
    // status stays 200 because the server did answer; only the body is dropped.
    const Appended log(testsupport::DiagnosticLogPath());
    EXPECT_EQ(client->PerformRequest(std::wstring(url), false, "", L""), "") << encoding::WideToAnsi(url);
    EXPECT_EQ(client->GetStatusCode(), 200);
    EXPECT_NE(log.Text().find("[CWinHttp::PerformRequest] answer of " + encoding::WideToAnsi(url) +
                              " is over 65536 bytes: not read further."),
              std::string::npos)
        << log.Text();
  }
}

TEST_F(WinHttpClientTest, UnreachableHostKeepsTheStatusAndReportsTheFailure) {
  Client client = NewClient();
  // One-second timeouts keep the request to the silent address short.
  client->SetTimeouts(1000, 1000, 1000);
  // Nothing listens on 127.0.0.3.
  EXPECT_EQ(client->PerformRequest(std::wstring(L"http://127.0.0.3/x"), false, "", L""), "");
  EXPECT_EQ(client->GetStatusCode(), 0);
  EXPECT_NE(client->GetErrorCode(), kHttpError_None);
  // A port no connection can use never reaches the network.
  EXPECT_EQ(client->PerformRequest(std::wstring(L"http://localhost:70000/x"), false, "", L""), "");
  // 70000 is above 65535, the largest TCP port, and the failure is reported as kHttpError_Connect.
  EXPECT_EQ(client->GetErrorCode(), kHttpError_Connect);
}

TEST_F(WinHttpClientTest, DownloadToMemoryKeepsToItsLimitAndTheAnnouncedLength) {
  // The at-limit file is exactly kMemoryDownloadLimit bytes, with its first and last bytes
  // different from the rest, so a truncated or shifted copy fails the comparison. The over-limit
  // file adds one byte and must fail with kHttpError_TooLarge.
  std::string atLimit(CWinHttp::kMemoryDownloadLimit, 'm');
  atLimit.front() = 'a';
  atLimit.back() = 'z';
  testsupport::WriteFileBytes(www_ + L"at-limit.bin", atLimit);
  testsupport::WriteFileBytes(www_ + L"over-limit.bin", atLimit + "!");

  struct Case {
    std::wstring url;
    bool result;
    HttpInterfaceError error;
    std::string body;
  };
  // A response with no Content-Length fails with kHttpError_ContentLength, while an announced
  // length of 0 succeeds with an empty body. On every failure the out buffer must stay null and
  // the size 0.
  const Case cases[] = {
      {L"https://localhost/at-limit.bin", true, kHttpError_None, atLimit},
      {L"https://localhost/over-limit.bin", false, kHttpError_TooLarge, ""},
      {L"https://localhost/missing.bin", false, kHttpError_NotFound, ""},
      {Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nno length"), false, kHttpError_ContentLength, ""},
      {Raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"), true, kHttpError_None, ""},
      // More than announced: the call fails instead of writing past the buffer.
      {Raw("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n12345678"), false, kHttpError_Read, ""},
  };
  for (const Case& c : cases) {
    Client client = NewClient();
    char* buffer = nullptr;
    size_t size = 0;
    EXPECT_EQ(client->DownloadToMemory(c.url, &buffer, &size), c.result) << encoding::WideToUtf8(c.url);
    EXPECT_EQ(client->GetErrorCode(), c.error) << encoding::WideToUtf8(c.url);
    if (c.result) {
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(std::string(buffer, size), c.body);
    } else {
      EXPECT_EQ(buffer, nullptr);
      EXPECT_EQ(size, 0u);
    }
    // A successful download hands over a buffer that the caller releases with std::free. On the
    // failure path the buffer is null and free does nothing.
    std::free(buffer);
  }
}

// Records the arguments of each progress callback in order, so the test can check them after the
// download.
class RecordingSink : public IHttpProgressSink {
 public:
  void OnHttpProgress(uint32_t userValue, int state, double total, double stored) override {
    calls.push_back({userValue, state, total, stored});
  }
  struct Call {
    uint32_t userValue;
    int state;
    double total;
    double stored;
  };
  std::vector<Call> calls;
};

// Every callback must carry the value given to SetProgressSink, state 0 and the full total of
// 300000. The stored count must rise strictly from call to call and end at the full size.
TEST_F(WinHttpClientTest, DownloadToFileStoresTheBodyAndReportsProgress) {
  std::string body;
  for (int i = 0; i < 300000; ++i) body.push_back(static_cast<char>(i * 13 % 256));
  testsupport::WriteFileBytes(www_ + L"download.bin", body);
  testsupport::TempFolder folder(L"client-download");
  const std::wstring target = folder.path() + L"download.bin";

  RecordingSink sink;
  Client client = NewClient();
  client->SetProgressSink(&sink, 0xC0FFEE);
  ASSERT_TRUE(client->DownloadToFile(L"https://localhost/download.bin", target));
  EXPECT_EQ(testsupport::ReadFileBytes(target), body);
  EXPECT_EQ(client->GetStatusCode(), 200);

  ASSERT_FALSE(sink.calls.empty());
  double previous = 0;
  for (const auto& call : sink.calls) {
    EXPECT_EQ(call.userValue, 0xC0FFEEu);
    EXPECT_EQ(call.state, 0);
    EXPECT_EQ(call.total, 300000.0);
    EXPECT_GT(call.stored, previous);
    previous = call.stored;
  }
  EXPECT_EQ(sink.calls.back().stored, 300000.0);
}

// Before each failing case the target holds the three bytes "old". When the body ends early, the
// target must be gone afterwards rather than left holding a partial or zero-padded copy. The last
// call writes into a folder that does not exist and fails with kHttpError_CreateFile.
TEST_F(WinHttpClientTest, DownloadToFileThatFailsLeavesNoFile) {
  testsupport::TempFolder folder(L"client-download");
  struct Case {
    std::wstring url;
    HttpInterfaceError error;
  };
  const Case cases[] = {
      // The body ends before its announced length: no zero-padded file passes for complete.
      {Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nabcd"), kHttpError_Read},
      {Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nno length"), kHttpError_ContentLength},
      {L"https://localhost/missing.bin", kHttpError_NotFound},
  };
  for (const Case& c : cases) {
    const std::wstring target = folder.path() + L"partial.bin";
    testsupport::WriteFileBytes(target, "old");
    Client client = NewClient();
    EXPECT_FALSE(client->DownloadToFile(c.url, target)) << encoding::WideToUtf8(c.url);
    EXPECT_EQ(client->GetErrorCode(), c.error) << encoding::WideToUtf8(c.url);
    // Only the short-body case checks that the file was removed; the other failures are checked by
    // their error code alone.
    if (c.error == kHttpError_Read) {
      EXPECT_FALSE(testsupport::PathExists(target));
    }
  }
  Client client = NewClient();
  EXPECT_FALSE(client->DownloadToFile(L"https://localhost/index.html", folder.path() + L"no-such-folder\\x.bin"));
  EXPECT_EQ(client->GetErrorCode(), kHttpError_CreateFile);
}

}  // namespace
