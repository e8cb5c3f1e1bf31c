/*
 * Owns a Windows file handle opened for reading with read-only sharing, and records the open's
 * error at construction. A move leaves the source at INVALID_HANDLE_VALUE, so only one object
 * closes the handle.
 */
#include "installer/win32/HeldFile.h"

#include <utility>

HeldFile::HeldFile(std::wstring path)
    : path_(std::move(path)),
      handle_(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr)),
      error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS) {}

HeldFile::HeldFile(HeldFile&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)),
      error_(other.error_) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    // The held handle is closed first, or it would leak. The self-check keeps a move onto itself
    // from closing its own file.
    Release();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    error_ = other.error_;
  }
  return *this;
}

void HeldFile::Release() {
  // The handle is swapped out before closing, so a second Release does nothing.
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
}
