#pragma once
// The system's credential prompt for a proxy that asked for a sign-in.

#include <windows.h>

#include <string>

// Asks for the sign-in `proxy` ("host:port") wants, in the system's prompt over `owner` with
// `caption`; when the proxy refused the sign-in kept for it, the prompt says the password was
// wrong and offers the same user name. True when the user gave one: it is kept for the rest of
// the run (tool/ProxySignIn.h) and never written anywhere. Cancel, and a prompt that could not be
// shown (logged), give false.
bool AskProxySignIn(HWND owner, const std::wstring& proxy, const std::wstring& caption);
