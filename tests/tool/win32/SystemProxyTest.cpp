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
#include "tool/win32/HttpRequests.h"
#include "tool/win32/SystemProxy.h"

namespace {

using proxychoice::Server;
using proxychoice::Source;

constexpr wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The connection flags of DefaultConnectionSettings.
enum : std::uint32_t { kDirect = 1, kFixedProxy = 2, kScriptUrl = 4, kDetect = 8 };

void AppendNumber(std::vector<BYTE>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

void AppendText(std::vector<BYTE>& out, const std::string& text) {
  AppendNumber(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

class UserProxySettings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(testsupport::WorldIsUp(why)) << why;
    proxy_ = testsupport::RequiredEnvironment("NEXVALE_TEST_PROXY");
    behind_ = L"https://" + encoding::AnsiToWide(testsupport::RequiredEnvironment("NEXVALE_TEST_BEHIND_PROXY")) +
              L"/index.html";
    testsupport::DiagnosticLogPath();
  }

  void TearDown() override {
    for (const wchar_t* value : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"})
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kInternetSettings, value);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, (std::wstring(kInternetSettings) + L"\\Connections").c_str(),
                       L"DefaultConnectionSettings");
  }

  // The settings as the dialog keeps them: the values beside the binary record of the connection.
  void Write(std::uint32_t flags, const std::string& proxy, const std::string& bypass, const std::string& script) {
    const DWORD enable = (flags & kFixedProxy) ? 1 : 0;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, L"ProxyEnable", REG_DWORD, &enable, sizeof(enable)),
              ERROR_SUCCESS);
    const auto setText = [](const wchar_t* name, const std::string& text) {
      const std::wstring wide = encoding::AnsiToWide(text);
      return RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, name, REG_SZ, wide.c_str(),
                             static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    };
    ASSERT_EQ(setText(L"ProxyServer", proxy), ERROR_SUCCESS);
    ASSERT_EQ(setText(L"ProxyOverride", bypass), ERROR_SUCCESS);
    if (!script.empty()) {
      ASSERT_EQ(setText(L"AutoConfigURL", script), ERROR_SUCCESS);
    }
    std::vector<BYTE> record;
    AppendNumber(record, 0x46);
    AppendNumber(record, 1);
    AppendNumber(record, kDirect | flags);
    AppendText(record, proxy);
    AppendText(record, bypass);
    AppendText(record, script);
    record.resize(record.size() + 32, 0);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (std::wstring(kInternetSettings) + L"\\Connections").c_str(),
                              L"DefaultConnectionSettings", REG_BINARY, record.data(),
                              static_cast<DWORD>(record.size())),
              ERROR_SUCCESS);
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

TEST_F(UserProxySettings, AFixedProxyCarriesTheRequestsAndItsBypassListStaysDirect) {
  Write(kFixedProxy, proxy_, "<local>;*.bypassed.example", "");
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

TEST_F(UserProxySettings, AConfigurationScriptChoosesPerAddress) {
  testsupport::ServeFile("proxy.pac",
                         "function FindProxyForURL(url, host) {\n"
                         "  if (shExpMatch(host, \"behind-proxy.*\")) return \"PROXY " + proxy_ + "; DIRECT\";\n"
                         "  return \"DIRECT\";\n"
                         "}\n");
  Write(kScriptUrl, "", "", "http://127.0.0.1/proxy.pac");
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
