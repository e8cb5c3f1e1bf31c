/*
 * Decides whether a downloaded installer may run by applying checks in a fixed order, stopping at
 * the first refusal: the file's layout and certificate table, then the system's trust check, then
 * the signer's digests, chain and pinned key, then the version resource's names and version. Each
 * step returns an InstallerSignatureCheck, and a refusal of kNone means it passed. Check passes
 * one held handle through the steps and rewinds it before the system reads the file. The signer
 * name and any unchecked-revocation reason from the signature step are carried onto the final
 * result.
 */
#include "installer/win32/InstallerSignature.h"

// wintrust.h and softpub.h need windows.h and wincrypt.h before them; mssip.h defines what the
// provider data's subject interface part points to.
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
#include <mssip.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "installer/PeSignatureBlock.h"
#include "installer/SignerKeyPin.h"
#include "installer/win32/VersionResource.h"
#include "log/Logger.h"
#include "system/win32/TrustFunctions.h"

namespace {

// The portable judgement reads Windows' own numbers.
static_assert(trustcode::kNoSignature == static_cast<std::uint32_t>(TRUST_E_NOSIGNATURE));
static_assert(trustcode::kSubjectFormUnknown == static_cast<std::uint32_t>(TRUST_E_SUBJECT_FORM_UNKNOWN));
static_assert(trustcode::kSubjectNotTrusted == static_cast<std::uint32_t>(TRUST_E_SUBJECT_NOT_TRUSTED));
static_assert(trustcode::kBadDigest == static_cast<std::uint32_t>(TRUST_E_BAD_DIGEST));
static_assert(trustcode::kUntrustedRoot == static_cast<std::uint32_t>(CERT_E_UNTRUSTEDROOT));
static_assert(trustcode::kChaining == static_cast<std::uint32_t>(CERT_E_CHAINING));
static_assert(trustcode::kWrongUsage == static_cast<std::uint32_t>(CERT_E_WRONG_USAGE));
static_assert(trustcode::kCertificateRevoked == static_cast<std::uint32_t>(CERT_E_REVOKED));
static_assert(trustcode::kRevocationFailure == static_cast<std::uint32_t>(CERT_E_REVOCATION_FAILURE));
static_assert(trustcode::kCryptRevoked == static_cast<std::uint32_t>(CRYPT_E_REVOKED));
static_assert(trustcode::kNoRevocationCheck == static_cast<std::uint32_t>(CRYPT_E_NO_REVOCATION_CHECK));
static_assert(trustcode::kRevocationOffline == static_cast<std::uint32_t>(CRYPT_E_REVOCATION_OFFLINE));
// The chain status bits are pinned the same way, because JudgeChainStatus receives CheckChain's
// dwErrorStatus as a plain number.
static_assert(chainstatus::kRevoked == CERT_TRUST_IS_REVOKED);
static_assert(chainstatus::kNotValidForUsage == CERT_TRUST_IS_NOT_VALID_FOR_USAGE);
static_assert(chainstatus::kUntrustedRoot == CERT_TRUST_IS_UNTRUSTED_ROOT);
static_assert(chainstatus::kRevocationUnknown == CERT_TRUST_REVOCATION_STATUS_UNKNOWN);
static_assert(chainstatus::kPartialChain == CERT_TRUST_IS_PARTIAL_CHAIN);
static_assert(chainstatus::kOfflineRevocation == CERT_TRUST_IS_OFFLINE_REVOCATION);

// Log wording for each CertificateTableShape, indexed by the enum's value, so the entries must
// keep the enum's order; the assert below only checks that there are kMoreThanPadding + 1 of them.
const char* const kTableShapeNames[] = {
    "one signature",
    "too large",
    "a malformed entry",
    "padding that is not zero",
    "more than padding after the signature",
};
static_assert(std::size(kTableShapeNames) == static_cast<std::size_t>(CertificateTableShape::kMoreThanPadding) + 1);

// Builds a refusal with no unchecked-revocation reason; callers pass a signer name only once the
// certificate has been read.
InstallerSignatureCheck Refused(InstallerRefusal refusal, DWORD code, std::wstring signer = {}) {
  return {refusal, code, std::move(signer)};
}

// Copies a judge's refusal, code and revocationUnchecked but no signer, so a judgement of kNone
// yields a passing check.
InstallerSignatureCheck Refused(const TrustJudgement& judgement) {
  return {judgement.refusal, judgement.code, {}, judgement.revocationUnchecked};
}

// Sets the file pointer back to byte 0, so the next read through the same handle starts at the
// beginning.
bool Rewind(HANDLE file) {
  const LARGE_INTEGER start = {};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != FALSE;
}

// Seeks to offset and reads exactly bytes.size() bytes; a short read is a failure, and an empty
// buffer only seeks.
bool ReadAt(HANDLE file, std::uint64_t offset, std::vector<std::uint8_t>& bytes) {
  LARGE_INTEGER at = {};
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD read = 0;
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         (bytes.empty() ||
          (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size()));
}

// The certificate table is read whole: the system reads only its first entry, and what else it
// holds is covered by no signature.
InstallerSignatureCheck CheckCertificateTable(HANDLE file, const PeSignatureBlock& block) {
  // Starting at kTooLarge means a table over kMaxCertificateTableBytes is refused without being
  // allocated or read.
  CertificateTableShape shape = CertificateTableShape::kTooLarge;
  if (block.tableSize <= kMaxCertificateTableBytes) {
    std::vector<std::uint8_t> table(block.tableSize);
    if (!ReadAt(file, block.tableOffset, table)) return Refused(InstallerRefusal::kUnreadable, GetLastError());
    shape = JudgeCertificateTable(table);
  }
  // Every shape other than one signature is logged by name and refused with the no-signature code.
  if (shape == CertificateTableShape::kOneSignature) return {};
  LOG_INFO("installer's certificate table of %lu bytes holds %s", static_cast<unsigned long>(block.tableSize),
           kTableShapeNames[static_cast<int>(shape)]);
  return Refused(InstallerRefusal::kCertificateTable, static_cast<DWORD>(TRUST_E_NOSIGNATURE));
}

// The layout is read before the signature: the system tolerates bytes after the signature block
// and some systems call them "no signature", so the file's own shape names the reason first.
InstallerSignatureCheck CheckLayout(HANDLE file) {
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file, &size)) return Refused(InstallerRefusal::kUnreadable, GetLastError());
  // Reads only the first kPeHeadBytes, or the whole file when it is shorter; the full size still
  // goes to the reader so it can tell whether the signature block ends the file.
  std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<LONGLONG>(size.QuadPart, kPeHeadBytes)));
  if (!ReadAt(file, 0, head)) return Refused(InstallerRefusal::kUnreadable, GetLastError());
  const PeSignatureBlock block = ReadPeSignatureBlock(head, static_cast<std::uint64_t>(size.QuadPart));
  // Every layout except kSignatureEndsTheFile refuses: a non-program gets the form-unknown code,
  // and the other two get the no-signature code.
  switch (block.layout) {
    case PeSignatureLayout::kNotAProgram:
      return Refused(InstallerRefusal::kNotAProgram, static_cast<DWORD>(TRUST_E_SUBJECT_FORM_UNKNOWN));
    case PeSignatureLayout::kUnsigned:
      return Refused(InstallerRefusal::kUnsigned, static_cast<DWORD>(TRUST_E_NOSIGNATURE));
    case PeSignatureLayout::kBytesAfterSignature:
      return Refused(InstallerRefusal::kBytesAfterSignature, static_cast<DWORD>(TRUST_E_NOSIGNATURE));
    case PeSignatureLayout::kSignatureEndsTheFile:
      break;
  }
  InstallerSignatureCheck check = CheckCertificateTable(file, block);
  // The handle is rewound only when the check passed, since the trust check that reads it next
  // runs only then.
  if (check.passed() && !Rewind(file)) return Refused(InstallerRefusal::kUnreadable, GetLastError());
  return check;
}

// Only SHA-2 digests, for the file's hash and for the signer's: a signature over a SHA-1
// digest vouches for any file that collides with the signed one.
InstallerSignatureCheck CheckDigests(const CRYPT_PROVIDER_DATA& provider, const CRYPT_PROVIDER_SGNR& signer) {
  // Either digest may be missing from the provider data. A missing signer digest refuses, while a
  // missing file digest is let through and only the signer's digest is judged.
  const char* const signerDigest = signer.psSigner ? signer.psSigner->HashAlgorithm.pszObjId : nullptr;
  const char* const fileDigest = provider.pPDSip && provider.pPDSip->psIndirectData
                                     ? provider.pPDSip->psIndirectData->DigestAlgorithm.pszObjId
                                     : nullptr;
  if (signerDigest && IsAcceptedDigest(signerDigest) && (!fileDigest || IsAcceptedDigest(fileDigest))) return {};
  LOG_INFO("installer signature's digests: signer %s, file %s", signerDigest ? signerDigest : "(none)",
           fileDigest ? fileDigest : "(not given)");
  // NTE_BAD_ALGID is the code reported for a digest outside SHA-2.
  return Refused(InstallerRefusal::kWeakDigest, static_cast<DWORD>(NTE_BAD_ALGID));
}

// The signer's chain again, for code signing with every certificate below the root checked for
// revocation, at the time the trust check judged the signature (the time stamp's time when there
// is one): some systems' trust check accepts a chain that ends at an unknown root, or a
// certificate for other usages.
InstallerSignatureCheck CheckChain(const CRYPT_PROVIDER_SGNR& signer, PCCERT_CONTEXT certificate) {
  // The chain call takes a non-const list of usage identifiers, hence the cast. With AND matching
  // and this one entry, the chain must be valid for code signing.
  LPSTR codeSigning = const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING);
  CERT_CHAIN_PARA parameters = {};
  parameters.cbSize = sizeof(parameters);
  parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
  parameters.RequestedUsage.Usage.rgpszUsageIdentifier = &codeSigning;
  // Copied because the chain call takes a non-const time pointer.
  FILETIME when = signer.sftVerifyAsOf;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  // The certificate's own store is passed as the additional store, so certificates kept alongside
  // it can complete the chain.
  if (!system32::CertGetCertificateChain(nullptr, certificate, &when, certificate->hCertStore, &parameters,
                                         CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT, nullptr, &chain)) {
    return Refused(InstallerRefusal::kSignatureRefused, GetLastError());
  }
  // Only the error bits are needed, so the chain is freed before they are judged.
  const DWORD status = chain->TrustStatus.dwErrorStatus;
  system32::CertFreeCertificateChain(chain);
  const TrustJudgement judgement = JudgeChainStatus(status);
  // The raw status bits are logged only when the judge refuses the signature as such.
  if (judgement.refusal == InstallerRefusal::kSignatureRefused) {
    LOG_INFO("installer signer's chain status 0x%lx", static_cast<unsigned long>(status));
  }
  // This is a passing check when the judge's refusal is kNone.
  return Refused(judgement);
}

// Reads signer 0 from the trust check's state, which must still be open, then runs the digests,
// the chain and the key pin in that order.
InstallerSignatureCheck CheckSigner(HANDLE stateData, std::span<const std::string_view> pins) {
  CRYPT_PROVIDER_DATA* provider = system32::WTHelperProvDataFromStateData(stateData);
  CRYPT_PROVIDER_SGNR* signer = provider ? system32::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
  // Needs signer 0 and its leaf certificate at chain index 0; otherwise it refuses as having no
  // signer certificate.
  if (!signer || signer->csCertChain == 0 || !signer->pasCertChain[0].pCert) {
    return Refused(InstallerRefusal::kSignatureRefused, static_cast<DWORD>(TRUST_E_NO_SIGNER_CERT));
  }
  PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
  // The name is cut to the buffer's 255 characters and stays empty when it cannot be read.
  wchar_t name[256] = L"";
  system32::CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, ARRAYSIZE(name));

  InstallerSignatureCheck check = CheckDigests(*provider, *signer);
  if (check.passed()) check = CheckChain(*signer, certificate);
  // The signer is named even on a refusal, so the log shows who signed.
  check.signer = name;
  if (!check.passed()) return check;

  // The pin is derived from the certificate's encoded bytes; a certificate it cannot derive a pin
  // from is refused with an ASN.1 bad-tag code.
  const std::optional<KeyPin> key =
      KeyPinOfCertificate({certificate->pbCertEncoded, static_cast<std::size_t>(certificate->cbCertEncoded)});
  if (!key) return Refused(InstallerRefusal::kSignatureRefused, static_cast<DWORD>(CRYPT_E_ASN1_BADTAG), name);
  if (!IsPinnedKey(pins, *key)) {
    LOG_INFO("installer signer's key %s is not pinned", KeyPinText(*key).c_str());
    return Refused(InstallerRefusal::kUnpinnedKey, static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED), name);
  }
  return check;
}

// One run of the system's trust check on the file; the state it keeps for the signer's details
// is released with the object.
class TrustCheck {
 public:
  // Runs the verify action in the constructor. With checkRevocation, every certificate except the
  // root is checked; without it, none is. path must outlive the object, because the file info
  // keeps its characters.
  TrustCheck(HANDLE file, const std::wstring& path, bool checkRevocation) {
    fileInfo_.cbStruct = sizeof(fileInfo_);
    fileInfo_.pcwszFilePath = path.c_str();
    fileInfo_.hFile = file;
    data_.cbStruct = sizeof(data_);
    data_.dwUIChoice = WTD_UI_NONE;
    data_.fdwRevocationChecks = checkRevocation ? WTD_REVOKE_WHOLECHAIN : WTD_REVOKE_NONE;
    data_.dwUnionChoice = WTD_CHOICE_FILE;
    data_.pFile = &fileInfo_;
    // VERIFY leaves the state data open so CheckSigner can read the signer afterwards; the
    // destructor's CLOSE action releases it.
    data_.dwStateAction = WTD_STATEACTION_VERIFY;
    data_.dwProvFlags = checkRevocation ? WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT : WTD_REVOCATION_CHECK_NONE;
    result_ = system32::WinVerifyTrust(nullptr, &action_, &data_);
  }
  // Closes the state even when the verify failed.
  ~TrustCheck() {
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    system32::WinVerifyTrust(nullptr, &action_, &data_);
  }
  // data_ points at this object's own fileInfo_ and holds its state handle, so a copy would point
  // into the source object and close the same state twice.
  TrustCheck(const TrustCheck&) = delete;
  TrustCheck& operator=(const TrustCheck&) = delete;

  std::uint32_t result() const { return static_cast<std::uint32_t>(result_); }
  HANDLE state() const { return data_.hWVTStateData; }

 private:
  GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  WINTRUST_FILE_INFO fileInfo_ = {};
  WINTRUST_DATA data_ = {};
  LONG result_ = 0;
};

InstallerSignatureCheck CheckSignature(HANDLE file, const std::wstring& path, std::span<const std::string_view> pins) {
  // Held in an optional so the trust check can be closed and run again in the same place.
  std::optional<TrustCheck> trust(std::in_place, file, path, true);
  TrustJudgement judgement = JudgeTrustResult(trust->result());
  // The first run's reason is kept, since the rerun without revocation reports none.
  const DWORD revocationUnchecked = judgement.revocationUnchecked;
  if (revocationUnchecked != 0) {
    // No revocation answer could be had: the signature is judged as it is without asking.
    if (!Rewind(file)) return Refused(InstallerRefusal::kUnreadable, GetLastError());
    // emplace destroys the first TrustCheck, closing its state, before the second one runs.
    trust.emplace(file, path, false);
    judgement = JudgeTrustResult(trust->result());
  }
  // CheckSigner runs while trust still holds the state it reads from.
  InstallerSignatureCheck check =
      judgement.refusal == InstallerRefusal::kNone ? CheckSigner(trust->state(), pins) : Refused(judgement);
  // A reason from the chain check takes precedence over the trust check's.
  if (check.revocationUnchecked == 0) check.revocationUnchecked = revocationUnchecked;
  return check;
}

std::wstring Quoted(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

// The version resource is read after the signature, which covers it.
InstallerSignatureCheck CheckIdentity(const std::wstring& path, const InstallerIdentity& expected) {
  // A file with no readable version resource leaves found with no names and no version, and the
  // judge decides on that.
  FoundIdentity found;
  if (const std::optional<VersionResource> resource = VersionResource::Read(path)) {
    // Adds one entry per string block in the resource's order; the log below shows only the first.
    for (const std::wstring& block : resource->StringBlocks()) {
      found.blocks.push_back(
          {resource->String(block.c_str(), L"OriginalFilename"), resource->String(block.c_str(), L"ProductName")});
    }
    if (const auto fixed = resource->FixedInfo()) {
      found.version = FileVersionOf(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    }
  }
  const IdentityVerdict verdict = JudgeInstallerIdentity(expected, found);
  if (verdict == IdentityVerdict::kIntended) return {};
  const std::wstring names =
      found.blocks.empty() ? std::wstring(L"no names")
                           : Quoted(found.blocks[0].originalFileName) + L", " + Quoted(found.blocks[0].productName);
  LOG_INFOW(L"installer's version resource: %s, version %S; expected %s, %s, version %S or later", names.c_str(),
            found.version ? FileVersionText(*found.version).c_str() : "(none)",
            Quoted(expected.originalFileName).c_str(), Quoted(expected.productName).c_str(),
            FileVersionText(expected.minimumVersion).c_str());
  // Only an older version gets its own reason; every other mismatch counts as another program.
  return Refused(
      verdict == IdentityVerdict::kOlderVersion ? InstallerRefusal::kOlderVersion : InstallerRefusal::kOtherProgram,
      static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED));
}

// Layout, signature and identity, each stage returning at its first refusal.
InstallerSignatureCheck Check(const HeldFile& installer, const IntendedInstaller& intended) {
  if (!installer.held()) return Refused(InstallerRefusal::kUnreadable, installer.error());
  InstallerSignatureCheck check = CheckLayout(installer.handle());
  if (!check.passed()) return check;
  check = CheckSignature(installer.handle(), installer.path(), intended.signerKeyPins);
  if (!check.passed()) return check;
  InstallerSignatureCheck identity = CheckIdentity(installer.path(), intended.identity);
  // The identity result carries the signer and any unchecked-revocation reason from the signature
  // stage, whether or not the identity passed.
  identity.signer = check.signer;
  identity.revocationUnchecked = check.revocationUnchecked;
  return identity;
}

}  // namespace

InstallerSignatureCheck VerifyInstaller(const std::wstring& path, const IntendedInstaller& intended) {
  // A path that cannot be held reaches Check as not held and is refused as unreadable with the
  // held file's error.
  return VerifyInstaller(HeldFile(path), intended);
}

InstallerSignatureCheck VerifyInstaller(const HeldFile& installer, const IntendedInstaller& intended) {
  const std::wstring& path = installer.path();
  const InstallerSignatureCheck check = Check(installer, intended);
  // Logged whether the file passed or not.
  if (check.revocationUnchecked != 0) {
    LOG_INFO("revocation of the installer signer's certificates could not be checked (0x%08lx)",
             static_cast<unsigned long>(check.revocationUnchecked));
  }
  if (check.passed()) {
    LOG_INFOW(L"installer signature accepted: signer \"%s\"", check.signer.c_str());
  } else {
    LOG_INFOW(L"installer %s refused: %S (0x%08lx)%s%s", path.c_str(), DescribeInstallerRefusal(check.refusal),
              static_cast<unsigned long>(check.code), check.signer.empty() ? L"" : L", signer ", check.signer.c_str());
  }
  return check;
}
