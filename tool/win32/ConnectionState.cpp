/*
 * Reports whether WinInet sees the machine's connection going through a proxy; a failed state
 * query is logged and counts as no proxy.
 */
#include "tool/win32/ConnectionState.h"

#include <windows.h>
#include <wininet.h>

#include "log/Logger.h"
#include "system/win32/WinInetFunctions.h"

bool ConnectionUsesProxy() {
  DWORD flags = 0;
  if (!system32::InternetGetConnectedState(&flags, 0)) {
    LOG_INFO("ERR:InternetGetConnectedState fail 0x%x", static_cast<unsigned>(GetLastError()));
    return false;
  }
  return (flags & INTERNET_CONNECTION_PROXY) != 0;
}
