/*
 * Formats file versions as text, compares names with A-Z case folded, and judges a version
 * resource's names and version against the installer identity a deployment expects.
 */
#include "installer/InstallerIdentity.h"

#include <algorithm>

namespace {

wchar_t FoldAsciiCase(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

}  // namespace

std::string FileVersionText(const FileVersion& version) {
  std::string text;
  for (const std::uint16_t part : version.parts) {
    if (!text.empty()) text += '.';
    text += std::to_string(part);
  }
  return text;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  // The four-iterator form makes names of different lengths unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
}

IdentityVerdict JudgeInstallerIdentity(const InstallerIdentity& expected, const FoundIdentity& found) {
  // One mismatching block is enough for kOtherProgram, and the version is compared only after
  // every block's names match, so another program is never reported as an older version.
  if (found.blocks.empty() || !found.version) return IdentityVerdict::kOtherProgram;
  for (const FoundIdentity::Names& names : found.blocks) {
    if (!SameName(names.originalFileName, expected.originalFileName) ||
        !SameName(names.productName, expected.productName)) {
      return IdentityVerdict::kOtherProgram;
    }
  }
  return *found.version < expected.minimumVersion ? IdentityVerdict::kOlderVersion : IdentityVerdict::kIntended;
}
