#pragma once
// A file open for reading and shared for reading only. While it is held the system refuses every
// other open that would write, rename or delete it (a sharing violation), so the bytes a check
// read through it are the bytes a later reader, the system's loader among them, gets.

#include <windows.h>

#include <string>

class HeldFile {
 public:
  // Not held: the installer's place when nothing was checked.
  HeldFile() = default;
  // Opens `path`; held() tells whether it could, error() why not.
  explicit HeldFile(std::wstring path);
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() { Release(); }

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  const std::wstring& path() const { return path_; }
  // The system's error of the open; ERROR_FILE_NOT_FOUND for a file never opened.
  DWORD error() const { return error_; }
  // Closes the file: from here on others may change it.
  void Release();

 private:
  std::wstring path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD error_ = ERROR_FILE_NOT_FOUND;
};
