/*
 * Reads an installer's progress as a whole percent, from a text or from the start of a file. The
 * parse accepts leading blanks, one optional sign and then decimal digits, stops at the first
 * other character, and clamps the result into 0..100.
 */
#include "installer/InstallerProgress.h"

#include "base/FileOps.h"

namespace {

constexpr int kMaximumPercent = 100;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ParseInstallerProgress(std::string_view content) {
  content = content.substr(0, kProgressBytesRead);
  enum class State { kBlanks, kDigits } state = State::kBlanks;
  bool negative = false;
  // Saturates one above the maximum: more digits can only keep it there, so it never overflows.
  int value = 0;
  for (const char c : content) {
    if (state == State::kBlanks) {
      if (IsBlank(c)) continue;
      state = State::kDigits;
      // Only the first non-blank character may be a sign. A second sign is not a digit and stops
      // the parse.
      if (c == '+' || c == '-') {
        negative = c == '-';
        continue;
      }
    }
    if (!IsDigit(c)) break;
    value = value * 10 + (c - '0');
    if (value > kMaximumPercent) value = kMaximumPercent + 1;
  }
  // Examples: "  +42%" gives 42, "250" saturates at 101 and returns 100, and "-7" gives 0. So do
  // "-" and text with no digits.
  if (negative) return 0;
  return value > kMaximumPercent ? kMaximumPercent : value;
}

bool ReadInstallerProgressFile(const std::wstring& path, int& percent) {
  std::string bytes;
  if (fileops::ReadFileStart(path, kProgressBytesRead, bytes)) return false;
  percent = ParseInstallerProgress(bytes);
  return true;
}
