#pragma once
// The functions of wintrust.dll and crypt32.dll the program calls (see
// system/win32/SystemLibrary.h): signatures and certificate stores.
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "system/win32/SystemLibrary.h"

namespace system32 {
NEXVALE_SYSTEM_FUNCTION(L"wintrust.dll", WinVerifyTrust, TRUST_E_SYSTEM_ERROR)
NEXVALE_SYSTEM_FUNCTION(L"wintrust.dll", WTHelperProvDataFromStateData, nullptr)
NEXVALE_SYSTEM_FUNCTION(L"wintrust.dll", WTHelperGetProvSignerFromChain, nullptr)
NEXVALE_SYSTEM_FUNCTION(L"crypt32.dll", CertOpenSystemStoreW, nullptr)
NEXVALE_SYSTEM_FUNCTION(L"crypt32.dll", CertEnumCertificatesInStore, nullptr)
NEXVALE_SYSTEM_FUNCTION(L"crypt32.dll", CertCloseStore, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"crypt32.dll", CertGetCertificateChain, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"crypt32.dll", CertFreeCertificateChain, 0)
NEXVALE_SYSTEM_FUNCTION(L"crypt32.dll", CertFreeCertificateContext, FALSE)
// An empty name (one character, its terminator) is what the function returns when it fails.
NEXVALE_SYSTEM_FUNCTION(L"crypt32.dll", CertGetNameStringW, 1)
}  // namespace system32
