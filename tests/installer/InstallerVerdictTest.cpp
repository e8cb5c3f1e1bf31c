// What the system's answers mean for a downloaded installer: the trust check's result codes and
// the chain engine's status bits, revoked or not checkable, mapped to the refusal, its code and
// the reason the log gives; and the digests a signature may use.
#include <gtest/gtest.h>

#include <string>

#include "installer/InstallerVerdict.h"

namespace {

using R = InstallerRefusal;

// Each row gives a trust-check result code, the refusal it must map to, the code reported with
// that refusal and the code kept as revocationUnchecked. Every refused row reports its input code
// unchanged. The three rows without a revocation answer keep refusal kNone and code 0 and move the
// input into revocationUnchecked, so the file passes and the caller can still log it. Codes with
// no refusal of their own, as the expired row and the last one, give kSignatureRefused.
TEST(InstallerVerdict, TrustResultCodes) {
  const struct {
    std::uint32_t code;
    R refusal;
    std::uint32_t reportedCode;
    std::uint32_t revocationUnchecked;
  } cases[] = {
      {0, R::kNone, 0, 0},
      {0x800B010C, R::kRevoked, 0x800B010C, 0},  // the signer's certificate revoked
      {0x80092010, R::kRevoked, 0x80092010, 0},  // the revocation function's own "revoked"
      // No revocation answer: not refused, but said.
      {0x800B010E, R::kNone, 0, 0x800B010E},
      {0x80092013, R::kNone, 0, 0x80092013},
      {0x80092012, R::kNone, 0, 0x80092012},
      {0x800B0100, R::kUnsigned, 0x800B0100, 0},
      {0x800B0003, R::kNotAProgram, 0x800B0003, 0},
      {0x80096010, R::kChangedAfterSigning, 0x80096010, 0},
      {0x800B0109, R::kUntrustedAuthority, 0x800B0109, 0},
      {0x800B010A, R::kUntrustedAuthority, 0x800B010A, 0},
      {0x800B0110, R::kNoCodeSigningUsage, 0x800B0110, 0},
      {0x800B0101, R::kSignatureRefused, 0x800B0101, 0},  // expired
      {0x80004005, R::kSignatureRefused, 0x80004005, 0},
  };
  // Streaming the input in hex labels each failure with the code as the rows write it.
  for (const auto& c : cases) {
    const TrustJudgement judgement = JudgeTrustResult(c.code);
    EXPECT_EQ(judgement.refusal, c.refusal) << std::hex << c.code;
    EXPECT_EQ(judgement.code, c.reportedCode) << std::hex << c.code;
    EXPECT_EQ(judgement.revocationUnchecked, c.revocationUnchecked) << std::hex << c.code;
  }
}

// Status bits can be set together, so these rows fix the precedence. A revoked bit wins over an
// unknown revocation and over a wrong usage. A wrong usage still reports an unknown revocation
// beside its refusal. The unknown bit alone reports 0x80092012 as unchecked, and with the offline
// bit it reports 0x80092013. An expired chain reports its raw status, here 1, as the code instead
// of a result code.
TEST(InstallerVerdict, ChainStatusBits) {
  // Each constant is a single bit, so a row's status is the | of the conditions it names.
  constexpr std::uint32_t kRevoked = 0x4, kWrongUsage = 0x10, kUntrustedRoot = 0x20, kUnknown = 0x40,
                          kPartial = 0x10000, kOffline = 0x1000000, kExpired = 0x1;
  const struct {
    const char* name;
    std::uint32_t status;
    R refusal;
    std::uint32_t code;
    std::uint32_t revocationUnchecked;
  } cases[] = {
      {"clean", 0, R::kNone, 0, 0},
      {"revoked", kRevoked, R::kRevoked, 0x800B010C, 0},
      {"revoked, another certificate's revocation unknown", kRevoked | kUnknown | kOffline, R::kRevoked, 0x800B010C, 0},
      {"revoked and for another usage: revoked first", kRevoked | kWrongUsage, R::kRevoked, 0x800B010C, 0},
      {"revocation server offline", kUnknown | kOffline, R::kNone, 0, 0x80092013},
      {"no revocation source", kUnknown, R::kNone, 0, 0x80092012},
      {"another usage", kWrongUsage, R::kNoCodeSigningUsage, 0x800B0110, 0},
      {"another usage, offline", kWrongUsage | kUnknown | kOffline, R::kNoCodeSigningUsage, 0x800B0110, 0x80092013},
      {"untrusted root", kUntrustedRoot, R::kUntrustedAuthority, 0x800B0109, 0},
      {"partial chain", kPartial, R::kUntrustedAuthority, 0x800B010A, 0},
      {"expired", kExpired, R::kSignatureRefused, kExpired, 0},
  };
  for (const auto& c : cases) {
    const TrustJudgement judgement = JudgeChainStatus(c.status);
    EXPECT_EQ(judgement.refusal, c.refusal) << c.name;
    EXPECT_EQ(judgement.code, c.code) << c.name;
    EXPECT_EQ(judgement.revocationUnchecked, c.revocationUnchecked) << c.name;
  }
}

// The texts are compared exactly. The signature test searches the log for the same phrases after
// "refused: ", so a wording change in DescribeInstallerRefusal must be made in both places.
TEST(InstallerVerdict, ReasonsAsTheLogGivesThem) {
  const struct {
    R refusal;
    const char* reason;
  } cases[] = {
      {R::kNone, "accepted"},
      {R::kRevoked, "its signing certificate is revoked"},
      {R::kOtherProgram, "another program of the same publisher"},
      {R::kOlderVersion, "an older version than allowed"},
      {R::kWeakDigest, "signed with a SHA-1 digest only"},
      {R::kCertificateTable, "the certificate table holds more than the signature"},
      {R::kUnpinnedKey, "signed with a key that is not pinned"},
      {R::kSignatureRefused, "signature refused"},
  };
  for (const auto& c : cases) EXPECT_STREQ(DescribeInstallerRefusal(c.refusal), c.reason);
}

// Only the SHA-256, SHA-384 and SHA-512 identifiers pass. SHA-224 shares their arc and is still
// refused. The rows with an extra arc, or with only the parent arc, show that the whole text must
// match, not a prefix. The empty identifier is refused as well.
TEST(InstallerVerdict, OnlySha2DigestsSign) {
  const struct {
    const char* oid;
    bool accepted;
  } cases[] = {
      {"2.16.840.1.101.3.4.2.1", true},   // SHA-256
      {"2.16.840.1.101.3.4.2.2", true},   // SHA-384
      {"2.16.840.1.101.3.4.2.3", true},   // SHA-512
      {"1.3.14.3.2.26", false},           // SHA-1
      {"1.2.840.113549.2.5", false},      // MD5
      {"2.16.840.1.101.3.4.2.4", false},  // SHA-224
      {"2.16.840.1.101.3.4.2.1.0", false},
      {"2.16.840.1.101.3.4.2", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAcceptedDigest(c.oid), c.accepted) << c.oid;
}

}  // namespace
