#pragma once
// What the browser stand-in was asked to open while this object lives: a record file of its own
// whose path the stand-in finds in the registry.

#include <memory>
#include <string>

#include "tests/support/TestFiles.h"

namespace testsupport {

class BrowserRecord {
 public:
  BrowserRecord();
  ~BrowserRecord();
  BrowserRecord(const BrowserRecord&) = delete;
  BrowserRecord& operator=(const BrowserRecord&) = delete;

  // The last address the browser was given (UTF-8), empty before any.
  std::string Opened() const;
  // The file name of the program that started the browser for it, e.g. "explorer.exe".
  std::string Starter() const;
  // Forgets what was opened so far.
  void Clear() const;

 private:
  std::wstring Path() const { return folder_.path() + L"opened.txt"; }

  TempFolder folder_{L"browser"};
};

}  // namespace testsupport
