/*
 * Implements the ASCII helpers once as templates over the character type, with the narrow and wide
 * overloads forwarding to them. Case folding maps only A-Z, trimming strips only spaces and tabs,
 * and decimal parsing refuses any value past its limit before it can wrap.
 */
#include "base/AsciiText.h"

namespace asciitext {

namespace {

// One implementation for narrow and wide text.
template <typename Char>
bool EqualsIgnoringCaseOf(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  // Different lengths mean unequal at once; letters outside A-Z must match exactly.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  }
  return true;
}

template <typename Char>
std::basic_string_view<Char> TrimBlanksOf(std::basic_string_view<Char> text) {
  // Only space and tab count: "\t a \n" trims to "a \n", the newline staying.
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLower(c);
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return EqualsIgnoringCaseOf(a, b); }
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) { return EqualsIgnoringCaseOf(a, b); }

std::string_view TrimBlanks(std::string_view text) { return TrimBlanksOf(text); }
std::wstring_view TrimBlanks(std::wstring_view text) { return TrimBlanksOf(text); }

namespace {

template <typename Char>
std::optional<std::uint64_t> ParseDecimalOf(std::basic_string_view<Char> text, std::uint64_t limit) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const Char c : text) {
    if (c < Char('0') || c > Char('9')) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - Char('0'));
    // value * 10 + digit <= limit, checked without computing a product that could wrap.
    if (digit > limit || value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::uint64_t limit) {
  return ParseDecimalOf(text, limit);
}

std::optional<std::uint64_t> ParseDecimal(std::wstring_view text, std::uint64_t limit) {
  return ParseDecimalOf(text, limit);
}

}  // namespace asciitext
