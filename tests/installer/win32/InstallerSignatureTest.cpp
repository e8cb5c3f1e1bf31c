// The installer check under Wine, over the copies the test world signs into its site: the
// stand-in installer signed with the pinned test key passes, also when its revocation list
// cannot be had; every other copy is refused with its reason and code.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>

#include "base/Encoding.h"
#include "installer/win32/InstallerSignature.h"
#include "resources/deployment/local/DeploymentSettings.h"
#include "tests/support/TestWorld.h"
#include "tests/support/win32/Certificates.h"

namespace {

using testsupport::Appended;

std::wstring SitePath(const std::string& name) {
  return encoding::AnsiToWide(testsupport::WorldPath("NEXVALE_TEST_WWW") + "\\data-recovery\\" + name);
}

const IntendedInstaller kIntended{kInstallerSignerKeyPins, kInstallerIdentity};

TEST(InstallerSignature, OnlyTheCopySignedWithThePinnedKeyPasses) {
  std::string why;
  ASSERT_TRUE(testsupport::WorldIsUp(why)) << why;
  const Appended log(testsupport::DiagnosticLogPath());
  // The revoked copy is judged from the authority's list, not from an answer Wine kept.
  ASSERT_TRUE(testsupport::ForgetCachedRevocationAnswers());
  using R = InstallerRefusal;
  const struct {
    const char* file;
    R refusal;
    DWORD code;
    const wchar_t* signer;
  } cases[] = {
      {"vandrel-for-win.exe", R::kNone, 0, L"Nexvale Test Publisher"},
      {"refused\\unsigned.exe", R::kUnsigned, static_cast<DWORD>(TRUST_E_NOSIGNATURE), L""},
      {"refused\\changed-byte.exe", R::kChangedAfterSigning, static_cast<DWORD>(TRUST_E_BAD_DIGEST), L""},
      {"refused\\appended-bytes.exe", R::kBytesAfterSignature, static_cast<DWORD>(TRUST_E_NOSIGNATURE), L""},
      {"refused\\unpinned-key.exe", R::kUnpinnedKey, static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED),
       L"Nexvale Test Publisher"},
      {"refused\\untrusted-authority.exe", R::kUntrustedAuthority, static_cast<DWORD>(CERT_E_CHAINING),
       L"Nexvale Test Publisher"},
      {"refused\\no-code-signing.exe", R::kNoCodeSigningUsage, static_cast<DWORD>(CERT_E_WRONG_USAGE),
       L"Nexvale Test Publisher"},
      {"refused\\other-program.exe", R::kOtherProgram, static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED),
       L"Nexvale Test Publisher"},
      {"refused\\older-version.exe", R::kOlderVersion, static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED),
       L"Nexvale Test Publisher"},
      {"refused\\revoked-signer.exe", R::kRevoked, static_cast<DWORD>(CERT_E_REVOKED), L"Nexvale Test Publisher"},
      {"refused\\sha1-only.exe", R::kWeakDigest, static_cast<DWORD>(NTE_BAD_ALGID), L"Nexvale Test Publisher"},
      {"refused\\padded-table.exe", R::kCertificateTable, static_cast<DWORD>(TRUST_E_NOSIGNATURE), L""},
      {"refused\\empty.exe", R::kNotAProgram, static_cast<DWORD>(TRUST_E_SUBJECT_FORM_UNKNOWN), L""},
      {"refused\\text.exe", R::kNotAProgram, static_cast<DWORD>(TRUST_E_SUBJECT_FORM_UNKNOWN), L""},
      {"refused\\missing.exe", R::kUnreadable, ERROR_FILE_NOT_FOUND, L""},
  };
  for (const auto& c : cases) {
    const InstallerSignatureCheck check = VerifyInstaller(SitePath(c.file), kIntended);
    EXPECT_EQ(check.refusal, c.refusal) << c.file << ": " << DescribeInstallerRefusal(check.refusal);
    EXPECT_EQ(check.code, c.code) << c.file << std::hex << ": 0x" << check.code;
    EXPECT_EQ(check.signer, c.signer) << c.file;
    EXPECT_EQ(check.passed(), c.refusal == R::kNone) << c.file;
  }

  // The log names the signer of the file that passed and the reason and code of each refusal.
  const std::string text = log.Text();
  EXPECT_NE(text.find("installer signature accepted: signer \"Nexvale Test Publisher\""), std::string::npos) << text;
  EXPECT_NE(text.find("changed-byte.exe refused: changed after signing (0x80096010)"), std::string::npos) << text;
  EXPECT_NE(text.find("unpinned-key.exe refused: signed with a key that is not pinned (0x800b0004), signer "
                      "Nexvale Test Publisher"),
            std::string::npos)
      << text;
  for (const char* line : {
           "other-program.exe refused: another program of the same publisher (0x800b0004)",
           "installer's version resource: \"vandrel-photo-rescue.exe\", \"Vandrel Photo Rescue\", version 5.2.0.7; "
           "expected \"vandrel-for-win.exe\", \"Vandrel Data Recovery\", version 5.0.0.0 or later",
           "older-version.exe refused: an older version than allowed (0x800b0004)",
           "revoked-signer.exe refused: its signing certificate is revoked (0x800b010c)",
           "sha1-only.exe refused: signed with a SHA-1 digest only (0x80090008)",
           "installer's certificate table of ",
           "padded-table.exe refused: the certificate table holds more than the signature (0x800b0100)",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

TEST(InstallerSignature, ARevocationListOutOfReachIsLoggedAndTheFilePasses) {
  // Signed with the pinned key by a certificate whose revocation list is at an address where
  // nothing answers, as for a machine that cannot reach the revocation server.
  std::string why;
  ASSERT_TRUE(testsupport::WorldIsUp(why)) << why;
  const Appended log(testsupport::DiagnosticLogPath());
  ASSERT_TRUE(testsupport::ForgetCachedRevocationAnswers());
  const InstallerSignatureCheck check = VerifyInstaller(SitePath("offline-revocation\\vandrel-for-win.exe"), kIntended);
  EXPECT_TRUE(check.passed()) << DescribeInstallerRefusal(check.refusal) << std::hex << " 0x" << check.code;
  EXPECT_NE(check.revocationUnchecked, 0u);
  EXPECT_NE(log.Text().find("revocation of the installer signer's certificates could not be checked (0x"),
            std::string::npos)
      << log.Text();
  // The list the site's own certificates name is served: their check is not "unchecked".
  const InstallerSignatureCheck served = VerifyInstaller(SitePath("vandrel-for-win.exe"), kIntended);
  EXPECT_TRUE(served.passed());
  EXPECT_EQ(served.revocationUnchecked, 0u) << std::hex << served.revocationUnchecked;
}

TEST(InstallerSignature, AFileBeingWrittenIsNotCheckedHalfway) {
  // The check holds the file shared for reading only: a writer that still holds it open makes
  // the check refuse it as unreadable instead of judging bytes that may still change.
  std::string why;
  ASSERT_TRUE(testsupport::WorldIsUp(why)) << why;
  const std::wstring path = SitePath("vandrel-for-win.exe");
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const InstallerSignatureCheck check = VerifyInstaller(path, kIntended);
  CloseHandle(writer);
  EXPECT_EQ(check.refusal, InstallerRefusal::kUnreadable);
  EXPECT_EQ(check.code, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(VerifyInstaller(path, kIntended).passed());
}

}  // namespace
