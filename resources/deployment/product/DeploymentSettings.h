#pragma once
// Settings of the product build: what ships to users.

#include <cstdint>

#include "installer/InstallerIdentity.h"
#include "installer/SignerKeyPin.h"

inline constexpr wchar_t kDeploymentName[] = L"product";

// Analytics collection endpoint. Placeholders of the right forms until a real property is
// configured: identifier "G-" and ten upper-case letters or digits, secret 22 letters or digits.
inline constexpr wchar_t kAnalyticsHost[] = L"api.nexvale.example";
inline constexpr wchar_t kAnalyticsMeasurementId[] = L"G-NEXVALE001";
inline constexpr wchar_t kAnalyticsApiSecret[] = L"ExampleSecretNotReal01";

// Product API: the banner feed.
inline constexpr wchar_t kProductApiHost[] = L"api.nexvale.example";
// The installer's signer: the SHA-256 of the maker's code-signing public key (SubjectPublicKeyInfo,
// DER), the current key and, during a rollover, the next. A placeholder of the right form until
// the maker's key is configured: no real installer passes the check with it.
inline constexpr auto kInstallerSignerKeyPins =
    MakeSignerKeyPins("0000000000000000000000000000000000000000000000000000000000000000");
// The largest installer the setup downloads: a server that announces more, or sends more than
// this (or than it announced), fails the download.
inline constexpr std::int64_t kLargestInstallerBytes = std::int64_t{2} * 1024 * 1024 * 1024;
// The installer's identity in its version resource: original file name, product name and the
// lowest file version the setup runs. Raise the minimum when a release fixes a flaw that an
// older installer would bring back. Placeholders of the right forms until the maker's installer
// is configured with its key above.
inline constexpr InstallerIdentity kInstallerIdentity =
    MakeInstallerIdentity(L"vandrel-for-win.exe", L"Vandrel Data Recovery", "1.0.0.0");
