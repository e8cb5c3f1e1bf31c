#pragma once
// The download address rule belongs to the download side (download/InstallerSource.h); this
// header stays for the size report's full link (cmake/size_probe), which includes it by this name.

#include "download/InstallerSource.h"
