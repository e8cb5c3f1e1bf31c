/*
 * Pins an installer's signer by the SHA-256 of its certificate's DER-encoded SubjectPublicKeyInfo,
 * written as lower-case hexadecimal text. KeyPinOfCertificate walks the certificate's DER to that
 * element and hashes it. IsPinnedKey then compares the hash with each configured pin text, parsing
 * every text again on each call.
 */
#include "installer/SignerKeyPin.h"

#include <openssl/sha.h>

#include "installer/DerElement.h"
#include "log/Logger.h"

namespace {

// Upper-case digits get -1, matching the pins' lower-case text form.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr std::uint8_t kExplicitVersion = 0xA0;

}  // namespace

std::optional<KeyPin> ParseKeyPin(std::string_view text) {
  if (!IsKeyPinText(text)) return std::nullopt;
  KeyPin pin{};
  for (std::size_t i = 0; i < pin.size(); ++i) {
    // Each pair of characters gives one byte, high digit first: "a3" becomes 0xA3.
    pin[i] = static_cast<std::uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
  }
  return pin;
}

std::string KeyPinText(const KeyPin& pin) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(kKeyPinDigits);
  for (const std::uint8_t byte : pin) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

bool IsPinnedKey(std::span<const std::string_view> pins, const KeyPin& key) {
  for (const std::string_view text : pins) {
    const std::optional<KeyPin> pin = ParseKeyPin(text);
    // A malformed pin is logged and skipped rather than failing the check. With no valid pin, no
    // key matches.
    if (!pin) {
      LOG_INFO("signer key pin \"%.*s\" ignored: not 64 lower-case hexadecimal digits", static_cast<int>(text.size()),
               text.data());
      continue;
    }
    if (*pin == key) return true;
  }
  return false;
}

std::optional<std::span<const std::uint8_t>> SubjectPublicKeyInfoOf(std::span<const std::uint8_t> certificate) {
  // Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL, serialNumber,
  //   signature, issuer, validity, subject, subjectPublicKeyInfo, ... }, ... }
  const auto outer = ReadDerElement(certificate);
  if (!outer || outer->tag != kDerSequence) return std::nullopt;
  const auto outerContent = certificate.subspan(outer->headerSize, outer->contentSize);
  const auto tbs = ReadDerElement(outerContent);
  if (!tbs || tbs->tag != kDerSequence) return std::nullopt;
  auto rest = outerContent.subspan(tbs->headerSize, tbs->contentSize);
  auto next = ReadDerElement(rest);
  // The version field is optional. It appears as the explicit context tag [0], so it is skipped
  // only when present.
  if (next && next->tag == kExplicitVersion) {
    rest = rest.subspan(next->size());
    next = ReadDerElement(rest);
  }
  // Serial number, signature algorithm, issuer, validity and subject come before the key.
  for (int skipped = 0; skipped < 5; ++skipped) {
    if (!next) return std::nullopt;
    rest = rest.subspan(next->size());
    next = ReadDerElement(rest);
  }
  if (!next || next->tag != kDerSequence) return std::nullopt;
  // The span keeps the element's own tag and length bytes, so the pin covers the whole encoded
  // SubjectPublicKeyInfo, not only the key bits.
  return rest.first(next->size());
}

std::optional<KeyPin> KeyPinOfCertificate(std::span<const std::uint8_t> certificate) {
  const auto key = SubjectPublicKeyInfoOf(certificate);
  if (!key) return std::nullopt;
  KeyPin pin{};
  SHA256(key->data(), key->size(), pin.data());
  return pin;
}
