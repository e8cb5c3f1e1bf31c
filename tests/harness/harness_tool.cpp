// Windows-side helper of the test harness and the demo:
//   harness_tool import-root-cert FILE.pem   trust a root as Windows does (machine "ROOT" store)
//   harness_tool wait-window TITLE SECONDS   exit 0 once a top-level window has that title
//   harness_tool close-window TITLE          ask that window to close
//   harness_tool close-class CLASS           ask the first window of that class to close
//   harness_tool window-title CLASS SECONDS  wait for a top-level window of that class and print
//                                            its title as UTF-8
//   harness_tool message-box CAPTION SECONDS wait for a message box ("#32770") with that caption
//                                            and print, as UTF-8, "text: ..." and one line
//                                            "button ID LEFT TOP RIGHT BOTTOM" (screen) per button
//   harness_tool choose-folder PATH SECONDS  wait for the system's folder chooser ("#32770"
//                                            with a tree view), select PATH in it and press OK;
//                                            the path "-" presses Cancel instead; fails (and
//                                            presses Cancel) when the tree does not select PATH
//   harness_tool map-drive LETTER UNIXPATH   map a drive letter to a Unix folder as the prefix's
//                                            configuration does (through the mount manager, so
//                                            every program sees the drive); "-" unmaps it
//   harness_tool hold-desktop                keep the prefix's desktop open until ended
//   harness_tool window-dpi                  open a window and end with its scale (dots per inch)
//                                            as exit status
//   harness_tool accessible-tree TITLE SECONDS
//                                            wait for a top-level window with that title and print,
//                                            as UTF-8, what a screen reader reads of its client
//                                            area (AccessibleObjectFromWindow, from this process):
//                                            a line "window NAME ROLE STATE VALUE" and one per object
//                                            "object ID ROLE NAME VALUE STATE LEFT TOP RIGHT
//                                            BOTTOM ACTION", tab-separated, screen coordinates
//   harness_tool accessible-do TITLE NAME    perform the default action of the object of that name
//                                            in that window's client area, as a reader does
//   harness_tool accessible-tree-class CLASS SECONDS
//   harness_tool accessible-do-class CLASS NAME
//                                            the same for the first visible top-level window of
//                                            that class (the setup's dialogs have no title)
//   harness_tool accessible-focus TITLE SECONDS
//                                            follow focus moves in the process of the window with
//                                            that title as a reader does (out-of-context event
//                                            hook): print "ready", then for SECONDS the name of
//                                            each object that gets the focus, one a line, UTF-8
#include <windows.h>
#include <oleacc.h>
#include <commctrl.h>
#include <shlobj.h>
#include <wincrypt.h>
#include <winioctl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "tests/support/win32/Certificates.h"

namespace {

int ImportRootCertificate(const wchar_t* pemPath) {
  std::ifstream in(pemPath, std::ios::binary);
  const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (pem.empty()) {
    std::fwprintf(stderr, L"cannot read %ls\n", pemPath);
    return 1;
  }
  const std::vector<unsigned char> der = testsupport::DerFromPem(pem);
  if (der.empty()) {
    std::fwprintf(stderr, L"%ls holds no PEM certificate\n", pemPath);
    return 1;
  }
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
  if (!store) {
    std::fwprintf(stderr, L"cannot open the ROOT store (%lu)\n", GetLastError());
    return 1;
  }
  const BOOL added = CertAddEncodedCertificateToStore(
      store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  const DWORD error = GetLastError();
  CertCloseStore(store, 0);
  if (!added) {
    std::fwprintf(stderr, L"cannot add the certificate (%lu)\n", error);
    return 1;
  }
  return 0;
}

// The client area's accessible object of the window titled `title`, waiting up to `seconds`.
// Its interface id is written out: the import library's symbol is the address of an import
// thunk, not the id.
constexpr GUID kIidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// A top-level window by its title, or with `byClass` by its class (then only once it shows: a
// dialog is found while it is still being made), waiting up to `seconds`.
HWND FindTopLevel(const wchar_t* titleOrClass, bool byClass, int seconds) {
  HWND window = nullptr;
  for (int i = 0; i < seconds * 10 && !window; ++i) {
    window = byClass ? FindWindowW(titleOrClass, nullptr) : FindWindowW(nullptr, titleOrClass);
    if (window && byClass && !IsWindowVisible(window)) window = nullptr;
    if (!window) Sleep(100);
  }
  if (!window) std::fwprintf(stderr, L"no window \"%ls\"\n", titleOrClass);
  return window;
}

IAccessible* ClientObject(const wchar_t* title, int seconds, bool byClass = false) {
  // The object comes from the window's process through COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND window = FindTopLevel(title, byClass, seconds);
  if (!window) return nullptr;
  IAccessible* object = nullptr;
  const HRESULT result = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                                    reinterpret_cast<void**>(&object));
  if (FAILED(result) || !object) {
    std::fwprintf(stderr, L"the window gives no accessible object (0x%08lx)\n", static_cast<unsigned long>(result));
    return nullptr;
  }
  return object;
}

// An object of a window's client object, by its child id (CHILDID_SELF for the client itself).
VARIANT ChildId(long child) {
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  return id;
}

std::string AskText(IAccessible* object, long child, HRESULT (STDMETHODCALLTYPE IAccessible::*ask)(VARIANT, BSTR*)) {
  VARIANT id = ChildId(child);
  BSTR text = nullptr;
  std::string out;
  if ((object->*ask)(id, &text) == S_OK && text) out = encoding::WideToUtf8(text);
  SysFreeString(text);
  return out;
}

std::string RoleText(IAccessible* object, long child) {
  VARIANT id = ChildId(child);
  VARIANT role;
  VariantInit(&role);
  if (object->get_accRole(id, &role) != S_OK || role.vt != VT_I4) return "?";
  wchar_t text[128] = {};
  GetRoleTextW(static_cast<DWORD>(role.lVal), text, 128);
  return encoding::WideToUtf8(text);
}

long State(IAccessible* object, long child) {
  VARIANT id = ChildId(child);
  VARIANT state;
  VariantInit(&state);
  return object->get_accState(id, &state) == S_OK && state.vt == VT_I4 ? state.lVal : -1;
}

int PrintAccessibleTree(const wchar_t* title, int seconds, bool byClass = false) {
  IAccessible* object = ClientObject(title, seconds, byClass);
  if (!object) return 1;
  std::string out = "window\t" + AskText(object, CHILDID_SELF, &IAccessible::get_accName) + "\t" +
                    RoleText(object, CHILDID_SELF) + "\t" + std::to_string(State(object, CHILDID_SELF)) + "\t" +
                    AskText(object, CHILDID_SELF, &IAccessible::get_accValue) + "\n";
  long count = 0;
  object->get_accChildCount(&count);
  for (long child = 1; child <= count; ++child) {
    VARIANT id = ChildId(child);
    long left = 0, top = 0, width = 0, height = 0;
    object->accLocation(&left, &top, &width, &height, id);
    out += "object\t" + std::to_string(child) + "\t" + RoleText(object, child) + "\t" +
           AskText(object, child, &IAccessible::get_accName) + "\t" +
           AskText(object, child, &IAccessible::get_accValue) + "\t" + std::to_string(State(object, child)) + "\t" +
           std::to_string(left) + "\t" + std::to_string(top) + "\t" + std::to_string(left + width) + "\t" +
           std::to_string(top + height) + "\t" + AskText(object, child, &IAccessible::get_accDefaultAction) + "\n";
  }
  object->Release();
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int DoAccessibleAction(const wchar_t* title, const wchar_t* name, bool byClass = false) {
  IAccessible* object = ClientObject(title, 10, byClass);
  if (!object) return 1;
  long count = 0;
  object->get_accChildCount(&count);
  const std::string wanted = encoding::WideToUtf8(name);
  for (long child = 1; child <= count; ++child) {
    if (AskText(object, child, &IAccessible::get_accName) != wanted) continue;
    VARIANT id = ChildId(child);
    const HRESULT result = object->accDoDefaultAction(id);
    object->Release();
    if (FAILED(result))
      std::fwprintf(stderr, L"the default action failed (0x%08lx)\n", static_cast<unsigned long>(result));
    return SUCCEEDED(result) ? 0 : 1;
  }
  object->Release();
  std::fwprintf(stderr, L"no object named \"%ls\"\n", name);
  return 1;
}

// The focus events of the watched process arrive here, on the thread that pumps messages.
void CALLBACK FocusMoved(HWINEVENTHOOK, DWORD, HWND window, LONG objectId, LONG childId, DWORD, DWORD) {
  IAccessible* object = nullptr;
  VARIANT child;
  VariantInit(&child);
  std::string name;
  if (AccessibleObjectFromEvent(window, static_cast<DWORD>(objectId), static_cast<DWORD>(childId), &object, &child) ==
          S_OK &&
      object) {
    BSTR text = nullptr;
    if (object->get_accName(child, &text) == S_OK && text) name = encoding::WideToUtf8(text);
    SysFreeString(text);
    object->Release();
  } else {
    name = "? (no object for window " + std::to_string(reinterpret_cast<uintptr_t>(window)) + " object " +
           std::to_string(objectId) + " child " + std::to_string(childId) + ")";
  }
  VariantClear(&child);
  name += "\n";
  std::fwrite(name.data(), 1, name.size(), stdout);
  std::fflush(stdout);
}

int FollowFocus(const wchar_t* title, int seconds) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND window = FindTopLevel(title, false, seconds);
  if (!window) return 1;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, FocusMoved, processId, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) {
    std::fwprintf(stderr, L"cannot follow the focus (%lu)\n", GetLastError());
    return 1;
  }
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  for (DWORD now = GetTickCount(); static_cast<LONG>(end - now) > 0; now = GetTickCount()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  UnhookWinEvent(hook);
  return 0;
}

int WaitWindow(const wchar_t* title, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (FindWindowW(nullptr, title)) return 0;
    Sleep(100);
  }
  std::fwprintf(stderr, L"no window titled \"%ls\" within %d s\n", title, seconds);
  return 1;
}

int CloseWindow(const wchar_t* windowClass, const wchar_t* title) {
  HWND window = FindWindowW(windowClass, title);
  if (!window) {
    std::fwprintf(stderr, L"no window \"%ls\"\n", windowClass ? windowClass : title);
    return 1;
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  return 0;
}

int PrintWindowTitle(const wchar_t* windowClass, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (HWND window = FindWindowW(windowClass, nullptr)) {
      wchar_t title[512] = {};
      GetWindowTextW(window, title, 512);
      const std::string text = encoding::WideToUtf8(title);
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputc('\n', stdout);
      return 0;
    }
    Sleep(100);
  }
  std::fwprintf(stderr, L"no window of class \"%ls\" within %d s\n", windowClass, seconds);
  return 1;
}

struct BoxContents {
  std::wstring text;
  std::vector<std::pair<int, RECT>> buttons;
};

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM data) {
  auto* box = reinterpret_cast<BoxContents*>(data);
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  wchar_t text[2048] = {};
  GetWindowTextW(child, text, 2048);
  if (_wcsicmp(className, L"Button") == 0) {
    RECT rect{};
    GetWindowRect(child, &rect);
    box->buttons.emplace_back(GetDlgCtrlID(child), rect);
  } else if (_wcsicmp(className, L"Static") == 0 && text[0]) {
    box->text = text;
  }
  return TRUE;
}

int PrintMessageBox(const wchar_t* caption, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    HWND box = FindWindowW(L"#32770", caption);
    if (box && IsWindowVisible(box)) {
      Sleep(300);  // shown: let it settle where it will stay
      BoxContents contents;
      EnumChildWindows(box, ReadBoxChild, reinterpret_cast<LPARAM>(&contents));
      std::string out = "text: " + encoding::WideToUtf8(contents.text.c_str()) + "\n";
      for (const auto& [id, r] : contents.buttons)
        out += "button " + std::to_string(id) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
               std::to_string(r.right) + " " + std::to_string(r.bottom) + "\n";
      std::fwrite(out.data(), 1, out.size(), stdout);
      std::fflush(stdout);
      return 0;
    }
    Sleep(100);
  }
  std::fwprintf(stderr, L"no message box \"%ls\" within %d s\n", caption, seconds);
  return 1;
}

BOOL CALLBACK FindTreeView(HWND child, LPARAM data) {
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  if (_wcsicmp(className, WC_TREEVIEWW) != 0) return TRUE;
  *reinterpret_cast<HWND*>(data) = child;
  return FALSE;
}

struct ChooserSearch {
  HWND chooser = nullptr;
  HWND tree = nullptr;
};

BOOL CALLBACK FindChooser(HWND window, LPARAM data) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  HWND tree = nullptr;
  EnumChildWindows(window, FindTreeView, reinterpret_cast<LPARAM>(&tree));
  if (!tree) return TRUE;
  *reinterpret_cast<ChooserSearch*>(data) = {window, tree};
  return FALSE;
}

// The text of the tree's selected item, read through memory in the chooser's process; empty
// when nothing is selected or it cannot be read.
std::wstring SelectedItemText(HANDLE process, HWND tree) {
  const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!selected) return L"";
  struct ItemAndText {
    TVITEMW item;
    wchar_t text[MAX_PATH];
  };
  auto* remote = static_cast<ItemAndText*>(
      VirtualAllocEx(process, nullptr, sizeof(ItemAndText), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!remote) return L"";
  ItemAndText local{};
  local.item.mask = TVIF_TEXT;
  local.item.hItem = selected;
  local.item.pszText = remote->text;
  local.item.cchTextMax = MAX_PATH;
  std::wstring text;
  if (WriteProcessMemory(process, remote, &local, sizeof(local), nullptr) &&
      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&remote->item)) &&
      ReadProcessMemory(process, remote, &local, sizeof(local), nullptr)) {
    local.text[MAX_PATH - 1] = L'\0';
    text = local.text;
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return text;
}

// The name the chooser's tree shows for a folder: its last name, or for a root its drive ("Q:").
std::wstring ShownName(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring Lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The chooser's tree has no coordinates a test could know beforehand, so the folder is selected
// the way the chooser's own owner may select one: its BFFM_SETSELECTION message, with the path
// written into the chooser's process; then OK, once the tree shows the folder selected (the
// message answers nothing a caller can rely on). The test checks the folder the program received.
int ChooseFolder(const wchar_t* path, int seconds) {
  ChooserSearch found;
  for (int i = 0; i < seconds * 10 && !found.chooser; ++i) {
    EnumWindows(FindChooser, reinterpret_cast<LPARAM>(&found));
    if (!found.chooser) Sleep(100);
  }
  if (!found.chooser) {
    std::fwprintf(stderr, L"no folder chooser within %d s\n", seconds);
    return 1;
  }
  Sleep(300);  // shown: let it fill its tree
  if (wcscmp(path, L"-") == 0) {
    PostMessageW(found.chooser, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  DWORD processId = 0;
  GetWindowThreadProcessId(found.chooser, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, processId);
  if (!process) {
    std::fwprintf(stderr, L"cannot open the chooser's process (%lu)\n", GetLastError());
    return 1;
  }
  const SIZE_T bytes = (wcslen(path) + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  int result = 1;
  if (remote && WriteProcessMemory(process, remote, path, bytes, nullptr)) {
    std::wstring selected;
    const auto shown = [&] {
      selected = SelectedItemText(process, found.tree);
      return Lowered(selected).find(Lowered(ShownName(path))) != std::wstring::npos;
    };
    // Wine's tree now and then stays at its root for a deep folder: the selection is asked again.
    bool selectedPath = false;
    for (int attempt = 0; attempt < 3 && !selectedPath; ++attempt) {
      SendMessageW(found.chooser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote));
      selectedPath = shown();
      for (int i = 0; i < 10 && !selectedPath; ++i) {
        Sleep(100);
        selectedPath = shown();
      }
    }
    if (selectedPath) {
      PostMessageW(found.chooser, WM_COMMAND, IDOK, 0);
      result = 0;
    } else {
      std::fwprintf(stderr, L"the chooser did not select %ls: its selected item is \"%ls\"\n", path, selected.c_str());
      PostMessageW(found.chooser, WM_COMMAND, IDCANCEL, 0);
    }
  } else {
    std::fwprintf(stderr, L"cannot write the path into the chooser's process (%lu)\n", GetLastError());
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return result;
}

// Wine's mount manager request behind its drive configuration: the letter's drive type and the
// Unix folder, whose text (in the Unix character set) follows the record.
struct WineUnixDrive {
  ULONG size;
  ULONG type;
  ULONG fileSystem;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};
constexpr DWORD kDefineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

int MapDrive(const wchar_t* letter, const wchar_t* unixFolder) {
  const wchar_t drive = static_cast<wchar_t>(towlower(letter[0]));
  if (drive < L'a' || drive > L'z' || letter[1] != L'\0') {
    std::fwprintf(stderr, L"no drive letter: %ls\n", letter);
    return 2;
  }
  const bool unmap = wcscmp(unixFolder, L"-") == 0;
  const std::string folder = unmap ? std::string() : encoding::WideToUtf8(unixFolder);
  std::vector<char> request(sizeof(WineUnixDrive) + folder.size() + 1, '\0');
  WineUnixDrive record{};
  record.size = static_cast<ULONG>(request.size());
  record.type = unmap ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
  record.letter = drive;
  record.mountPointOffset = unmap ? 0 : static_cast<USHORT>(sizeof(WineUnixDrive));
  std::memcpy(request.data(), &record, sizeof(record));
  std::memcpy(request.data() + sizeof(record), folder.c_str(), folder.size() + 1);
  HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) {
    std::fwprintf(stderr, L"cannot open the mount manager (%lu)\n", GetLastError());
    return 1;
  }
  DWORD returned = 0;
  const BOOL done = DeviceIoControl(manager, kDefineUnixDrive, request.data(), static_cast<DWORD>(request.size()),
                                    nullptr, 0, &returned, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(manager);
  if (!done) {
    std::fwprintf(stderr, L"the mount manager refused drive %lc: (%lu)\n", drive, error);
    return 1;
  }
  return 0;
}

// Opens the desktop and stays until the test world ends. The desktop's own process starts
// with the first program that opens the desktop, inherits that program's output and lingers for
// a while after the last window is gone: started by a window test, it would keep the test's
// output open, and so the test unfinished for ctest, long after the test ended.
int HoldDesktop() {
  if (!GetDesktopWindow()) {
    std::fwprintf(stderr, L"cannot open the desktop (%lu)\n", GetLastError());
    return 1;
  }
  Sleep(INFINITE);
  return 0;
}

// The scale a program started now gets, as its window reports it: the exit status carries it to
// the starter, which needs no output of this program.
int WindowDpi() {
  HWND window = CreateWindowExW(0, L"STATIC", L"harness_tool window-dpi", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    std::fwprintf(stderr, L"cannot open a window (%lu)\n", GetLastError());
    return 1;
  }
  // By name: the user32 of Windows before 10 (1607) has no such function.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = 0;
  if (getDpiForWindow) {
    dpi = getDpiForWindow(window);
  } else {
    HDC context = GetDC(window);
    dpi = static_cast<UINT>(GetDeviceCaps(context, LOGPIXELSX));
    ReleaseDC(window, context);
  }
  DestroyWindow(window);
  return static_cast<int>(dpi);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"import-root-cert" && argc == 3) return ImportRootCertificate(argv[2]);
  if (command == L"wait-window" && argc == 4) return WaitWindow(argv[2], _wtoi(argv[3]));
  if (command == L"close-window" && argc == 3) return CloseWindow(nullptr, argv[2]);
  if (command == L"close-class" && argc == 3) return CloseWindow(argv[2], nullptr);
  if (command == L"window-title" && argc == 4) return PrintWindowTitle(argv[2], _wtoi(argv[3]));
  if (command == L"message-box" && argc == 4) return PrintMessageBox(argv[2], _wtoi(argv[3]));
  if (command == L"choose-folder" && argc == 4) return ChooseFolder(argv[2], _wtoi(argv[3]));
  if (command == L"map-drive" && argc == 4) return MapDrive(argv[2], argv[3]);
  if (command == L"hold-desktop" && argc == 2) return HoldDesktop();
  if (command == L"window-dpi" && argc == 2) return WindowDpi();
  if (command == L"accessible-tree" && argc == 4) return PrintAccessibleTree(argv[2], _wtoi(argv[3]));
  if (command == L"accessible-do" && argc == 4) return DoAccessibleAction(argv[2], argv[3]);
  if (command == L"accessible-tree-class" && argc == 4) return PrintAccessibleTree(argv[2], _wtoi(argv[3]), true);
  if (command == L"accessible-do-class" && argc == 4) return DoAccessibleAction(argv[2], argv[3], true);
  if (command == L"accessible-focus" && argc == 4) return FollowFocus(argv[2], _wtoi(argv[3]));
  std::fwprintf(stderr,
                L"usage: harness_tool import-root-cert FILE | wait-window TITLE SECONDS | close-window TITLE"
                L" | close-class CLASS"
                L" | window-title CLASS SECONDS | message-box CAPTION SECONDS | choose-folder PATH SECONDS"
                L" | map-drive LETTER UNIXPATH | hold-desktop | window-dpi | accessible-tree TITLE SECONDS"
                L" | accessible-do TITLE NAME | accessible-tree-class CLASS SECONDS"
                L" | accessible-do-class CLASS NAME | accessible-focus TITLE SECONDS\n");
  return 2;
}
