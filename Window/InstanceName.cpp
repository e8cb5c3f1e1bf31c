/*
 * Names an instance by the FileDescription string in the executable's 040904b0 version block,
 * falling back to the file name without its last extension when that string is empty or
 * unreadable.
 */
#include "Window/InstanceName.h"

#include "base/PathText.h"
#include "installer/win32/VersionResource.h"

std::wstring GetInstanceName(const std::wstring& executablePath) {
  if (const auto resource = VersionResource::Read(executablePath)) {
    std::wstring description = resource->String(L"040904b0", L"FileDescription");
    if (!description.empty()) return description;
  }
  return pathtext::StemBeforeLastDot(pathtext::FileNamePart(executablePath));
}
