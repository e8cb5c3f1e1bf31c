#pragma once
// The user's proxy settings in the test prefix's registry, written as Internet Options writes
// them (the values beside the connection's binary record), for as long as the object lives.
// Tests that make one hold the lock user_proxy_settings: every request of the setup reads them.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Encoding.h"

namespace testsupport {

class UserProxySettings {
 public:
  // The connection flags of the record.
  enum : std::uint32_t { kFixedProxy = 2, kScriptUrl = 4, kDetect = 8 };

  UserProxySettings(std::uint32_t flags, const std::string& proxy, const std::string& bypass,
                    const std::string& script) {
    const DWORD enable = (flags & kFixedProxy) ? 1 : 0;
    ok_ = RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, L"ProxyEnable", REG_DWORD, &enable, sizeof(enable)) ==
              ERROR_SUCCESS &&
          SetText(L"ProxyServer", proxy) && SetText(L"ProxyOverride", bypass) &&
          (script.empty() || SetText(L"AutoConfigURL", script));
    std::vector<BYTE> record;
    AppendNumber(record, 0x46);
    AppendNumber(record, 1);
    AppendNumber(record, 1 | flags);  // 1: direct where nothing else applies
    AppendText(record, proxy);
    AppendText(record, bypass);
    AppendText(record, script);
    record.resize(record.size() + 32, 0);
    ok_ = ok_ && RegSetKeyValueW(HKEY_CURRENT_USER, Connections().c_str(), L"DefaultConnectionSettings", REG_BINARY,
                                 record.data(), static_cast<DWORD>(record.size())) == ERROR_SUCCESS;
  }
  ~UserProxySettings() {
    for (const wchar_t* value : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"})
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kInternetSettings, value);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Connections().c_str(), L"DefaultConnectionSettings");
  }
  UserProxySettings(const UserProxySettings&) = delete;
  UserProxySettings& operator=(const UserProxySettings&) = delete;

  bool written() const { return ok_; }

 private:
  static constexpr wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  static std::wstring Connections() { return std::wstring(kInternetSettings) + L"\\Connections"; }

  static bool SetText(const wchar_t* name, const std::string& text) {
    const std::wstring wide = encoding::AnsiToWide(text);
    return RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, name, REG_SZ, wide.c_str(),
                           static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  static void AppendNumber(std::vector<BYTE>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
  }
  static void AppendText(std::vector<BYTE>& out, const std::string& text) {
    AppendNumber(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }

  bool ok_ = false;
};

}  // namespace testsupport
