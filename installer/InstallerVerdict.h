#pragma once
// Why a downloaded installer is refused, and what the system's answers mean for it. The trust
// check's result codes and the chain engine's status bits are Windows' own numbers; they are
// judged here, apart from the calls that produce them, so the judgement is the same everywhere
// it is built.

#include <cstdint>
#include <string_view>

enum class InstallerRefusal {
  kNone,
  kUnreadable,  // the file cannot be opened or read (code: the system error)
  kNotAProgram,
  kUnsigned,
  kBytesAfterSignature,
  kCertificateTable,     // the certificate table holds more than the one signature
  kChangedAfterSigning,  // the file's hash is not the one that was signed
  kUntrustedAuthority,
  kNoCodeSigningUsage,
  kRevoked,
  kWeakDigest,  // signed with a SHA-1 (or weaker) digest only
  kUnpinnedKey,
  kOtherProgram,
  kOlderVersion,
  kSignatureRefused,  // any other refusal of the signature or its chain
};

const char* DescribeInstallerRefusal(InstallerRefusal refusal);

// Result codes of the trust check (HRESULTs).
namespace trustcode {
inline constexpr std::uint32_t kNoSignature = 0x800B0100;
inline constexpr std::uint32_t kSubjectFormUnknown = 0x800B0003;
inline constexpr std::uint32_t kSubjectNotTrusted = 0x800B0004;
inline constexpr std::uint32_t kBadDigest = 0x80096010;
inline constexpr std::uint32_t kUntrustedRoot = 0x800B0109;
inline constexpr std::uint32_t kChaining = 0x800B010A;
inline constexpr std::uint32_t kWrongUsage = 0x800B0110;
inline constexpr std::uint32_t kCertificateRevoked = 0x800B010C;
inline constexpr std::uint32_t kRevocationFailure = 0x800B010E;
inline constexpr std::uint32_t kCryptRevoked = 0x80092010;
inline constexpr std::uint32_t kNoRevocationCheck = 0x80092012;
inline constexpr std::uint32_t kRevocationOffline = 0x80092013;
}  // namespace trustcode

// Status bits of a certificate chain.
namespace chainstatus {
inline constexpr std::uint32_t kRevoked = 0x4;
inline constexpr std::uint32_t kNotValidForUsage = 0x10;
inline constexpr std::uint32_t kUntrustedRoot = 0x20;
inline constexpr std::uint32_t kRevocationUnknown = 0x40;
inline constexpr std::uint32_t kPartialChain = 0x10000;
inline constexpr std::uint32_t kOfflineRevocation = 0x1000000;
}  // namespace chainstatus

// A judgement of one answer: the refusal with the code it is reported with, and the code that
// says why revocation could not be checked (0 when it was, or when the answer says nothing of
// it). Revocation that cannot be checked (no revocation server answers, as on a machine offline)
// does not refuse the installer: the pin already limits signers to the maker's keys, and the
// setup must install where the revocation servers are out of reach. It is logged.
struct TrustJudgement {
  InstallerRefusal refusal = InstallerRefusal::kNone;
  std::uint32_t code = 0;
  std::uint32_t revocationUnchecked = 0;
};

// The trust check's result code.
TrustJudgement JudgeTrustResult(std::uint32_t code);
// The chain engine's error status of the signer's chain.
TrustJudgement JudgeChainStatus(std::uint32_t status);

// Whether a signature's digest algorithm, named by its object identifier, is one an installer
// may be signed with: SHA-256, SHA-384 or SHA-512. SHA-1 and MD5 collisions can be made, so a
// signature over such a digest vouches for whatever else has the same digest.
bool IsAcceptedDigest(std::string_view oid);
