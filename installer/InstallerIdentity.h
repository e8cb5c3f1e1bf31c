#pragma once
// Which program a signed installer is: the maker signs more than the one product, and every
// release of it, with the same key. The version resource the signature covers names the
// program (its original file name and product name) and carries its file version; the setup
// runs only the product the deployment names, at or above the lowest version it allows, so an
// address that answers with another of the maker's programs, or an old and vulnerable release,
// does not get it run elevated.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file version as Windows keeps it: four numbers of 16 bits, compared from the first.
struct FileVersion {
  std::array<std::uint16_t, 4> parts{};
  auto operator<=>(const FileVersion&) const = default;
};

// "major.minor.build.revision": exactly four decimal numbers of 0 to 65535, separated by dots,
// with nothing else (no blanks, signs or empty numbers).
constexpr std::optional<FileVersion> ParseFileVersion(std::string_view text) {
  FileVersion version;
  std::size_t part = 0;
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (digits == 0 || part == version.parts.size()) return std::nullopt;
      version.parts[part++] = static_cast<std::uint16_t>(value);
      value = 0;
      digits = 0;
    } else if (text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
      if (++digits > 5 || value > 0xFFFF) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (part != version.parts.size()) return std::nullopt;
  return version;
}

// The version resource's two 32-bit halves, as a file's fixed version information holds them.
constexpr FileVersion FileVersionOf(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
  return {{static_cast<std::uint16_t>(mostSignificant >> 16), static_cast<std::uint16_t>(mostSignificant),
           static_cast<std::uint16_t>(leastSignificant >> 16), static_cast<std::uint16_t>(leastSignificant)}};
}

std::string FileVersionText(const FileVersion& version);

// The names are printable ASCII, so folding the letter case of A-Z alone compares them as Windows
// compares file names; a character of another script that Windows would fold onto one of these
// letters is refused rather than matched.
constexpr bool IsIdentityName(std::wstring_view name) {
  if (name.empty()) return false;
  for (const wchar_t c : name) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

struct InstallerIdentity {
  std::wstring_view originalFileName;
  std::wstring_view productName;
  FileVersion minimumVersion;
};

// A deployment's identity of its installer, checked when it is compiled: both names of the
// name form and a minimum version of the version form, or a compile error.
consteval InstallerIdentity MakeInstallerIdentity(const wchar_t* originalFileName, const wchar_t* productName,
                                                  const char* minimumVersion) {
  if (!IsIdentityName(originalFileName) || !IsIdentityName(productName)) {
    throw "an installer's names are printable ASCII and not empty";
  }
  const std::optional<FileVersion> minimum = ParseFileVersion(minimumVersion);
  if (!minimum) throw "an installer's minimum version is four numbers of 0 to 65535, separated by dots";
  return {originalFileName, productName, *minimum};
}

// Whether two names are the same, letter case of A-Z aside; other characters compare exactly.
bool SameName(std::wstring_view a, std::wstring_view b);

// What a file's version resource says about it: the names of each language block it lists,
// and its file version when the fixed information is there.
struct FoundIdentity {
  struct Names {
    std::wstring originalFileName;
    std::wstring productName;
  };
  std::vector<Names> blocks;
  std::optional<FileVersion> version;
};

enum class IdentityVerdict {
  kIntended,
  kOtherProgram,  // a block names another program, or none names any, or no version is given
  kOlderVersion,
};

// Every language block must name the expected program: a block of another language could be
// the one a reader shows.
IdentityVerdict JudgeInstallerIdentity(const InstallerIdentity& expected, const FoundIdentity& found);
