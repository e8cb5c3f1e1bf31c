// The user's proxy settings written into the prefix as Internet Options writes them, and what the
// setup's requests make of them: a fixed proxy with its bypass list, and a configuration script
// the maker site serves. The site's name behind-proxy.nexvale-test.example answers only the
// world's proxies, so a request that reaches it went through one. Each case runs in a process
// of its own, which reads the settings once, as the setup does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/win32/UserProxySettings.h"
#include "tool/win32/HttpRequests.h"
#include "tool/win32/SystemProxy.h"

namespace {

using proxychoice::Server;
using proxychoice::Source;

class UserProxySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(testsupport::WorldIsUp(why)) << why;
    proxy_ = testsupport::RequiredEnvironment("NEXVALE_TEST_PROXY");
    behind_ = L"https://" + encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_BEHIND_PROXY")) +
              L"/index.html";
    testsupport::DiagnosticLogPath();
  }

  Server Proxy() const {
    const std::size_t colon = proxy_.rfind(':');
    return {encoding::AnsiToWide(proxy_.substr(0, colon)),
            static_cast<std::uint16_t>(std::stoi(proxy_.substr(colon + 1)))};
  }

  std::string Log() const { return testsupport::ReadFileBytes(testsupport::DiagnosticLogPath()); }

  std::string proxy_;
  std::wstring behind_;
};

TEST_F(UserProxySettingsTest, AFixedProxyCarriesTheRequestsAndItsBypassListStaysDirect) {
  const testsupport::UserProxySettings settings(testsupport::UserProxySettings::kFixedProxy, proxy_,
                                                "<local>;*.bypassed.example", "");
  ASSERT_TRUE(settings.written());
  const proxychoice::Choice choice = ProxyFor(behind_);
  EXPECT_EQ(choice.servers, std::vector<Server>{Proxy()});
  EXPECT_EQ(choice.source, Source::kFixed);
  EXPECT_EQ(GetHttpFileSize(behind_), 20u) << "the site behind the proxy was not reached:\n" << Log();
  EXPECT_TRUE(ProxyFor(L"https://dl.bypassed.example/x").servers.empty());
  EXPECT_TRUE(ProxyFor(L"https://localhost/index.html").servers.empty());
  EXPECT_NE(Log().find("proxy for " + encoding::WideToUtf8(behind_) + ": " + proxy_ + " (fixed proxy)"),
            std::string::npos)
      << Log();
}

TEST_F(UserProxySettingsTest, AConfigurationScriptChoosesPerAddress) {
  testsupport::ServeFile("proxy.pac",
                         "function FindProxyForURL(url, host) {\n"
                         "  if (shExpMatch(host, \"behind-proxy.*\")) return \"PROXY " +
                             proxy_ +
                             "; DIRECT\";\n"
                             "  return \"DIRECT\";\n"
                             "}\n");
  const testsupport::UserProxySettings settings(testsupport::UserProxySettings::kScriptUrl, "", "",
                                                "http://127.0.0.1/proxy.pac");
  ASSERT_TRUE(settings.written());
  const proxychoice::Choice choice = ProxyFor(behind_);
  EXPECT_EQ(choice.servers, std::vector<Server>{Proxy()});
  EXPECT_EQ(choice.source, Source::kScript);
  EXPECT_EQ(GetHttpFileSize(behind_), 20u) << "the site behind the proxy was not reached:\n" << Log();
  const proxychoice::Choice direct = ProxyFor(L"https://localhost/index.html");
  EXPECT_TRUE(direct.servers.empty());
  EXPECT_EQ(direct.source, Source::kScript);
  EXPECT_NE(Log().find("proxy for " + encoding::WideToUtf8(behind_) + ": " + proxy_ + " (configuration script)"),
            std::string::npos)
      << Log();
}

}  // namespace
