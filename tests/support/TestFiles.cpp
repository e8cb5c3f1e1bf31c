/*
 * File helpers for tests. TempFolder makes a uniquely named folder under the system temp directory
 * and deletes its tree on destruction. The other functions read and write whole files through wide
 * paths converted by the encoding helpers, check existence, build UTF-16 INI bytes and find the
 * running executable's folder.
 */
#include "tests/support/TestFiles.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/Encoding.h"
#include "base/ExecutablePath.h"
#include "base/PathText.h"

namespace testsupport {

TempFolder::TempFolder(const std::wstring& label) {
  // The counter is atomic and shared by every instance. It keeps two folders made within the same
  // clock tick apart.
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::wstring base = encoding::FromPath(std::filesystem::temp_directory_path());
  path_ = pathtext::WithTrailingSeparator(base) + L"nexvale-" + label + L"-" + std::to_wstring(stamp) + L"-" +
          std::to_wstring(counter++);
  std::filesystem::create_directories(encoding::ToPath(path_));
  // The separator is added after the folder is created, so callers can append file names directly
  // to path().
  path_ += pathtext::kSeparator;
}

namespace {
// One pass over the tree, errors ignored. (The standard remove_all can spin forever on Windows
// when a file below is still open, as a log file stays for the whole process.)
void RemoveTree(const std::filesystem::path& folder) {
  std::error_code error;
  // The iterator reports problems through the error code instead of throwing. A failure to open or
  // advance simply ends the pass.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code ignored;
    // Subfolders are emptied first, because remove only deletes empty directories.
    if (entry->is_directory(ignored)) RemoveTree(entry->path());
    std::filesystem::remove(entry->path(), ignored);
  }
  // If anything below could not be removed, this fails quietly and the folder stays.
  std::filesystem::remove(folder, error);
}
}  // namespace

TempFolder::~TempFolder() { RemoveTree(encoding::ToPath(path_)); }

std::string ReadFileBytes(const std::wstring& path) {
  std::ifstream in(encoding::ToPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + encoding::WideToUtf8(path));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(encoding::ToPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked only after writing, so a failed open and a failed write both end
  // up in this throw.
  if (!out) throw std::runtime_error("cannot write " + encoding::WideToUtf8(path));
}

bool PathExists(const std::wstring& path) {
  std::error_code ignored;
  return std::filesystem::exists(encoding::ToPath(path), ignored);
}

// The two leading bytes are the UTF-16 little-endian byte order mark, placed ahead of the
// converted text.
std::string Utf16IniBytes(const std::wstring& text) { return "\xFF\xFE" + encoding::WideToUtf16Le(text); }

// The result ends with a separator, ready for file names to be appended.
std::wstring BuildBinFolder() { return pathtext::WithTrailingSeparator(pathtext::FolderPart(GetExecutablePath())); }

}  // namespace testsupport
