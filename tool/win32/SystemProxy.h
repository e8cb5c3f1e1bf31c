#pragma once
// The proxy each request of the setup goes through, as the user's own settings say (Internet
// Options: a fixed proxy with its bypass list, a configuration script, automatic detection),
// found through WinHTTP. The settings are read once per run, the choice is made once per
// address and logged ("proxy for https://...: 127.0.0.1:3128 (configuration script)").

#include <windows.h>
#include <winhttp.h>

#include <string>

#include "tool/ProxyChoice.h"

// Any thread.
proxychoice::Choice ProxyFor(const std::wstring& url);

// A WinHTTP session whose requests go through the first proxy the choice for `url` names, or
// directly; null, with the thread's last error, when WinHTTP cannot open one.
HINTERNET OpenSessionFor(const std::wstring& url, const wchar_t* userAgent = nullptr);
