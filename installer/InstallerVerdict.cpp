/*
 * Turns the system's trust-check result codes and chain status bits into an installer refusal,
 * with the codes to report it by, and names each refusal in text. Revocation that could not be
 * checked is never the refusal itself. It travels in revocationUnchecked, so it can be logged
 * while the judgement stays kNone.
 */
#include "installer/InstallerVerdict.h"

#include <iterator>

namespace {

const char* const kRefusalNames[] = {
    "accepted",
    "the file cannot be read",
    "not a program",
    "not signed",
    "bytes after the signature",
    "the certificate table holds more than the signature",
    "changed after signing",
    "signed by a certificate from an untrusted authority",
    "the signing certificate is not for code signing",
    "its signing certificate is revoked",
    "signed with a SHA-1 digest only",
    "signed with a key that is not pinned",
    "another program of the same publisher",
    "an older version than allowed",
    "signature refused",
};
// The names are indexed by the enum's value, so their order must follow the enum's. This assertion
// ties their count to the last enumerator and catches a refusal added without a name.
static_assert(std::size(kRefusalNames) == static_cast<std::size_t>(InstallerRefusal::kSignatureRefused) + 1);

}  // namespace

const char* DescribeInstallerRefusal(InstallerRefusal refusal) { return kRefusalNames[static_cast<int>(refusal)]; }

TrustJudgement JudgeTrustResult(std::uint32_t code) {
  using R = InstallerRefusal;
  static const struct {
    std::uint32_t code;
    R refusal;
  } kTrustCodes[] = {
      {trustcode::kNoSignature, R::kUnsigned},          {trustcode::kSubjectFormUnknown, R::kNotAProgram},
      {trustcode::kBadDigest, R::kChangedAfterSigning}, {trustcode::kUntrustedRoot, R::kUntrustedAuthority},
      {trustcode::kChaining, R::kUntrustedAuthority},   {trustcode::kWrongUsage, R::kNoCodeSigningUsage},
      {trustcode::kCertificateRevoked, R::kRevoked},    {trustcode::kCryptRevoked, R::kRevoked},
  };
  if (code == 0) return {};
  if (code == trustcode::kRevocationFailure || code == trustcode::kRevocationOffline ||
      code == trustcode::kNoRevocationCheck) {
    return {R::kNone, 0, code};
  }
  for (const auto& entry : kTrustCodes) {
    if (entry.code == code) return {entry.refusal, code, 0};
  }
  // Any code not in the table is refused generically and reported with its own value.
  // kSubjectNotTrusted is one such code.
  return {R::kSignatureRefused, code, 0};
}

TrustJudgement JudgeChainStatus(std::uint32_t status) {
  using R = InstallerRefusal;
  // When both revocation bits are set, the offline one names the reason. Both bits are then masked
  // out, so they never count as errors.
  const std::uint32_t unchecked = (status & chainstatus::kOfflineRevocation)   ? trustcode::kRevocationOffline
                                  : (status & chainstatus::kRevocationUnknown) ? trustcode::kNoRevocationCheck
                                                                               : 0;
  const std::uint32_t errors = status & ~(chainstatus::kRevocationUnknown | chainstatus::kOfflineRevocation);
  // A revoked certificate is named first: it is the reason no other answer can mend.
  if (errors & chainstatus::kRevoked) return {R::kRevoked, trustcode::kCertificateRevoked, 0};
  if (errors & chainstatus::kNotValidForUsage) return {R::kNoCodeSigningUsage, trustcode::kWrongUsage, unchecked};
  if (errors & chainstatus::kUntrustedRoot) return {R::kUntrustedAuthority, trustcode::kUntrustedRoot, unchecked};
  if (errors & chainstatus::kPartialChain) return {R::kUntrustedAuthority, trustcode::kChaining, unchecked};
  // The order above sets which refusal wins when several bits are set. Example: status
  // kUntrustedRoot | kRevocationUnknown gives kUntrustedAuthority with trustcode::kUntrustedRoot
  // and revocationUnchecked kNoRevocationCheck. Bits not named above are reported as the remaining
  // bits themselves.
  if (errors != 0) return {R::kSignatureRefused, errors, unchecked};
  return {R::kNone, 0, unchecked};
}

bool IsAcceptedDigest(std::string_view oid) {
  return oid == "2.16.840.1.101.3.4.2.1" || oid == "2.16.840.1.101.3.4.2.2" || oid == "2.16.840.1.101.3.4.2.3";
}
