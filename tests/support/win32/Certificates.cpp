/*
 * Converts PEM text to DER with the Windows crypt API, and empties the user's cached revocation
 * answers. The cache is cleared by deleting every file in the Content and MetaData folders under
 * the LocalLow CryptnetUrlCache.
 */
#include "tests/support/win32/Certificates.h"

#include <windows.h>
#include <wincrypt.h>
#include <shlobj.h>

namespace testsupport {

std::vector<unsigned char> DerFromPem(const std::string& pem) {
  DWORD size = 0;
  // The first call, with a null buffer, only asks for the needed size. The second decodes into the
  // buffer. A failure of either call gives an empty result.
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                            nullptr, nullptr)) {
    return {};
  }
  std::vector<unsigned char> der(size);
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                            nullptr, nullptr)) {
    return {};
  }
  // The vector is trimmed to the byte count the second call actually wrote.
  der.resize(size);
  return der;
}

bool ForgetCachedRevocationAnswers() {
  PWSTR lowFolder = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppDataLow, 0, nullptr, &lowFolder))) return false;
  const std::wstring cache = std::wstring(lowFolder) + L"\\Microsoft\\CryptnetUrlCache\\";
  // CoTaskMemFree releases the string that SHGetKnownFolderPath allocated.
  CoTaskMemFree(lowFolder);
  bool forgotten = true;
  for (const wchar_t* part : {L"Content\\", L"MetaData\\"}) {
    const std::wstring folder = cache + part;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;  // nothing kept there
    do {
      // Directory entries, including "." and "..", are skipped.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW comes first in the expression, so it runs for every file even after an
        // earlier failure.
        forgotten = DeleteFileW((folder + found.cFileName).c_str()) && forgotten;
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return forgotten;
}

}  // namespace testsupport
