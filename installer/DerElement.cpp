/*
 * Reads one DER element's tag and length header and checks that its contents fit within the given
 * bytes.
 */
#include "installer/DerElement.h"

std::optional<DerElement> ReadDerElement(std::span<const std::uint8_t> der) {
  if (der.size() < 2) return std::nullopt;
  DerElement element;
  element.tag = der[0];
  // All five low tag bits set mark a multi-byte tag, which is refused.
  if ((element.tag & 0x1F) == 0x1F) return std::nullopt;
  const std::uint8_t first = der[1];
  if (first < 0x80) {
    element.headerSize = 2;
    element.contentSize = first;
  } else {
    const std::size_t lengthBytes = first & 0x7F;
    if (lengthBytes == 0 || lengthBytes > 4 || der.size() < 2 + lengthBytes) return std::nullopt;
    std::size_t length = 0;
    // Example: bytes 30 82 01 0A give a two-byte length of 0x010A, that is 266, and a header of 4
    // bytes.
    for (std::size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | der[2 + i];
    element.headerSize = 2 + lengthBytes;
    element.contentSize = length;
  }
  // Written as a subtraction so that the header and content sizes cannot overflow when added; the
  // checks above keep headerSize within der.size().
  if (element.contentSize > der.size() - element.headerSize) return std::nullopt;
  return element;
}
