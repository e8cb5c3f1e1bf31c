#pragma once
// One element of DER-encoded data (certificates, signatures): its tag and where its contents
// are. Only the definite forms DER allows; every length is checked against the bytes there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct DerElement {
  std::uint8_t tag = 0;
  std::size_t headerSize = 0;
  std::size_t contentSize = 0;
  std::size_t size() const { return headerSize + contentSize; }
};

inline constexpr std::uint8_t kDerSequence = 0x30;

// The element at the start of `der`; nothing when its header is malformed or its contents run
// past the end. Multi-byte tags and lengths over four bytes do not occur in what is read here
// and are refused.
std::optional<DerElement> ReadDerElement(std::span<const std::uint8_t> der);
