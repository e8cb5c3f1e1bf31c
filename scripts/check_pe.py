#!/usr/bin/env python3
"""Checks the Windows programs of a build from their PE files, without running them.

    check_pe.py [--shipped NAME ...] FILE.exe|FOLDER ...

A folder stands for every .exe and .dll in it.

Prints one row per file: the DLLs it imports (statically and delay-loaded), whether the
loader randomises its address (ASLR) and keeps its data from running (DEP), and whether it
carries a manifest. Fails, naming the file and the DLL, when
- any file imports a DLL that is not Windows' own (a DLL beside the program, such as zlib1.dll,
  is missing on a clean Windows and can be planted);
- a shipped program (--shipped, by file name) imports a DLL that is not a KnownDLL of
  Windows 10 and 11 (or comctl32, which its manifest redirects to the side-by-side store): the
  loader looks for every other DLL in the program's own folder first, and the setup runs
  elevated from a Downloads folder;
- a shipped program lacks ASLR, DEP or its manifest, or its manifest does not declare that it
  draws at each monitor's scale (per-monitor v2): Windows would stretch its bitmap, blurred.
"""
import os
import struct
import sys

# HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs of Windows 10 and 11.
KNOWN_DLLS = {
    "advapi32", "clbcatq", "combase", "comdlg32", "coml2", "difxapi", "gdi32", "gdiplus", "imagehlp",
    "imm32", "kernel32", "msctf", "msvcrt", "normaliz", "nsi", "ole32", "oleaut32", "psapi", "rpcrt4",
    "sechost", "setupapi", "shcore", "shell32", "shlwapi", "user32", "wldap32", "ws2_32",
}
# Redirected by the program's manifest to the side-by-side store.
MANIFEST_REDIRECTED = {"comctl32"}
# Windows' own DLLs that test programs may import as well (never shipped beside a program).
SYSTEM_DLLS = KNOWN_DLLS | MANIFEST_REDIRECTED | {
    "bcrypt", "crypt32", "cryptnet", "dbghelp", "iphlpapi", "msimg32", "mswsock", "ntdll", "oleacc", "secur32",
    "userenv",
    "uxtheme", "version", "winhttp", "wininet", "winmm", "wintrust", "ws2help",
    "api-ms-win-crt-runtime-l1-1-0",
}

IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
RT_MANIFEST = 24


class PeError(Exception):
    pass


class PeFile:
    """The parts of a PE image this check reads: imports, DLL characteristics, resource types."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = self.u16(optional)
        if magic not in (0x10B, 0x20B):
            raise PeError("unknown optional header 0x%x" % magic)
        self.wide = magic == 0x20B
        self.dll_characteristics = self.u16(optional + 70)
        directories = optional + (112 if self.wide else 96)
        count = self.u32(directories - 4)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(min(count, 16))]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise PeError("address 0x%x lies in no section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        end = self.data.index(b"\0", start)
        return self.data[start:end].decode("ascii")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imports(self):
        """DLL names of the import table (index 1) and of the delay-load table (index 13)."""
        names = []
        for index, size, name_field in ((1, 20, 12), (13, 32, 4)):
            rva, _ = self.directory(index)
            if not rva:
                continue
            entry = self.offset(rva)
            while True:
                fields = self.data[entry:entry + size]
                if len(fields) < size or not any(fields):
                    break
                names.append(self.text(struct.unpack_from("<I", fields, name_field)[0]))
                entry += size
        return names

    def resource_types(self):
        rva, _ = self.directory(2)
        if not rva:
            return set()
        root = self.offset(rva)
        named, numbered = struct.unpack_from("<HH", self.data, root + 12)
        types = set()
        for i in range(named + numbered):
            ident, _ = struct.unpack_from("<II", self.data, root + 16 + 8 * i)
            if not ident & 0x80000000:
                types.add(ident)
        return types


    def resource_data(self, wanted):
        """The bytes of the first resource of type `wanted` (first name, first language)."""
        rva, _ = self.directory(2)
        if not rva:
            return None
        root = self.offset(rva)
        entry = None
        named, numbered = struct.unpack_from("<HH", self.data, root + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", self.data, root + 16 + 8 * i)
            if ident == wanted and target & 0x80000000:
                entry = target
        # Type, then name, then language: each level's first entry, down to the data entry.
        for _ in range(2):
            if entry is None or not entry & 0x80000000:
                return None
            level = root + (entry & 0x7FFFFFFF)
            named, numbered = struct.unpack_from("<HH", self.data, level + 12)
            if named + numbered == 0:
                return None
            entry = struct.unpack_from("<I", self.data, level + 16 + 4)[0]
        if entry & 0x80000000:
            return None
        data_rva, size = struct.unpack_from("<II", self.data, root + entry)
        start = self.offset(data_rva)
        return self.data[start:start + size]


def base_name(dll):
    name = dll.lower()
    return name[:-4] if name.endswith(".dll") else name


def check(path, shipped):
    with open(path, "rb") as f:
        pe = PeFile(f.read())
    dlls = pe.imports()
    aslr = bool(pe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE)
    dep = bool(pe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT)
    manifest = RT_MANIFEST in pe.resource_types()
    faults = []
    for dll in dlls:
        name = base_name(dll)
        if name not in SYSTEM_DLLS:
            faults.append("imports %s, which is not Windows' own" % dll)
        elif shipped and name not in KNOWN_DLLS | MANIFEST_REDIRECTED:
            faults.append("imports %s, which is not a KnownDLL: load it from the system folder at run time" % dll)
    if shipped:
        faults += [what for what, present in (("has no ASLR", aslr), ("has no DEP", dep), ("has no manifest", manifest))
                   if not present]
        text = pe.resource_data(RT_MANIFEST) or b""
        if manifest and b"PerMonitorV2" not in text:
            faults.append("has a manifest that does not declare per-monitor (v2) awareness of the display scale")
    row = "%-34s %-7s %-4s %-4s %-8s %s" % (os.path.basename(path), "shipped" if shipped else "",
                                            "yes" if aslr else "NO", "yes" if dep else "NO",
                                            "yes" if manifest else "no", " ".join(dlls))
    return row, faults


def main(arguments):
    shipped = set()
    files = []
    while arguments:
        argument = arguments.pop(0)
        if argument == "--shipped" and arguments:
            shipped.add(arguments.pop(0))
        elif os.path.isdir(argument):
            files += sorted(os.path.join(argument, name) for name in os.listdir(argument)
                            if name.lower().endswith((".exe", ".dll")))
        else:
            files.append(argument)
    if not files:
        sys.exit(__doc__)
    missing = shipped - {os.path.basename(path) for path in files}
    if missing:
        sys.exit("check_pe: the shipped program %s is not among the files" % ", ".join(sorted(missing)))
    print("%-34s %-7s %-4s %-4s %-8s %s" % ("program", "", "ASLR", "DEP", "manifest", "imports"))
    failed = False
    for path in files:
        try:
            row, faults = check(path, os.path.basename(path) in shipped)
        except (OSError, PeError, struct.error, ValueError) as error:
            row, faults = os.path.basename(path), ["cannot be read as a PE file: %s" % error]
        print(row)
        for fault in faults:
            print("check_pe: FAULT: %s %s" % (os.path.basename(path), fault))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
