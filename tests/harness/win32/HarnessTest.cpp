// The test world itself: the test CA's root is trusted by this Windows prefix the way a machine
// trusts a root, so certificates of the loopback servers verify through the system's store; and
// the revocation list its certificates name is served in the world, listing the revoked signer.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "tests/support/TestFiles.h"
#include "tests/support/win32/Certificates.h"

namespace {

// The root's PEM path comes from the environment that the test script sets. The test checks that
// this same certificate sits in the local machine's ROOT store, which is what lets the loopback
// servers' chains verify through the system.
TEST(Harness, TestRootIsInTheMachineRootStore) {
  const char* rootPath = std::getenv("NEXVALE_TEST_CA_WIN");
  ASSERT_NE(rootPath, nullptr) << "run through scripts/test.sh";
  const std::vector<unsigned char> der =
      testsupport::DerFromPem(testsupport::ReadFileBytes(encoding::AnsiToWide(rootPath)));
  ASSERT_FALSE(der.empty());

  // The DER bytes become a certificate context so that the store can be searched for an exact
  // match of it.
  PCCERT_CONTEXT root = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
  ASSERT_NE(root, nullptr);
  // The store is opened read-only because the test only looks up the root and never changes the
  // machine's store.
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                   CERT_SYSTEM_STORE_LOCAL_MACHINE | CERT_STORE_READONLY_FLAG, L"ROOT");
  ASSERT_NE(store, nullptr);
  // CERT_FIND_EXISTING matches a certificate identical to the one passed, not merely one with the
  // same subject.
  PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root, nullptr);
  EXPECT_NE(found, nullptr);
  // EXPECT does not stop the test, so the found context is freed only when there is one.
  if (found) CertFreeCertificateContext(found);
  CertCloseStore(store, 0);
  CertFreeCertificateContext(root);
}

// Authority certificates are read from the folder holding the root's PEM. It returns null when the
// variable is unset or the file gives no DER, and the caller owns the returned context.
PCCERT_CONTEXT AuthorityCertificate(const std::string& name) {
  const char* rootPath = std::getenv("NEXVALE_TEST_CA_WIN");
  if (!rootPath) return nullptr;
  std::string folder = rootPath;
  // Keeps the path up to and including its last backslash. With no backslash, find_last_of yields
  // npos, npos + 1 wraps to 0 and the whole string is erased, so the name is read as it stands.
  folder.erase(folder.find_last_of('\\') + 1);
  const std::vector<unsigned char> der =
      testsupport::DerFromPem(testsupport::ReadFileBytes(encoding::AnsiToWide(folder + name)));
  return der.empty() ? nullptr
                     : CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
}

// The first address of a certificate's CRL distribution points.
std::wstring DistributionPoint(PCCERT_CONTEXT certificate) {
  const CERT_EXTENSION* extension =
      CertFindExtension(szOID_CRL_DIST_POINTS, certificate->pCertInfo->cExtension, certificate->pCertInfo->rgExtension);
  if (!extension) return {};
  CRL_DIST_POINTS_INFO* points = nullptr;
  DWORD size = 0;
  // CRYPT_DECODE_ALLOC_FLAG makes the decoder allocate the structure and store its pointer in
  // points, which is why LocalFree releases it below.
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_CRL_DIST_POINTS, extension->Value.pbData, extension->Value.cbData,
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, &points, &size)) {
    return {};
  }
  std::wstring url;
  // Each level is checked before it is indexed. A point with a relative name, or a first entry
  // that is not a URL, leaves the result empty.
  if (points->cDistPoint > 0 &&
      points->rgDistPoint[0].DistPointName.dwDistPointNameChoice == CRL_DIST_POINT_FULL_NAME &&
      points->rgDistPoint[0].DistPointName.FullName.cAltEntry > 0 &&
      points->rgDistPoint[0].DistPointName.FullName.rgAltEntry[0].dwAltNameChoice == CERT_ALT_NAME_URL) {
    url = points->rgDistPoint[0].DistPointName.FullName.rgAltEntry[0].pwszURL;
  }
  LocalFree(points);
  return url;
}

TEST(Harness, TheAuthoritysRevocationListIsServedWhereItsCertificatesNameIt) {
  PCCERT_CONTEXT good = AuthorityCertificate("codesign.pem");
  PCCERT_CONTEXT revoked = AuthorityCertificate("codesign-revoked.pem");
  PCCERT_CONTEXT server = AuthorityCertificate("server.pem");
  ASSERT_TRUE(good && revoked && server) << "run through scripts/test.sh";
  const std::wstring url = DistributionPoint(good);
  EXPECT_EQ(url, L"http://ca.nexvale-test.example/root.crl");
  EXPECT_EQ(DistributionPoint(revoked), url);
  EXPECT_EQ(DistributionPoint(server), url);

  // Fetched the way the system fetches revocation lists, over HTTP from the world's nginx.
  void* retrieved = nullptr;
  // CRYPT_WIRE_ONLY_RETRIEVAL fetches over the network instead of from a cache, with a 15000 ms
  // timeout. On failure the last error code is printed.
  ASSERT_TRUE(CryptRetrieveObjectByUrlW(url.c_str(), CONTEXT_OID_CRL, CRYPT_WIRE_ONLY_RETRIEVAL, 15000, &retrieved,
                                        nullptr, nullptr, nullptr, nullptr))
      << GetLastError();
  PCCRL_CONTEXT crl = static_cast<PCCRL_CONTEXT>(retrieved);
  PCRL_ENTRY entry = nullptr;
  // The call succeeds whether or not the certificate is listed. It sets entry to the list's entry,
  // or to null when the certificate is absent.
  ASSERT_TRUE(CertFindCertificateInCRL(revoked, crl, 0, nullptr, &entry));
  EXPECT_NE(entry, nullptr) << "the revoked signer is listed";
  // entry is reused here: the call sets it afresh, so null means the good signer is absent.
  ASSERT_TRUE(CertFindCertificateInCRL(good, crl, 0, nullptr, &entry));
  EXPECT_EQ(entry, nullptr) << "the pinned signer's certificate is not listed";
  CertFreeCRLContext(crl);
  CertFreeCertificateContext(server);
  CertFreeCertificateContext(revoked);
  CertFreeCertificateContext(good);
}

}  // namespace
