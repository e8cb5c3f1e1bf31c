#pragma once
// Where the Authenticode signature block of a program file sits, and what its certificate table
// holds. The system accepts bytes after the block unless an option is set, and reads only the
// first entry of the table; no signature covers the table itself, so bytes after the block, a
// second entry or padding that is not zero would travel with a valid signature. A downloaded
// installer with any of them is refused.

#include <cstddef>
#include <cstdint>
#include <span>

enum class PeSignatureLayout {
  kNotAProgram,          // no PE image headers in the file's first bytes, or a table past its end
  kUnsigned,             // a program without a certificate table
  kBytesAfterSignature,  // the certificate table does not end the file
  kSignatureEndsTheFile,
};

struct PeSignatureBlock {
  PeSignatureLayout layout = PeSignatureLayout::kNotAProgram;
  // The certificate table's place in the file, when there is one.
  std::uint64_t tableOffset = 0;
  std::uint32_t tableSize = 0;
};

// How many of the file's first bytes the layout is read from; headers further in are refused.
inline constexpr std::size_t kPeHeadBytes = 4096;

// `head` is the start of the file (up to kPeHeadBytes), `fileSize` its whole size. Every offset
// is checked against what is there before it is read.
PeSignatureBlock ReadPeSignatureBlock(std::span<const std::uint8_t> head, std::uint64_t fileSize);

enum class CertificateTableShape {
  kOneSignature,     // one entry: the signature's DER and at most 7 bytes of zero padding
  kTooLarge,         // more than kMaxCertificateTableBytes, not read
  kMalformedEntry,   // not a PKCS#7 entry of revision 2, or its DER does not fit the table
  kNonZeroPadding,   // the padding after the signature holds other bytes than zero
  kMoreThanPadding,  // more than 7 bytes after the signature: a second entry or other bytes
};

// Signatures with their chains and a time stamp take some KiB; the table is read whole, so it
// is limited.
inline constexpr std::uint32_t kMaxCertificateTableBytes = 1024 * 1024;
// Entries are aligned to 8 bytes, so at most 7 bytes of padding follow the signature.
inline constexpr std::size_t kMaxCertificatePadding = 7;

// `table` is the whole certificate table as the file holds it.
CertificateTableShape JudgeCertificateTable(std::span<const std::uint8_t> table);
