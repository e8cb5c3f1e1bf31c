// The installer check's portable rules: signer key pins (form, parsing, matching, the
// deployments' lists), the public key inside a certificate, where the signature block sits and
// what its certificate table holds.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "installer/InstallerIdentity.h"
#include "installer/PeSignatureBlock.h"
#include "installer/SignerKeyPin.h"

// Both deployments' settings in one test: each in a namespace of its own, as their names agree.
namespace product_deployment {
#include "resources/deployment/product/DeploymentSettings.h"
}
namespace local_deployment {
#include "resources/deployment/local/DeploymentSettings.h"
}

namespace {

// Two well-formed pins. kPinB's repeating pattern makes the parsed bytes easy to check: byte 0 is
// 0x00, byte 1 is 0x11 and byte 31 is 0xFF.
constexpr char kPinA[] = "b5aae884845830e73e35c38f2d18a56a59b3eeefcf3212dc1582f1cc27f64f74";
constexpr char kPinB[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// A pin is valid only as exactly 64 lower-case hex digits. The rows reject upper case, 63 and 65
// characters, a 'g' just past the letter range and a ':' just past '9' in ASCII, and the empty
// text. IsKeyPinText and ParseKeyPin must agree on every row. Formatting a parsed pin must give
// back the same text, so KeyPinText writes lower case.
TEST(SignerKeyPin, FormIsSixtyFourLowerCaseHexDigits) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {kPinA, true},
      {kPinB, true},
      {"B5AAE884845830E73E35C38F2D18A56A59B3EEEFCF3212DC1582F1CC27F64F74", false},
      {std::string(kPinA).substr(0, 63), false},
      {std::string(kPinA) + "0", false},
      {std::string(kPinA).substr(0, 62) + "g4", false},
      {std::string(kPinA).substr(0, 62) + ":4", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsKeyPinText(c.text), c.valid) << c.text;
    const std::optional<KeyPin> pin = ParseKeyPin(c.text);
    // ASSERT ends the test on a disagreement, so *pin below is reached only when parsing
    // succeeded.
    ASSERT_EQ(pin.has_value(), c.valid) << c.text;
    if (pin) {
      EXPECT_EQ(KeyPinText(*pin), c.text);
    }
  }
  // Each two hex digits form one byte, high digit first, in text order: "00" gives byte 0, "11"
  // gives byte 1 and the last "ff" gives byte 31.
  const KeyPin parsed = *ParseKeyPin(kPinB);
  EXPECT_EQ(parsed[0], 0x00);
  EXPECT_EQ(parsed[1], 0x11);
  EXPECT_EQ(parsed[31], 0xFF);
}

TEST(SignerKeyPin, AKeyMatchesAnyPinOfTheListAndNothingElse) {
  // The list is built at compile time, and its size of 2 is checked by static_assert as well.
  constexpr auto pins = MakeSignerKeyPins(kPinA, kPinB);
  static_assert(pins.size() == 2);
  EXPECT_TRUE(IsPinnedKey(pins, *ParseKeyPin(kPinA)));
  EXPECT_TRUE(IsPinnedKey(pins, *ParseKeyPin(kPinB)));
  KeyPin other = *ParseKeyPin(kPinB);
  // Flipping only the lowest bit of the last byte shows that all 32 bytes are compared, not a
  // prefix.
  other[31] ^= 1;
  EXPECT_FALSE(IsPinnedKey(pins, other));
  // A malformed pin in a list made at run time matches nothing, not even its own bytes.
  const std::string_view upper = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
  // The first entry is kPinB in upper case, which would match if case were ignored. The second is
  // kPinA cut to 63 characters.
  const std::string_view runtimeList[] = {upper, std::string_view(kPinA).substr(0, 63)};
  EXPECT_FALSE(IsPinnedKey(runtimeList, *ParseKeyPin(kPinB)));
  // An empty list matches no key.
  EXPECT_FALSE(IsPinnedKey({}, *ParseKeyPin(kPinA)));
}

// --- Certificates made here with the committed test key ---

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Reads the PEM private key from the source tree. It gives a null pointer when the file is missing
// or cannot be parsed, and the file is closed either way. The unique_ptr frees the key with
// EVP_PKEY_free.
KeyPtr ReadTestSigningKey() {
  FILE* file = std::fopen(NEXVALE_SOURCE_DIR "/tests/harness/signing/test-signing.key", "rb");
  EVP_PKEY* key = file ? PEM_read_PrivateKey(file, nullptr, nullptr, nullptr) : nullptr;
  if (file) std::fclose(file);
  return {key, &EVP_PKEY_free};
}

// Follows OpenSSL's two-call i2d pattern: the caller first passes the length from a call with a
// null output, then `write` encodes into the buffer. `write` receives the address of the cursor
// because i2d functions advance it past what they wrote.
std::vector<std::uint8_t> Der(int length, auto&& write) {
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  std::uint8_t* out = der.data();
  write(&out);
  return der;
}

// `version` is the raw X.509 version field: 0 for version 1, 2 for version 3. The certificate is
// self-signed, with the issuer set to the subject with its fixed common name, valid from now for
// an hour and signed with SHA-256. A signing failure gives an empty vector, which callers assert
// against.
std::vector<std::uint8_t> SelfSignedCertificate(EVP_PKEY* key, long version) {
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
  X509_set_version(cert.get(), version);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 0x1234567);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Nexvale Test Publisher"),
                             -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  if (X509_sign(cert.get(), key, EVP_sha256()) <= 0) return {};
  return Der(i2d_X509(cert.get(), nullptr), [&](std::uint8_t** out) { i2d_X509(cert.get(), out); });
}

// The pin is the SHA-256 of the DER SubjectPublicKeyInfo that i2d_PUBKEY writes for the test key.
// The local deployment must list exactly that one pin, and the product deployment must not match
// it.
TEST(SignerKeyPin, CertificatePinIsTheHashOfItsPublicKeyAndTheLocalDeploymentPinsTheTestKey) {
  const KeyPtr key = ReadTestSigningKey();
  ASSERT_TRUE(key) << "the committed test signing key cannot be read";
  const std::vector<std::uint8_t> publicKey =
      Der(i2d_PUBKEY(key.get(), nullptr), [&](std::uint8_t** out) { i2d_PUBKEY(key.get(), out); });
  KeyPin expected{};
  SHA256(publicKey.data(), publicKey.size(), expected.data());

  ASSERT_EQ(local_deployment::kInstallerSignerKeyPins.size(), 1u);
  EXPECT_EQ(local_deployment::kInstallerSignerKeyPins[0], KeyPinText(expected));
  // Version 1 certificates carry no version field before the serial number.
  for (const long version : {0L, 2L}) {
    const std::vector<std::uint8_t> certificate = SelfSignedCertificate(key.get(), version);
    ASSERT_FALSE(certificate.empty());
    const auto info = SubjectPublicKeyInfoOf(certificate);
    ASSERT_TRUE(info) << "version " << version;
    // The bytes found inside the certificate must equal the separately encoded public key byte for
    // byte, so the pin is computed over the same bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(info->begin(), info->end()), publicKey);
    EXPECT_EQ(KeyPinOfCertificate(certificate), expected);
    EXPECT_TRUE(IsPinnedKey(local_deployment::kInstallerSignerKeyPins, *KeyPinOfCertificate(certificate)));
    EXPECT_FALSE(IsPinnedKey(product_deployment::kInstallerSignerKeyPins, *KeyPinOfCertificate(certificate)));
  }
}

// Every prefix shorter than the whole certificate, from zero bytes up, must give no key, as must
// the hand-made headers below. Each of these fails at the outer sequence or its first inner
// element.
TEST(SignerKeyPin, BrokenCertificatesGiveNoKey) {
  const KeyPtr key = ReadTestSigningKey();
  ASSERT_TRUE(key);
  const std::vector<std::uint8_t> certificate = SelfSignedCertificate(key.get(), 2);
  // Every cut-off certificate: its lengths promise more than is there.
  for (std::size_t length = 0; length < certificate.size(); ++length) {
    const std::vector<std::uint8_t> cut(certificate.begin(), certificate.begin() + length);
    EXPECT_FALSE(SubjectPublicKeyInfoOf(cut)) << length;
  }
  const std::vector<std::vector<std::uint8_t>> broken = {
      {0x30, 0x85, 0x01, 0x00, 0x00, 0x00, 0x00},  // a length of five bytes
      {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF},        // four bytes, far past the end
      {0x30, 0x80, 0x00, 0x00},                    // indefinite length: not DER
      {0x31, 0x02, 0x30, 0x00},                    // a set, not a sequence
      {0x30, 0x02, 0x30, 0x00},                    // an empty to-be-signed part
      {0x30, 0x04, 0x30, 0x02, 0x1F, 0x00},        // a multi-byte tag
  };
  for (const auto& bytes : broken) EXPECT_FALSE(SubjectPublicKeyInfoOf(bytes)) << bytes.size();
}

// Both deployments' lists must be non-empty, and every entry must parse as a pin. A malformed
// entry would otherwise silently match nothing.
TEST(SignerKeyPin, BothDeploymentsPinKeysOfTheRightForm) {
  for (const auto pins : {std::span<const std::string_view>(product_deployment::kInstallerSignerKeyPins),
                          std::span<const std::string_view>(local_deployment::kInstallerSignerKeyPins)}) {
    ASSERT_FALSE(pins.empty());
    for (const std::string_view pin : pins) EXPECT_TRUE(ParseKeyPin(pin)) << pin;
  }
}

// --- The signature block's place ---

// The headers of a program: DOS header, "PE", file header, the optional header of PE32 or
// PE32+ with `directories` data directories, the certificate table at `offset` of `size` bytes.
std::vector<std::uint8_t> ProgramHead(bool pe32Plus, std::uint32_t directories, std::uint32_t offset,
                                      std::uint32_t size) {
  // Builds 1024 zero bytes with little-endian fields; put32 writes two put16 halves. The DOS
  // header's pointer at 0x3C sends the reader to 0x80, the file header follows "PE" and two zero
  // bytes, and the optional header starts 24 bytes after that. For PE32+ with 16 directories, the
  // optional header size is 112 + 128 = 240, the magic sits at 0x98, the directory count at 0x104
  // and the table offset and size at 0x128 and 0x12C.
  std::vector<std::uint8_t> head(1024, 0);
  auto put16 = [&](std::size_t at, std::uint32_t value) {
    head[at] = static_cast<std::uint8_t>(value);
    head[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
  };
  head[0] = 'M';
  head[1] = 'Z';
  const std::size_t pe = 0x80;
  put32(0x3C, pe);
  head[pe] = 'P';
  head[pe + 1] = 'E';
  // Data directories start 96 bytes into a PE32 optional header and 112 bytes into a PE32+ one.
  const std::size_t directoriesAt = pe32Plus ? 112 : 96;
  const std::size_t optional = pe + 24;
  // The optional header's size field in the file header covers the fixed part plus 8 bytes per
  // directory.
  put16(pe + 4 + 16, static_cast<std::uint32_t>(directoriesAt + directories * 8));
  put16(optional, pe32Plus ? 0x20B : 0x10B);
  // The directory count is the 32-bit field right before the directories.
  put32(optional + directoriesAt - 4, directories);
  // The certificate table is directory 4, at 32 bytes into the directories. It exists only when
  // there are at least five directories, so the row with four expects kUnsigned.
  if (directories > 4) {
    put32(optional + directoriesAt + 32, offset);
    put32(optional + directoriesAt + 36, size);
  }
  return head;
}

// The table must end exactly at the file's end: 4096 + 1000 = 5096 passes. With 5097 a byte
// follows the table. With 5095 the table runs past the end, which is treated as not a program. A
// zero offset and size means unsigned. A 1024-byte head with a stated file size of 999 is also
// refused.
TEST(PeSignatureBlock, TheCertificateTableMustEndTheFile) {
  using L = PeSignatureLayout;
  // A hundred 'a' bytes, which lack the "MZ" start.
  const std::vector<std::uint8_t> text(100, 'a');
  const struct {
    const char* name;
    std::vector<std::uint8_t> head;
    std::uint64_t fileSize;
    L layout;
  } cases[] = {
      {"PE32 signed", ProgramHead(false, 16, 4096, 1000), 5096, L::kSignatureEndsTheFile},
      {"PE32+ signed", ProgramHead(true, 16, 4096, 1000), 5096, L::kSignatureEndsTheFile},
      {"bytes after the table", ProgramHead(true, 16, 4096, 1000), 5097, L::kBytesAfterSignature},
      {"table past the end", ProgramHead(true, 16, 4096, 1000), 5095, L::kNotAProgram},
      {"no table", ProgramHead(true, 16, 0, 0), 5096, L::kUnsigned},
      {"too few directories", ProgramHead(false, 4, 0, 0), 5096, L::kUnsigned},
      {"empty", {}, 0, L::kNotAProgram},
      {"text", text, text.size(), L::kNotAProgram},
      {"head longer than the file", ProgramHead(true, 16, 4096, 1000), 1000 - 1, L::kNotAProgram},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadPeSignatureBlock(c.head, c.fileSize).layout, c.layout) << c.name;
  const PeSignatureBlock signed32 = ReadPeSignatureBlock(ProgramHead(false, 16, 4096, 1000), 5096);
  EXPECT_EQ(signed32.tableOffset, 4096u);
  EXPECT_EQ(signed32.tableSize, 1000u);

  // Headers that point outside the bytes read.
  std::vector<std::uint8_t> farHeader = ProgramHead(true, 16, 4096, 1000);
  farHeader[0x3C] = 0xF0;
  farHeader[0x3D] = 0x03;  // "PE" at 0x3F0, the file header would run past 1024 bytes
  EXPECT_EQ(ReadPeSignatureBlock(farHeader, 5096).layout, L::kNotAProgram);
  farHeader[0x3F] = 0xFF;  // at 0xFF0003F0
  EXPECT_EQ(ReadPeSignatureBlock(farHeader, 5096).layout, L::kNotAProgram);
  std::vector<std::uint8_t> bigOptional = ProgramHead(true, 16, 4096, 1000);
  // Bytes 20 and 21 after "PE" hold the optional header's size, here 0xFFFF, far past the 1024
  // bytes read.
  bigOptional[0x80 + 20] = 0xFF;
  bigOptional[0x80 + 21] = 0xFF;  // an optional header of 65535 bytes
  EXPECT_EQ(ReadPeSignatureBlock(bigOptional, 5096).layout, L::kNotAProgram);
  std::vector<std::uint8_t> badMagic = ProgramHead(true, 16, 4096, 1000);
  // Lowering the magic's low byte turns 0x20B into 0x207, which is neither the PE32 nor the PE32+
  // magic.
  badMagic[0x80 + 24] = 0x07;
  EXPECT_EQ(ReadPeSignatureBlock(badMagic, 5096).layout, L::kNotAProgram);
}

// A certificate table entry: length, revision 2, type PKCS#7, then a DER sequence of
// `signatureContent` bytes (its length in the long form above 127 bytes), then `after`.
std::vector<std::uint8_t> CertificateTable(std::size_t signatureContent, std::vector<std::uint8_t> after,
                                           std::int64_t lengthChange = 0) {
  // The DER length uses the short form below 0x80 and the two-byte 0x82 form otherwise, so
  // `signatureContent` must stay below 65536. The content bytes are 0x5A. For 300 content bytes,
  // the sequence is 1 + 3 + 300 = 304 bytes and the entry length is 312. For 20 bytes, they are 22
  // and 30.
  std::vector<std::uint8_t> der = {0x30};
  if (signatureContent < 0x80) {
    der.push_back(static_cast<std::uint8_t>(signatureContent));
  } else {
    der.insert(der.end(),
               {0x82, static_cast<std::uint8_t>(signatureContent >> 8), static_cast<std::uint8_t>(signatureContent)});
  }
  der.resize(der.size() + signatureContent, 0x5A);
  // `lengthChange` makes the entry's length field disagree with the bytes present, as in the "not
  // counted", "length past" and "length short" rows.
  const auto length = static_cast<std::uint32_t>(8 + der.size() + after.size() + lengthChange);
  // Bytes 0 to 3 hold the length. Bytes 4 and 5 hold revision 0x0200 and bytes 6 and 7 hold type
  // 2, which the malformed rows alter.
  std::vector<std::uint8_t> table = {static_cast<std::uint8_t>(length),
                                     static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length >> 16),
                                     static_cast<std::uint8_t>(length >> 24),
                                     0x00,
                                     0x02,
                                     0x02,
                                     0x00};
  table.insert(table.end(), der.begin(), der.end());
  table.insert(table.end(), after.begin(), after.end());
  return table;
}

// By these rows, fewer than eight bytes after the entry count as padding and must be zero, whether
// or not the length field counts them. Eight or more bytes are more than padding, whatever their
// value. In "length short of the signature", 8 + 304 + 4 − 5 = 311 falls inside the 312 bytes the
// signature occupies. An all-zero table one byte over the limit is reported as too large rather
// than malformed, so the size is judged first.
TEST(PeSignatureBlock, TheCertificateTableHoldsOneSignatureAndZeroPaddingOnly) {
  using S = CertificateTableShape;
  std::vector<std::uint8_t> wrongRevision = CertificateTable(300, {});
  // Revision byte 5 becomes 0x01, giving revision 0x0100.
  wrongRevision[5] = 0x01;
  std::vector<std::uint8_t> wrongType = CertificateTable(300, {});
  wrongType[6] = 0x01;
  // The 4 zero bytes plus a second 30-byte entry give 34 trailing bytes, more than padding.
  std::vector<std::uint8_t> secondEntry = CertificateTable(300, {0, 0, 0, 0});
  const std::vector<std::uint8_t> another = CertificateTable(20, {});
  secondEntry.insert(secondEntry.end(), another.begin(), another.end());
  std::vector<std::uint8_t> notASequence = CertificateTable(300, {});
  // The signature's tag at byte 8 becomes 0x31, a set instead of a sequence.
  notASequence[8] = 0x31;
  std::vector<std::uint8_t> truncated = CertificateTable(300, {});
  // Dropping the last content byte leaves 299 of the 300 bytes the DER length promises, and 311 of
  // the 312 the entry length promises.
  truncated.pop_back();
  const struct {
    const char* name;
    std::vector<std::uint8_t> table;
    S shape;
  } cases[] = {
      {"signature alone", CertificateTable(300, {}), S::kOneSignature},
      {"short signature", CertificateTable(20, {}), S::kOneSignature},
      {"zero padding, counted in the length", CertificateTable(300, {0, 0, 0, 0, 0}), S::kOneSignature},
      {"zero padding, not counted", CertificateTable(300, {0, 0, 0, 0, 0}, -5), S::kOneSignature},
      {"seven bytes of zero padding", CertificateTable(300, std::vector<std::uint8_t>(7, 0)), S::kOneSignature},
      {"padding that is not zero", CertificateTable(300, {0, 0, 0x41, 0}), S::kNonZeroPadding},
      {"eight bytes of zero padding", CertificateTable(300, std::vector<std::uint8_t>(8, 0)), S::kMoreThanPadding},
      {"second entry", secondEntry, S::kMoreThanPadding},
      {"trailing bytes", CertificateTable(300, std::vector<std::uint8_t>(64, 0x41)), S::kMoreThanPadding},
      {"length past the table", CertificateTable(300, {}, 8), S::kMalformedEntry},
      {"length short of the signature", CertificateTable(300, {0, 0, 0, 0}, -5), S::kMalformedEntry},
      {"signature past the table", truncated, S::kMalformedEntry},
      {"wrong revision", wrongRevision, S::kMalformedEntry},
      {"wrong type", wrongType, S::kMalformedEntry},
      {"not a sequence", notASequence, S::kMalformedEntry},
      {"header only", {8, 0, 0, 0, 0x00, 0x02, 0x02, 0x00}, S::kMalformedEntry},
      {"shorter than a header", {8, 0, 0}, S::kMalformedEntry},
      {"larger than the limit", std::vector<std::uint8_t>(kMaxCertificateTableBytes + 1, 0), S::kTooLarge},
  };
  for (const auto& c : cases) EXPECT_EQ(JudgeCertificateTable(c.table), c.shape) << c.name;
}

}  // namespace
