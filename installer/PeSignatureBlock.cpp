/*
 * Locates the certificate table of a PE image from the file's first bytes, then checks that the
 * table holds one signature and nothing else. ReadPeSignatureBlock follows the DOS header's
 * pointer to the PE signature, the optional header and its security directory entry, and returns
 * the table's offset and size. The caller reads those bytes and passes them to
 * JudgeCertificateTable. Every header field is little-endian.
 */
#include "installer/PeSignatureBlock.h"

#include <algorithm>

#include "installer/DerElement.h"

namespace {

// Callers check that the two (or, for Read32, four) bytes at `at` lie inside the span before
// reading.
std::uint32_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

constexpr std::size_t kNewHeaderOffsetAt = 0x3C;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kOptionalHeaderSizeAt = 16;  // in the file header
constexpr std::uint32_t kPe32Magic = 0x10B;
constexpr std::uint32_t kPe32PlusMagic = 0x20B;
// Where the data directories start in the optional header, and their count before them.
constexpr std::size_t kDirectoriesAt32 = 96;
constexpr std::size_t kDirectoriesAt64 = 112;
constexpr std::size_t kSecurityDirectory = 4;
constexpr std::size_t kDirectoryEntrySize = 8;

// A certificate table entry: its length, revision and type, then the certificate's bytes.
constexpr std::size_t kEntryHeaderSize = 8;
constexpr std::uint32_t kRevision2 = 0x0200;
constexpr std::uint32_t kPkcsSignedData = 0x0002;

PeSignatureBlock Layout(PeSignatureLayout layout) { return {layout, 0, 0}; }

}  // namespace

PeSignatureBlock ReadPeSignatureBlock(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  using L = PeSignatureLayout;
  // A head longer than the whole file cannot be that file's start.
  if (head.size() > fileSize) return Layout(L::kNotAProgram);
  if (head.size() < kNewHeaderOffsetAt + 4 || head[0] != 'M' || head[1] != 'Z') return Layout(L::kNotAProgram);
  const std::size_t pe = Read32(head, kNewHeaderOffsetAt);
  const std::size_t optional = pe + 4 + kFileHeaderSize;
  // The PE signature, the file header and the optional header's two-byte magic must all lie inside
  // the head.
  if (pe > head.size() || head.size() - pe < 4 + kFileHeaderSize + 2) return Layout(L::kNotAProgram);
  if (head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0) return Layout(L::kNotAProgram);
  const std::size_t optionalSize = Read16(head, pe + 4 + kOptionalHeaderSizeAt);
  if (optionalSize > head.size() - optional) return Layout(L::kNotAProgram);

  const std::uint32_t magic = Read16(head, optional);
  std::size_t directories = 0;
  if (magic == kPe32Magic) {
    directories = kDirectoriesAt32;
  } else if (magic == kPe32PlusMagic) {
    directories = kDirectoriesAt64;
  } else {
    return Layout(L::kNotAProgram);
  }
  // Example: PE32+ directories start at 112, so the count sits at 108 and the security entry at
  // 112 + 4 * 8 = 144. The file then needs a count of at least 5 and optionalSize of at least 152,
  // or it counts as unsigned.
  if (optionalSize < directories) return Layout(L::kNotAProgram);
  // The count of directories is the header's last field before them.
  const std::uint32_t count = Read32(head, optional + directories - 4);
  const std::size_t security = directories + kSecurityDirectory * kDirectoryEntrySize;
  if (count <= kSecurityDirectory || optionalSize < security + kDirectoryEntrySize) return Layout(L::kUnsigned);

  const std::uint64_t offset = Read32(head, optional + security);
  const std::uint32_t size = Read32(head, optional + security + 4);
  if (offset == 0 || size == 0) return Layout(L::kUnsigned);
  // Offset and size are 32-bit values summed in 64 bits, so the sum cannot wrap. A table reaching
  // past the file's end means the file is not a program.
  if (offset + size > fileSize) return Layout(L::kNotAProgram);
  return {offset + size == fileSize ? L::kSignatureEndsTheFile : L::kBytesAfterSignature, offset, size};
}

CertificateTableShape JudgeCertificateTable(std::span<const std::uint8_t> table) {
  using S = CertificateTableShape;
  // The size limit is checked before any byte of the table is parsed.
  if (table.size() > kMaxCertificateTableBytes) return S::kTooLarge;
  if (table.size() < kEntryHeaderSize) return S::kMalformedEntry;
  const std::uint32_t length = Read32(table, 0);
  if (Read16(table, 4) != kRevision2 || Read16(table, 6) != kPkcsSignedData) return S::kMalformedEntry;
  const auto signature = ReadDerElement(table.subspan(kEntryHeaderSize));
  if (!signature || signature->tag != kDerSequence) return S::kMalformedEntry;
  const std::size_t signatureEnd = kEntryHeaderSize + signature->size();
  // The entry's length counts its header and the signature, with or without the padding.
  if (length < signatureEnd || length > table.size()) return S::kMalformedEntry;
  const auto rest = table.subspan(signatureEnd);
  // Example: a 5000-byte DER signature ends at 5008. A table of 5008 to 5015 bytes passes when its
  // trailing bytes are zero; 5016 bytes or more means a second entry or other data.
  if (rest.size() > kMaxCertificatePadding) return S::kMoreThanPadding;
  if (std::any_of(rest.begin(), rest.end(), [](std::uint8_t byte) { return byte != 0; })) return S::kNonZeroPadding;
  return S::kOneSignature;
}
