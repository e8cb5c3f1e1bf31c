#pragma once
// The downloaded installer runs with administrator rights, and its address may come from an
// answer over plain HTTP: before it runs, its Authenticode signature must be valid, chain to a
// trusted root for code signing with no certificate revoked, use a SHA-2 digest, be the one
// entry of a certificate table that ends the file, and be made with one of the deployment's
// pinned keys; and its version resource must name the deployment's product at or above the
// lowest version the deployment allows. Revocation that cannot be checked (offline) is logged
// and does not refuse the file.

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

#include "installer/InstallerIdentity.h"
#include "installer/InstallerVerdict.h"
#include "installer/win32/HeldFile.h"

// What a deployment accepts as its installer.
struct IntendedInstaller {
  std::span<const std::string_view> signerKeyPins;
  InstallerIdentity identity;
};

struct InstallerSignatureCheck {
  InstallerRefusal refusal = InstallerRefusal::kNone;
  // The system's code for the refusal: an HRESULT of the trust check, or a system error code.
  DWORD code = 0;
  // The signing certificate's name, once the signature was read.
  std::wstring signer;
  // Why the revocation of the signer's certificates could not be checked; 0 when it was.
  DWORD revocationUnchecked = 0;
  bool passed() const { return refusal == InstallerRefusal::kNone; }
};

// Checks the installer, read through its held handle, against what the deployment intends;
// logs the signer on success and the reason with its code otherwise. Held on past the check
// until the installer is started, the file cannot change in between.
InstallerSignatureCheck VerifyInstaller(const HeldFile& installer, const IntendedInstaller& intended);
// The same for the file at `path`, held only while it is checked.
InstallerSignatureCheck VerifyInstaller(const std::wstring& path, const IntendedInstaller& intended);
