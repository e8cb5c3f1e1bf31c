/*
 * Reads INI-format text the way the system's profile reader presents it. Raw bytes are decoded to
 * wide text. One section is then either flattened into a list of null-terminated "key=value"
 * entries cut to a buffer capacity, or searched for one key's value. ForEachEntry is the one
 * scanner both paths share, so section matching, comment skipping and trimming behave the same in
 * both. ReadSection goes bytes, text, flattened list, table, so its table reflects the same
 * truncation a caller of SectionText with that capacity would get.
 */
#include "common/IniFile.h"

#include "base/AsciiText.h"
#include "base/Encoding.h"
#include "base/FileOps.h"

namespace ini {

namespace {

using asciitext::EqualsIgnoringCase;
using asciitext::TrimBlanks;

// One line of the chosen section; the views point into the decoded text, so an Entry is valid only
// during its visit. A line with no '=' has the whole trimmed line as key, an empty value and
// hasValue false.
struct Entry {
  std::wstring_view key;
  std::wstring_view value;
  bool hasValue;
};

// Calls `visit` for each entry of the first section named `section`, in file order.
template <typename Visit>
void ForEachEntry(std::wstring_view text, std::wstring_view section, Visit visit) {
  enum class State { kBeforeSection, kInSection, kAfterSection } state = State::kBeforeSection;
  size_t position = 0;
  // A "\r\n" pair yields an empty line between the two characters, which the empty check skips.
  // Only the first matching section is read: the next header of any name ends the scan.
  while (position < text.size() && state != State::kAfterSection) {
    size_t end = text.find_first_of(L"\r\n", position);
    if (end == std::wstring_view::npos) end = text.size();
    const std::wstring_view line = TrimBlanks(text.substr(position, end - position));
    position = end + 1;
    // After trimming, lines starting with ';' are comments; lines before any header are never
    // visited.
    if (line.empty() || line.front() == L';') continue;
    if (line.front() == L'[') {
      const size_t close = line.find(L']');
      // For "[URL]" close is 4 and the name is substr(1, 3), "URL"; a header without ']' takes the
      // rest of the line as its name.
      const std::wstring_view name =
          TrimBlanks(line.substr(1, close == std::wstring_view::npos ? line.npos : close - 1));
      if (state == State::kInSection)
        state = State::kAfterSection;
      else if (EqualsIgnoringCase(name, section))
        state = State::kInSection;
      continue;
    }
    if (state != State::kInSection) continue;
    const size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) {
      visit(Entry{line, {}, false});
    } else {
      visit(Entry{TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1)), true});
    }
  }
}

// As the system's profile reader, a file that cannot be read holds no entries.
std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  fileops::ReadWholeFile(path, bytes);
  return bytes;
}

}  // namespace

// A leading FF FE byte-order mark selects UTF-16LE and is dropped; any other bytes go through
// AnsiToWide.
std::wstring DecodeIniBytes(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return encoding::Utf16LeToWide(bytes.substr(2));
  }
  return encoding::AnsiToWide(bytes);
}

std::wstring SectionText(std::wstring_view text, std::wstring_view section, size_t capacity) {
  // Two characters of the capacity are held back. With capacity 10, room is 8: "a=1\0" takes 4,
  // then "bb=22\0" is cut to "bb=2" with no terminator, and every later entry is ignored. A
  // capacity of 0 or 1 gives empty text.
  const size_t room = capacity >= 2 ? capacity - 2 : 0;
  std::wstring out;
  bool full = false;
  ForEachEntry(text, section, [&](const Entry& entry) {
    if (full) return;
    std::wstring line(entry.key);
    if (entry.hasValue) {
      line += L'=';
      line += entry.value;
    }
    line += L'\0';
    if (out.size() + line.size() > room) {
      out.append(line, 0, room - out.size());
      full = true;
      return;
    }
    out += line;
  });
  return out;
}

// Splits on nulls; a key that appears twice keeps its last value. A cut final entry without a null
// is still parsed, so "bb=2" gives key "bb" and value "2".
SectionTable ParseSectionText(std::wstring_view sectionText) {
  SectionTable table;
  size_t position = 0;
  while (position < sectionText.size()) {
    size_t end = sectionText.find(L'\0', position);
    if (end == std::wstring_view::npos) end = sectionText.size();
    const std::wstring_view line = sectionText.substr(position, end - position);
    position = end + 1;
    if (line.empty()) continue;
    const size_t equals = line.find(L'=');
    const std::wstring key(TrimBlanks(line.substr(0, equals)));
    const std::wstring value(equals == std::wstring_view::npos ? std::wstring_view()
                                                               : TrimBlanks(line.substr(equals + 1)));
    table[key] = value;
  }
  return table;
}

std::wstring ValueText(std::wstring_view text, std::wstring_view section, std::wstring_view key,
                       std::wstring_view fallback, size_t capacity) {
  // Only the first entry whose key matches ignoring case is used; a matching line without '='
  // yields an empty value, not the fallback.
  std::wstring value(fallback);
  bool found = false;
  ForEachEntry(text, section, [&](const Entry& entry) {
    if (found || !EqualsIgnoringCase(entry.key, key)) return;
    found = true;
    value = std::wstring(entry.value);
  });
  // Capacity 0 gives empty text even when the key was found; otherwise at most capacity-1
  // characters remain, so capacity 4 turns "hello" into "hel".
  if (capacity == 0) return std::wstring();
  if (value.size() > capacity - 1) value.resize(capacity - 1);
  return value;
}

// An unreadable file decodes to empty text, so this returns an empty table and ReadValue returns
// the fallback cut to the capacity.
SectionTable ReadSection(const std::wstring& path, std::wstring_view section) {
  return ParseSectionText(SectionText(DecodeIniBytes(ReadBytes(path)), section));
}

std::wstring ReadValue(const std::wstring& path, std::wstring_view section, std::wstring_view key,
                       std::wstring_view fallback, size_t capacity) {
  return ValueText(DecodeIniBytes(ReadBytes(path)), section, key, fallback, capacity);
}

}  // namespace ini
