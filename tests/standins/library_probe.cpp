// library_probe NAME: loads NAME with a plain LoadLibraryW and exits with 0 when it was loaded.
#include <windows.h>

int wmain(int argc, wchar_t** argv) { return argc == 2 && LoadLibraryW(argv[1]) ? 0 : 1; }
