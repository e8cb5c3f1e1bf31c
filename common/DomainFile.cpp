/*
 * Writes the domain code, in the ANSI code page, to the domain file in the product folder. An
 * empty code writes nothing and counts as success, and a write failure is logged and returns
 * false.
 */
#include "common/DomainFile.h"

#include "base/Encoding.h"
#include "base/FileOps.h"
#include "log/Logger.h"

bool WriteDomainFile(const std::wstring& productFolder, const std::wstring& domainCode) {
  if (domainCode.empty()) return true;
  const std::wstring path = productFolder + kDomainFileName;
  const std::string bytes = encoding::WideToAnsi(domainCode);
  if (const fileops::Failure failure = fileops::WriteWholeFile(path, bytes)) {
    LOG_INFOW(L"domain file %s could not be written: %S", path.c_str(), failure.text.c_str());
    return false;
  }
  return true;
}
