/*
 * Reads a file's whole version-information block into a byte buffer that the object owns, then
 * answers each query against that buffer with VerQueryValueW. A caller gets an object only through
 * Read, so every query runs on a block that loaded. The caller can then ask for the translation
 * table, the string-block names built from it, the fixed file info, or one string of a block. A
 * query that fails gives an empty result or no value rather than an error.
 */
#include "installer/win32/VersionResource.h"
#include "system/win32/VersionFunctions.h"

#include <cwchar>

std::optional<VersionResource> VersionResource::Read(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = system32::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  // A size of zero covers both a file without a version resource and a file that could not be
  // read, and both give no value.
  if (size == 0) return std::nullopt;
  std::vector<BYTE> data(size);
  if (!system32::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
  return VersionResource(std::move(data));
}

bool VersionResource::HasTranslationTable() const {
  void* value = nullptr;
  UINT length = 0;
  return system32::VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &length) && value && length > 0;
}

std::vector<std::wstring> VersionResource::StringBlocks() const {
  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* value = nullptr;
  UINT length = 0;
  std::vector<std::wstring> blocks;
  if (!system32::VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &length) || !value) return blocks;
  const auto* translations = static_cast<const Translation*>(value);
  // The length counts bytes, and each entry holds two WORDs, which is four bytes. A 4-byte table
  // therefore gives one block and an 8-byte table gives two.
  for (UINT i = 0; i < length / sizeof(Translation); ++i) {
    // The buffer holds eight hex digits and a terminator. For example, language 0x0409 and code
    // page 0x04b0 give "040904b0".
    wchar_t name[9] = L"";
    swprintf(name, ARRAYSIZE(name), L"%04x%04x", translations[i].language, translations[i].codePage);
    blocks.emplace_back(name);
  }
  return blocks;
}

std::optional<VS_FIXEDFILEINFO> VersionResource::FixedInfo() const {
  void* value = nullptr;
  UINT length = 0;
  // The returned block must be at least one whole struct long before it is copied out.
  if (!system32::VerQueryValueW(data_.data(), L"\\", &value, &length) || !value || length < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  // The struct is returned by value, so the caller holds no pointer into data_.
  return *static_cast<const VS_FIXEDFILEINFO*>(value);
}

std::wstring VersionResource::String(const wchar_t* block, const wchar_t* name) const {
  // For example, block "040904b0" and name "FileDescription" give the path
  // \StringFileInfo\040904b0\FileDescription.
  const std::wstring query = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!system32::VerQueryValueW(data_.data(), query.c_str(), &value, &length) || !value || length == 0)
    return std::wstring();
  // The length counts characters and may include the terminator.
  std::wstring text(static_cast<const wchar_t*>(value), length);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}
