/*
 * Reads the /proc/self/exe link to name the running executable, and yields an empty string on any
 * failure.
 */
#include <filesystem>
#include <system_error>

#include "base/Encoding.h"
#include "base/ExecutablePath.h"

std::wstring GetExecutablePath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::wstring() : encoding::FromPath(path);
}
