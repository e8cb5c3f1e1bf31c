#include "installer/win32/DesktopShell.h"

#include <windows.h>
// windows.h first: the shell's headers rely on its types.
#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "log/Logger.h"

namespace {

// Releases a COM pointer at the end of its scope.
template <typename T>
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (pointer_) pointer_->Release();
  }
  T* operator->() const { return pointer_; }
  T** Out() { return &pointer_; }
  void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }

 private:
  T* pointer_ = nullptr;
};

class Text {
 public:
  explicit Text(const std::wstring& text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { SysFreeString(text_); }
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

// The desktop's shell dispatch object: the shell window list finds the desktop's browser, whose
// view of the desktop folder answers for the shell application. Each step is a COM call into
// the desktop's process.
HRESULT FindDesktopShell(IShellDispatch2** shell, const char** failedStep) {
  // Without a shell's desktop window nothing would answer, and asking would start the shell's
  // server and wait for it.
  *failedStep = "finding the shell's desktop window";
  if (!GetShellWindow()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  Held<IShellWindows> windows;
  HRESULT result =
      CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.OutVoid());
  *failedStep = "asking for the shell window list";
  if (FAILED(result)) return result;

  VARIANT location;
  VARIANT root;
  VariantInit(&location);
  VariantInit(&root);
  long desktopWindow = 0;
  Held<IDispatch> desktop;
  result = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, desktop.Out());
  *failedStep = "finding the desktop in the list";
  if (FAILED(result)) return result;
  // S_FALSE: no desktop window is registered (no shell runs in this session).
  if (result != S_OK || !desktop.Out()[0]) return E_FAIL;

  Held<IServiceProvider> services;
  *failedStep = "asking the desktop for its services";
  if (FAILED(result = desktop->QueryInterface(IID_IServiceProvider, services.OutVoid()))) return result;
  Held<IShellBrowser> browser;
  *failedStep = "asking for the desktop's browser";
  if (FAILED(result = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid())))
    return result;
  Held<IShellView> view;
  *failedStep = "asking for the desktop's view";
  if (FAILED(result = browser->QueryActiveShellView(view.Out()))) return result;
  Held<IDispatch> background;
  *failedStep = "asking for the view's background";
  if (FAILED(result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid()))) return result;
  Held<IShellFolderViewDual> folderView;
  *failedStep = "asking for the folder view";
  if (FAILED(result = background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid()))) return result;
  Held<IDispatch> application;
  *failedStep = "asking for the shell application";
  if (FAILED(result = folderView->get_Application(application.Out()))) return result;
  *failedStep = "asking for the shell's dispatch";
  return application->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(shell));
}

bool OpenInApartment(const std::wstring& target) {
  Held<IShellDispatch2> shell;
  const char* failedStep = "";
  HRESULT result = FindDesktopShell(shell.Out(), &failedStep);
  if (SUCCEEDED(result)) {
    failedStep = "asking the shell to open it";
    const Text file(target);
    const Text verb(L"open");
    VARIANT none;
    VariantInit(&none);
    VARIANT operation;
    VariantInit(&operation);
    operation.vt = VT_BSTR;
    operation.bstrVal = verb.get();
    VARIANT show;
    VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    result = shell->ShellExecute(file.get(), none, none, operation, show);
  }
  if (FAILED(result)) {
    LOG_INFO("the desktop shell cannot open the address (%s: 0x%08lx)", failedStep, static_cast<unsigned long>(result));
    return false;
  }
  LOG_INFOW(L"the desktop shell opens %s", target.c_str());
  return true;
}

}  // namespace

bool OpenThroughDesktopShell(const std::wstring& target) {
  // A thread already in the other apartment kind keeps it (RPC_E_CHANGED_MODE): the calls work
  // from either.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool opened = OpenInApartment(target);
  if (SUCCEEDED(apartment)) CoUninitialize();
  return opened;
}
