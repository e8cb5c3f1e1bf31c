#pragma once
// Opening a web address as the signed-in user. The setup runs elevated; a browser it started
// itself would run elevated too, with every page it shows. The desktop's shell process runs
// with the user's own rights, so the address is handed to it to open.

#include <string>

// Asks the desktop's shell process to open `target` with the verb "open". True once the shell
// took the request (it opens asynchronously); false, with the reason in the log, when the
// desktop offers no shell dispatch object or refused the request. The calling thread must be in
// a single-threaded COM apartment.
bool OpenThroughDesktopShell(const std::wstring& target);
