/*
 * Windows side of file_storage: a file opened for reading and writing, with reads and writes at
 * explicit offsets, truncation and a size query. The handle is kept as an integer in handle_ and
 * is open while it differs from kInvalidHandle. Write failures are kept in write_error_, while
 * reads report only how many bytes came. Reads and writes pass their offsets through OVERLAPPED,
 * so only truncate moves the file pointer.
 */
#include <windows.h>

#include "download/http/storage.h"

namespace httpdl {

namespace {

boost::system::error_code system_error_now() {
  // Must be called right after the failing call, before anything else can change the thread's last
  // error.
  return {static_cast<int>(::GetLastError()), boost::system::system_category()};
}

HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Reads and writes go through OVERLAPPED offsets on a synchronous handle: no shared file
// pointer, so the position-based calls of this class stay independent of them.
OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED place{};
  // Example: offset 0x100000010 gives OffsetHigh 1 and Offset 0x10.
  place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return place;
}

// One ReadFile or WriteFile moves at most this much, whatever size_t allows.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

void file_storage::open(const std::wstring& path, boost::system::error_code& ec) {
  // Any earlier handle is closed first, so the object holds at most one.
  close();
  ec.clear();
  // OPEN_ALWAYS creates a missing file and keeps the bytes of an existing one; while it is open,
  // other handles may only read it.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ec = system_error_now();
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  position_ = 0;
}

void file_storage::close() {
  if (!is_open()) return;
  ::CloseHandle(as_handle(handle_));
  handle_ = kInvalidHandle;
}

std::size_t file_storage::write(const char* buffer, std::int64_t offset, std::size_t size) {
  if (!is_open() || offset < 0) {
    // A closed handle is reported before a negative offset.
    write_error_ = {is_open() ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_HANDLE, boost::system::system_category()};
    return 0;
  }
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED place = at(offset + static_cast<std::int64_t>(done));
    // Each chunk fits a DWORD; on a 64-bit build, 3 GiB is written as three chunks of 1 GiB.
    const DWORD chunk = static_cast<DWORD>(size - done < kMaxChunk ? size - done : kMaxChunk);
    DWORD written = 0;
    if (!::WriteFile(as_handle(handle_), buffer + done, chunk, &written, &place)) {
      write_error_ = system_error_now();
      break;
    }
    // A success that writes nothing would loop forever, so it ends the write as ERROR_WRITE_FAULT.
    if (written == 0) {
      write_error_ = {ERROR_WRITE_FAULT, boost::system::system_category()};
      break;
    }
    done += written;
  }
  // The count of bytes written before any failure; a short count tells the caller how far the
  // write got.
  return done;
}

std::size_t file_storage::read(char* buffer, std::int64_t offset, std::size_t size) {
  // A closed handle or negative offset reads nothing and records no error.
  if (!is_open() || offset < 0) return 0;
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED place = at(offset + static_cast<std::int64_t>(done));
    const DWORD chunk = static_cast<DWORD>(size - done < kMaxChunk ? size - done : kMaxChunk);
    DWORD got = 0;
    // Reading at or past the end fails with ERROR_HANDLE_EOF; either way nothing more comes.
    if (!::ReadFile(as_handle(handle_), buffer + done, chunk, &got, &place) || got == 0) break;
    done += got;
  }
  return done;
}

boost::system::error_code file_storage::truncate(std::int64_t size) {
  if (!is_open()) return {ERROR_INVALID_HANDLE, boost::system::system_category()};
  LARGE_INTEGER end{};
  end.QuadPart = size;
  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer is moved to `size`
  // first.
  if (!::SetFilePointerEx(as_handle(handle_), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(as_handle(handle_))) {
    return system_error_now();
  }
  return {};
}

std::int64_t file_storage::size() {
  LARGE_INTEGER length{};
  // -1 stands for a closed file or a failed size query.
  if (!is_open() || !::GetFileSizeEx(as_handle(handle_), &length)) return -1;
  return length.QuadPart;
}

}  // namespace httpdl
