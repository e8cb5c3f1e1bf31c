#include "base/Encoding.h"
#include "download/fetch/FetchCommand.h"

// Passes the arguments after the program name, decoded from UTF-8, to the fetch command.
int main(int argc, char** argv) {
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(encoding::Utf8ToWide(argv[i]));
  return RunFetchCommand(arguments);
}
