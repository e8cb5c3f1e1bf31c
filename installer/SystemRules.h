#pragma once
// The arithmetic and text rules behind the system services, free of system calls.

#include <cstdint>
#include <string>
#include <string_view>

// The work folder: the Program Files folder + "nexvale_down" + the executable's name up to its
// last dot, each followed by the separator. When the shell named no Program Files folder, the
// user's own temporary folder takes its place (never the root of a drive, where any user can
// make folders); empty when neither is known.
std::wstring ComposeWorkFolder(std::wstring_view programFilesFolder, std::wstring_view temporaryFolder,
                               std::wstring_view executablePath);

// Free bytes to whole megabytes (shifted right by 20 bits), kept as a signed 32-bit value
// that saturates instead of wrapping.
int32_t WholeMegabytes(uint64_t bytes);

// Sixteen digest bytes as 32 lower-case hexadecimal digits.
std::string HexDigest(const unsigned char* bytes, size_t count);
