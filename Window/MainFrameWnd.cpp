/*
 * Runs the setup's main window on the UI thread. Start-up prepares the work folder, log, language
 * files and skin pages. After that, user notifications, timers and worker wake-up messages are
 * turned into setupflow events by Feed. The flow returns effects that Apply carries out in order:
 * starting workers, switching pages, and asking questions whose answers go back in as Answered
 * events. The inbox, banner rotation and taskbar progress are created in OnSkinReady, once the
 * native window exists. Closing also goes through the flow, with OnClose and kCloseWindow
 * coordinating through inCloseRequest_ and closeNow_.
 */
#include "Window/MainFrameWnd.h"

#include "Window/FolderChooser.h"
#include "Window/ProxySignInPrompt.h"
#include "Window/SetupWindow.h"
#include "Window/WinMessBox.h"
#include "Window/WinStopBox.h"
#include "Window/flow/InstallPathCheck.h"
#include "Window/flow/ProgressDisplay.h"
#include "base/ExecutablePath.h"
#include "base/FileOps.h"
#include "common/ConfigExtraction.h"
#include "common/ConfigRules.h"
#include "common/DomainFile.h"
#include "common/GA.h"
#include "common/win32/EmbeddedResource.h"
#include "download/HttpDownload.h"
#include "installer/InstallerProgress.h"
#include "installer/SystemInfo.h"
#include "installer/win32/ProcessControl.h"
#include "installer/win32/ProgramLaunch.h"
#include "log/Logger.h"
#include "resources/ResourceIds.h"
#include "skin_ui/access/AccessTree.h"
#include "skin_ui/controls/EditUI.h"
#include "skin_ui/controls/OptionUI.h"
#include "skin_ui/controls/ProgressUI.h"
#include "skin_ui/window/ContainerUI.h"

using setupflow::Effect;
using setupflow::EffectKind;
using setupflow::Question;

namespace {

// Set once per process: InitEnvironment is asked for from several places.
bool g_environmentPrepared = false;

// Timers 11 and 13 belong to BannerRotation; this one polls the installer's progress file every
// readFileTimeout_ milliseconds.
constexpr UINT_PTR kTimerInstallProgress = 12;
constexpr UINT kBannerWaitMs = 1000;
// Client height the customise panel adds while it is open.
constexpr int kCustomisePanelHeight = 75;

// Rounds an icon size up to a multiple of 16: 20 becomes 32, 32 stays 32 and 0 stays 0.
int RoundUpTo16(int size) { return (size + 15) / 16 * 16; }

const wchar_t* StateName(int state) {
  switch (state) {
    case setupflow::kWindow_Init:
      return L"kWindow_Init";
    case setupflow::kWindow_Downloading:
      return L"kWindow_Downloading";
    case setupflow::kWindow_Installing:
      return L"kWindow_Installing";
    case setupflow::kWindow_Finish:
      return L"kWindow_Finish";
    default:
      // Any value outside the four states, kWindow_None included, is logged as kWindow_None.
      return L"kWindow_None";
  }
}

template <typename T>
T* Find(SkinUI::CWindowManagerUI& manager, const wchar_t* name, const wchar_t* kind) {
  SkinUI::CControlUI* control = manager.FindControl(name);
  // Null when the control is missing or does not answer to the interface name; the cast relies on
  // GetInterface returning the object for that kind.
  return control ? static_cast<T*>(control->GetInterface(kind)) : nullptr;
}

}  // namespace

UI_BEGIN_MESSAGE_MAP(CMainFrameWnd, SkinUI::WindowImplBase)
UI_ON_NOTIFY(SkinUI::kNotifyClick, L"", &CMainFrameWnd::OnClick)
UI_ON_NOTIFY(SkinUI::kNotifySelectChanged, L"", &CMainFrameWnd::OnSelectChanged)
UI_ON_NOTIFY(SkinUI::kNotifyTextChanged, L"", &CMainFrameWnd::OnTextChanged)
UI_END_MESSAGE_MAP()

CMainFrameWnd::CMainFrameWnd() = default;
CMainFrameWnd::~CMainFrameWnd() = default;

// ---------------------------------------------------------------------------------------------
// Start-up

void CMainFrameWnd::InitEnvironment() {
  // Later calls return at once, so the work folder and language manager are set up only by the
  // first caller, whether that is GetSkinFileName or InitData.
  if (g_environmentPrepared) return;
  g_environmentPrepared = true;

  workFolder_ = GetWorkFolder();
  const std::wstring logFolder = workFolder_ + L"Log";
  // With no work folder the logger gets a null folder rather than a relative "Log".
  InitLogger(L"nexvale_down.log", workFolder_.empty() ? nullptr : logFolder.c_str());
  // This is only logged here; the refusal itself happens in the preparation worker, which posts
  // PreparationFailed.
  if (GetProgramFilesFolder().empty())
    LOG_INFOW(L"the Program Files folder cannot be determined: the work folder is %s and installing is refused",
              workFolder_.empty() ? L"(none)" : workFolder_.c_str());
  LoadResZipFile();
  languageManager_.Init(workFolder_ + L"language\\", GetUILanguageText());
}

void CMainFrameWnd::LoadResZipFile() {
  LOG_INFO("LoadResZipFile");
  const auto archive = FindEmbeddedResource(IDR_CONFIG_ARCHIVE, RT_RCDATA);
  if (!archive) {
    LOG_INFO("LoadResZipFile: no configuration archive in the executable");
    return;
  }
  // Extracts into the language folder that languageManager_.Init reads right after, so
  // LoadResZipFile must run before Init.
  ExtractArchive(archive->data(), static_cast<uint32_t>(archive->size()), workFolder_ + L"language\\");
}

void CMainFrameWnd::LoadDomainFile() {
  LOG_INFO("LoadDomainFile");
  const auto resource = FindEmbeddedResource(IDR_DOMAIN_CODE, RT_RCDATA);
  // A missing resource parses as empty input; a resource longer than kDomainResourceCapacity is
  // cut and flagged as truncated.
  const DomainResource domain = ParseDomainResource(resource ? *resource : std::string_view());
  if (domain.truncated) {
    LOG_INFO("LoadDomainFile: the domain resource holds %u bytes; only the first %u are used",
             static_cast<unsigned>(resource->size()), static_cast<unsigned>(kDomainResourceCapacity));
  }
  languageManager_.SetDomainCode(domain.code);
  LOG_INFO("Domain:%s", domain.asRead.c_str());
}

std::wstring CMainFrameWnd::GetWindowTitle() const { return languageManager_.GetLangText(L"STR_MESSAGEBOX_TITLE"); }

const wchar_t* CMainFrameWnd::GetSkinFileName() const {
  // The toolkit asks before the window exists; the preparation has run by then, and running it
  // here is what makes the language known when it has not.
  const_cast<CMainFrameWnd*>(this)->InitEnvironment();
  return languageManager_.IsRightToLeft() ? L"main_rtl.xml" : L"main.xml";
}

uint32_t CMainFrameWnd::GetSkinResourceId() const { return IDR_SKIN_ARCHIVE; }

void CMainFrameWnd::OnSkinReady() {
  // The inbox and banner rotation post messages and set timers on the native window, so they are
  // made here, once its handle exists.
  inbox_ = std::make_shared<FlowInbox>(static_cast<HWND>(GetNativeWindow()));
  banners_ = std::make_unique<BannerRotation>(manager_, static_cast<HWND>(GetNativeWindow()));
  SetWindowIcons();
  InitData();
  // The taskbar object is kept across skin loads; only the bind to the window is redone.
  if (!taskbar_) taskbar_ = std::make_unique<TaskbarProgress>();
  taskbar_->Bind(static_cast<HWND>(GetNativeWindow()));
  taskbar_->SetState(TaskbarProgress::kNormal);
  InitAnalytics();
}

void CMainFrameWnd::InitAnalytics() {
  CGA::GetInstance().InitReportTarget(analyticsEndpoint_, languageManager_.GetAnalyticsTitle());
}

void CMainFrameWnd::SetWindowIcons() {
  const HINSTANCE module = GetModuleHandleW(nullptr);
  const HWND window = static_cast<HWND>(GetNativeWindow());
  auto load = [module](int size) {
    return static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(IDI_SETUP_MAIN), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  };
  // A failed load leaves that icon unchanged; a 24-pixel system size asks for a 32-pixel image.
  if (HICON large = load(RoundUpTo16(GetSystemMetrics(SM_CXICON))))
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  if (HICON small = load(RoundUpTo16(GetSystemMetrics(SM_CXSMICON))))
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void CMainFrameWnd::InitData() {
  // Control pointers are cleared first, so a control missing from this skin stays null.
  pathField_ = nullptr;
  errorLine_ = nullptr;
  customiseBox_ = nullptr;
  percentLabel_ = nullptr;
  statusLabel_ = nullptr;
  progressBar_ = nullptr;
  windowState_ = setupflow::kWindow_None;
  defaultInstallPath_ = GetProgramFilesFolder();
  // Runs the environment set-up if the skin lookup has not, since LoadDomainFile and SetUpPages
  // use the language manager it initialises.
  InitEnvironment();
  LoadDomainFile();
  SetUpPages();
  percentLabel_ = manager_.FindControl(L"label_progress");
  statusLabel_ = manager_.FindControl(L"label_install");
  errorLine_ = manager_.FindControl(L"label_tip");
  progressBar_ = Find<SkinUI::CProgressUI>(manager_, L"progress_download", L"Progress");
  // windowState_ was reset to kWindow_None above, so this switch is not skipped as a repeat and
  // the first page is selected.
  UpdateWindowSate(setupflow::kWindow_Init);
  LogSystemFacts();
  progressFile_ = workFolder_ + L"temp.progress";
  downloadRatio_ = languageManager_.GetDownloadRatio();
  // The configured timeout becomes the progress timer's period in milliseconds.
  readFileTimeout_ = static_cast<unsigned>(languageManager_.GetReadFileTimeout());
  LOG_INFO("DownloadRatio:%d  ==== ReadFileTimeout:%d", downloadRatio_, static_cast<int>(readFileTimeout_));
}

void CMainFrameWnd::SetUpPages() {
  SetControlTexts(manager_, languageManager_,
                  {{L"btn_install", L"STR_INSTALL"},
                   {L"btn_hide", L"STR_HIDE"},
                   {L"text_install", L"STR_INSTALLING"},
                   {L"btn_start", L"STR_START"},
                   {L"label_path", L"STR_INSTALL_PATH"}});
  if (SkinUI::CControlUI* tip = manager_.FindControl(L"control_tip")) {
    const std::wstring picture =
        languageManager_.GetBasePath() + languageManager_.GetLanguage() + L"\\install_tips.png";
    // The tip picture is per language and optional; when the file is absent, the skin's own
    // background stays.
    if (fileops::Exists(picture)) tip->SetAttribute(L"bkimage", (L"file='" + picture + L"'").c_str());
  }
  pathField_ = Find<SkinUI::CEditUI>(manager_, L"edit_path", L"Edit");
  if (pathField_) {
    pathField_->SetText(defaultInstallPath_.c_str());
    // The field is read-only: the path changes only through the folder chooser, which Notify opens
    // when the field gets focus.
    pathField_->SetReadOnly(true);
  }
  SetControlTexts(manager_, languageManager_,
                  {{L"btn_browse", L"STR_BROWSE"},
                   {L"btn_lisence", L"STR_LISENCE"},
                   {L"label_install", L"STR_INSTALLING"},
                   {L"btn_stop", L"STR_BTN_STOP_Text"}});
  if (SkinUI::CControlUI* stop = manager_.FindControl(L"btn_stop")) stop->SetEnabled(true);
  // The licence box shows no words of its own: a reader names it by the licence line beside it,
  // and the path field by its label.
  if (auto* agree = Find<SkinUI::CCheckBoxUI>(manager_, L"chk_agree", L"CheckBox")) {
    SkinUI::SetAccessName(*agree, languageManager_.GetLangText(L"STR_LISENCE").c_str());
    agree->Selected(true, true);
  }
  if (pathField_) SkinUI::SetAccessName(*pathField_, languageManager_.GetLangText(L"STR_INSTALL_PATH").c_str());
  NameCaptionButtons(languageManager_.GetLangText(L"STR_BTN_CLOSE"), languageManager_.GetLangText(L"STR_BTN_MINIMIZE"));
  customiseBox_ = Find<SkinUI::CCheckBoxUI>(manager_, L"chk_fold", L"CheckBox");
  if (customiseBox_) {
    customiseBox_->SetText(languageManager_.GetLangText(L"STR_CUSTOMIZE_INSTALL").c_str());
    customiseBox_->Selected(false, true);
  }
}

void CMainFrameWnd::LogSystemFacts() {
  const std::wstring product = GetWindowsProductName();
  LOG_INFOW(L"Windows Version:%s", product.c_str());
  LOG_INFOW(L"Windows Bit:%s", IsWindows64Bit() ? L"x64" : L"x86");
  const std::wstring version = GetFileVersionText(GetExecutablePath());
  LOG_INFOW(L"downloader version:%s", version.c_str());
}

// ---------------------------------------------------------------------------------------------
// Notifications

void CMainFrameWnd::Notify(SkinUI::UINotify& msg) {
  // Focus on the path field opens the folder chooser, and focus then moves to the browse button so
  // that the same focus does not reopen the chooser.
  if (msg.sender && msg.sender->GetName() == L"edit_path" && msg.type == SkinUI::kNotifySetFocus) {
    ChooseInstallFolder();
    if (SkinUI::CControlUI* browse = manager_.FindControl(L"btn_browse")) browse->SetFocus();
  }
  WindowImplBase::Notify(msg);
}

void CMainFrameWnd::OnClick(SkinUI::UINotify& msg) {
  if (msg.sender) {
    const SkinUI::CUIString& name = msg.sender->GetName();
    if (name == L"btn_install") {
      OnClickInstall();
    } else if (name == L"btn_browse") {
      ChooseInstallFolder();
    } else if (name == L"btn_hide") {
      SendWindowMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"btn_start") {
      Feed(setupflow::StartClicked{});
    } else if (name == L"btn_lisence") {
      OpenWithShell(static_cast<HWND>(GetNativeWindow()), languageManager_.GetLicenceUrl());
    } else if (const wchar_t* index = msg.sender->GetCustomAttribute(L"imageIndex")) {
      banners_->OnIndicatorClick(_wtoi(index));
    } else if (name == L"btn_stop") {
      Feed(setupflow::StopClicked{});
    }
  }
  WindowImplBase::OnClick(msg);
}

void CMainFrameWnd::OnSelectChanged(SkinUI::UINotify& msg) {
  if (!msg.sender) return;
  if (msg.sender->GetName() == L"chk_fold") {
    ToggleCustomisePanel();
  } else if (msg.sender->GetName() == L"chk_agree") {
    auto* agree = static_cast<SkinUI::CCheckBoxUI*>(msg.sender->GetInterface(L"CheckBox"));
    if (SkinUI::CControlUI* install = manager_.FindControl(L"btn_install"))
      install->SetEnabled(agree && agree->IsSelected());
  }
}

void CMainFrameWnd::OnTextChanged(SkinUI::UINotify& msg) {
  // Any edit of the path clears the error line.
  if (msg.sender && msg.sender->GetName() == L"edit_path") ShowPathTip(L"");
}

void CMainFrameWnd::ToggleCustomisePanel() {
  SkinUI::CControlUI* panel = manager_.FindControl(L"bottomLayout");
  if (!panel) return;
  // Whether the panel is open follows the checkbox, which ShowPathTip also selects when it shows
  // an error.
  const bool open = customiseBox_ && customiseBox_->IsSelected();
  // Only a change moves the window: selecting an open panel again (a second error) keeps it.
  if (panel->IsVisible() == open) return;
  panel->SetAttribute(L"visible", open ? L"true" : L"false");
  // From the skin's height, not the current one: at a scale that is no whole multiple the
  // panel's rounded height added and taken away would drift.
  RECT client{};
  GetClientRect(static_cast<HWND>(GetNativeWindow()), &client);
  const SkinUI::UIScale& scale = manager_.GetScale();
  ResizeClient(client.right - client.left, manager_.GetInitSize().cy + (open ? scale.Px(kCustomisePanelHeight) : 0));
}

void CMainFrameWnd::ChooseInstallFolder() {
  const std::optional<std::wstring> folder =
      ChooseFolder(static_cast<HWND>(GetNativeWindow()), languageManager_.GetLangText(L"STR_SELECT_FOLDER"));
  // Cancelling the chooser leaves the field and the tip as they were.
  if (!folder) return;
  if (pathField_) pathField_->SetText(folder->c_str());
  ShowPathTip(L"");
}

void CMainFrameWnd::ShowPathTip(const std::wstring& text) {
  if (!errorLine_) return;
  errorLine_->SetText(text.c_str());
  errorLine_->SetVisible(!text.empty());
  // An error also selects the customise checkbox, which opens the customise panel.
  if (!text.empty() && customiseBox_) customiseBox_->Selected(true, true);
}

void CMainFrameWnd::OnClickInstall() {
  LOG_INFO("OnClickInstall");
  ShowPathTip(L"");
  // Without a path field, the default Program Files folder is what gets checked.
  const std::wstring typed = pathField_ ? pathField_->GetText().GetData() : defaultInstallPath_;
  const InstallPathCheck checked = CheckInstallPath(typed);
  LOG_INFOW(L"sel path:%s", checked.path.c_str());
  if (!checked.accepted()) {
    ShowPathTip(languageManager_.GetLangText(L"STR_PATH_INVALID"));
    return;
  }
  LOG_INFO("sel path end");
  // Each Install reads the configuration's addresses afresh: an earlier run's redirect target is
  // not carried into this one.
  Feed(setupflow::InstallAccepted{{checked.path, languageManager_.GetInstallerUrl(IsWindows64Bit()),
                                   languageManager_.GetAlternativeInstallerUrl()}});
  // The wait timer starts only when the flow accepted the request and is now preparing; a click
  // the flow ignored starts no polling.
  if (flow_.phase() == setupflow::InstallFlow::Phase::kPreparing)
    SetTimer(static_cast<HWND>(GetNativeWindow()), kTimerBannerWait, kBannerWaitMs, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Window messages

intptr_t CMainFrameWnd::OnClose(uintptr_t wParam, intptr_t, bool& handled) {
  inCloseRequest_ = true;
  closeNow_ = false;
  // kCloseNoPrompt in wParam marks the close the flow posted itself through kPostClose, which
  // skips the question.
  if (wParam == static_cast<uintptr_t>(setupflow::kCloseNoPrompt))
    Feed(setupflow::CloseWithoutPrompt{});
  else
    Feed(setupflow::CloseRequested{});
  // Cleared before returning, so a kCloseWindow outside this request destroys the window directly.
  inCloseRequest_ = false;
  // The base closes the window when the flow said so; otherwise the request ends here.
  handled = !closeNow_;
  return 0;
}

intptr_t CMainFrameWnd::OnDestroy(uintptr_t, intptr_t, bool& handled) {
  PostQuitMessage(18);
  // Left unhandled so that the toolkit's own destroy handling still runs.
  handled = false;
  return 0;
}

intptr_t CMainFrameWnd::HandleAppMessage(uint32_t message, uintptr_t wParam, intptr_t, bool& handled) {
  if (message == WM_TIMER) {
    // Timer ids other than the three listed are passed on unhandled.
    handled = true;
    if (wParam == kTimerBannerRotate)
      banners_->ShowNextBanner();
    else if (wParam == kTimerInstallProgress)
      PollInstallProgress();
    else if (wParam == kTimerBannerWait)
      banners_->OnWaitTimer();
    else
      handled = false;
    return 0;
  }
  if (message == kMsgDownloadSuccess || message == kMsgFlowEvent) {
    handled = true;
    // One event is taken per wake-up message, matching the one message FlowInbox posts per queued
    // event; without an inbox, the message is consumed and nothing happens.
    if (std::optional<setupflow::Event> event = inbox_ ? inbox_->Take() : std::nullopt) Feed(*event);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The flow

void CMainFrameWnd::Feed(const setupflow::Event& event) {
  // Effects are applied in the order the flow returned them. An effect may feed a further event
  // (Ask feeds its answer), so Feed can be re-entered before this loop ends.
  for (const Effect& effect : flow_.Handle(event)) Apply(effect);
}

void CMainFrameWnd::Apply(const Effect& effect) {
  const HWND window = static_cast<HWND>(GetNativeWindow());
  switch (effect.kind) {
    case EffectKind::kStartPreparation:
      // The banner fetch starts together with the preparation, into the current language's folder;
      // the wait timer that OnClickInstall starts picks it up.
      banners_->StartFetch(languageManager_.GetBannerFeedUrl(productApiHost_),
                           languageManager_.GetBasePath() + languageManager_.GetLanguage() + L"\\");
      StartPreparation(effect.value, std::get<setupflow::InstallRequest>(effect.data), InstallerFile(), inbox_);
      return;
    case EffectKind::kReportStartInstall:
      LOG_INFO("send ga begin");
      StartAnalyticsThread(CGA::GetInstance(), kGAEvent_StartInstall);
      LOG_INFO("send ga end");
      return;
    case EffectKind::kSwitchState:
      // Install's switch to the progress page is logged around the whole change.
      if (effect.value == setupflow::kWindow_Downloading) LOG_INFO("change page downloading begin");
      UpdateWindowSate(effect.value);
      if (effect.value == setupflow::kWindow_Downloading) LOG_INFO("change page downloading end");
      return;
    case EffectKind::kSetProgress:
      SetProgress(effect.value);
      return;
    case EffectKind::kShowNetworkWait:
      ShowNetworkWait(effect.value != 0);
      return;
    case EffectKind::kFinishPreparation:
      StartPreparationEnd(effect.value, std::get<InstallerSource>(effect.data), InstallerFile(), inbox_);
      return;
    case EffectKind::kStartDownloadRun:
      StartDownloadRun(effect.value, std::get<setupflow::Address>(effect.data).address, InstallerFile(),
                       intendedInstaller_, largestInstallerBytes_, inbox_);
      return;
    case EffectKind::kCancelDownload:
      CancelDownload();
      return;
    case EffectKind::kAsk:
      Ask(static_cast<Question>(effect.value), effect.data);
      return;
    case EffectKind::kEnableStop:
      if (SkinUI::CControlUI* stop = manager_.FindControl(L"btn_stop")) stop->SetEnabled(effect.value != 0);
      return;
    case EffectKind::kAnnounceDownloadSuccess:
      LOG_INFO("HttpDownloadEnd\xA3\xBASuccess");
      StartAnalyticsThread(CGA::GetInstance(), kGAEvent_Installed);
      return;
    case EffectKind::kEndRunningProduct:
      KillProcessById(runningProductId_);
      // The paused taskbar state set when the product was found running goes back to normal.
      taskbar_->SetState(TaskbarProgress::kNormal);
      return;
    case EffectKind::kStartInstaller:
      StartInstallExe(effect.value, std::get<setupflow::InstallFolder>(effect.data).path);
      return;
    case EffectKind::kStopInstallTimer:
      KillTimer(window, kTimerInstallProgress);
      return;
    case EffectKind::kShowFinishedPage:
      InstallExeFinish();
      return;
    case EffectKind::kOpenInstalledPage: {
      taskbar_->SetState(TaskbarProgress::kNoProgress);
      const std::wstring page = languageManager_.GetInstalledPageUrl();
      if (!page.empty()) OpenWithShell(window, page);
      return;
    }
    case EffectKind::kStartProduct:
      StartProduct(std::get<setupflow::InstallFolder>(effect.data).path);
      return;
    case EffectKind::kOpenDownloadInBrowser:
      OpenWithShell(window, std::get<setupflow::Address>(effect.data).address);
      return;
    case EffectKind::kCleanupTempFiles:
      CleanupTempFiles();
      return;
    case EffectKind::kMarkQuitting:
      *quitting_ = true;
      return;
    case EffectKind::kPostClose:
      // Posted, not sent: the close arrives later as a fresh WM_CLOSE carrying kCloseNoPrompt,
      // outside the current Feed.
      PostWindowMessage(WM_CLOSE, setupflow::kCloseNoPrompt, 0);
      return;
    case EffectKind::kCloseWindow:
      // Inside OnClose the window is not destroyed under the handler; closeNow_ instead makes
      // OnClose leave the message to the base, which closes it.
      if (inCloseRequest_)
        closeNow_ = true;
      else
        DestroyWindow(window);
      return;
    case EffectKind::kExitProcess:
      // Ends the process at once, with the effect's value as the exit code.
      ExitProcess(static_cast<UINT>(effect.value));
  }
}

int CMainFrameWnd::ShowMessage(const std::wstring& text, UINT flags) {
  // Right-to-left languages get right-aligned, right-to-left reading boxes brought to the
  // foreground.
  if (languageManager_.IsRightToLeft()) flags |= MB_RIGHT | MB_RTLREADING | MB_SETFOREGROUND;
  return MessageBoxW(static_cast<HWND>(GetNativeWindow()), text.c_str(), GetWindowTitle().c_str(), flags);
}

void CMainFrameWnd::Ask(Question question, const setupflow::EffectData& data) {
  const auto text = [this](const wchar_t* key) { return languageManager_.GetLangText(key); };
  const HWND window = static_cast<HWND>(GetNativeWindow());
  int answer = 0;
  std::wstring folder;
  switch (question) {
    case Question::kStop: {
      WinStopBox dialog(languageManager_);
      // A dialog that fails to create answers 0.
      if (dialog.Create(window)) answer = static_cast<int>(dialog.ShowModal());
      break;
    }
    case Question::kQuitIdle:
    case Question::kQuitBusy:
      answer = ShowMessage(text(question == Question::kQuitIdle ? L"STR_CLOSE_TIP1" : L"STR_CLOSE_TIP2"),
                           MB_YESNO | MB_ICONQUESTION) == IDYES;
      break;
    case Question::kRoom: {
      const auto& room = std::get<setupflow::RoomQuestion>(data);
      wchar_t buffer[MAX_PATH] = {};
      // The dialog edits the path in place in this fixed buffer; a longer path is cut to MAX_PATH
      // minus one characters.
      lstrcpynW(buffer, room.installPath.c_str(), MAX_PATH);
      WinMessBox dialog(buffer, text(L"STR_MSB_Title"), text(L"STR_SELECT_FOLDER"), room.sizeMB);
      if (dialog.Create(window, languageManager_)) answer = static_cast<int>(dialog.ShowModal());
      // The chosen folder is read back only when the dialog answered non-zero.
      if (answer) folder = buffer;
      break;
    }
    case Question::kDownloadFailed: {
      LOG_INFO(
          "HttpDownloadEnd\xA3\xBA"
          "Failed");
      taskbar_->SetState(TaskbarProgress::kError);
      const int choice = ShowMessage(text(L"STR_NETWORK_ERROR") + L"\n\n" + text(L"STR_OPERATE_TIP"),
                                     MB_ABORTRETRYIGNORE | MB_ICONWARNING);
      // Retry and Ignore map to their flow values; Abort, and a box closed any other way, map to
      // kFailure_Abort.
      answer = choice == IDRETRY    ? setupflow::kFailure_Retry
               : choice == IDIGNORE ? setupflow::kFailure_Ignore
                                    : setupflow::kFailure_Abort;
      break;
    }
    case Question::kProductLookup:
      // Non-zero means the product is running; runningProductId_ is what kEndRunningProduct later
      // ends.
      answer = FindProcess(languageManager_.GetProductSetting(L"STR_EXE_NAME"), runningProductId_);
      if (answer) {
        LOG_INFO(
            "StartInstallExe\xA3\xBA"
            "FindProcess");
        taskbar_->SetState(TaskbarProgress::kPaused);
      }
      break;
    case Question::kProductRunning:
      answer = ShowMessage(text(L"STR_SOFT_RUN"), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
      break;
    case Question::kInstallerStartFailed:
      ShowMessage(text(L"STR_INSTALLER_START_FAILED"), MB_OK | MB_ICONERROR);
      // This is only an acknowledgement, so the answer is always 1.
      answer = 1;
      break;
    case Question::kProxySignIn:
      answer = AskProxySignIn(window, std::get<setupflow::Address>(data).address, GetWindowTitle());
      break;
    case Question::kNone:
      // kNone asks nothing and feeds no answer.
      return;
  }
  // The answer goes back into the flow at once on this thread, after any modal dialog has closed.
  Feed(setupflow::Answered{question, answer, std::move(folder)});
}

void CMainFrameWnd::UpdateWindowSate(int state) {
  // A repeated state does nothing, so page changes and their logging happen once per change.
  if (state == windowState_) return;
  windowState_ = state;
  auto* pages = Find<SkinUI::CTabLayoutUI>(manager_, L"switch", L"TabLayout");
  // The state is recorded even when the skin has no page switcher.
  if (!pages) return;
  LOG_INFOW(L"UpdateWindowSate:%s", StateName(state));
  switch (state) {
    case setupflow::kWindow_Init:
      SetAccessibleStatus(L"");
      pages->SelectItem(0);
      if (SkinUI::CControlUI* start = manager_.FindControl(L"btn_start")) start->SetVisible(false);
      return;
    case setupflow::kWindow_Downloading:
      // Leaving the first page closes the customise panel through its checkbox.
      if (customiseBox_) customiseBox_->Selected(false, true);
      // The progress page's status text is passed as the accessible status as the page opens.
      if (statusLabel_) SetAccessibleStatus(statusLabel_->GetText().GetData());
      pages->SelectItem(1);
      return;
    default:
      // Installing and finishing: the flow's next effects start the installer or show the end.
      return;
  }
}

// The status line of the progress page says why the bar stands still while the download waits
// for the network, and goes back to its usual text when bytes flow again.
void CMainFrameWnd::ShowNetworkWait(bool waiting) {
  if (statusLabel_) {
    statusLabel_->SetText(languageManager_.GetLangText(waiting ? L"STR_WAITING_NETWORK" : L"STR_INSTALLING").c_str());
    SetAccessibleStatus(statusLabel_->GetText().GetData());
  }
  LOG_INFO("progress page: %s", waiting ? "waiting for the network" : "the download goes on");
}

void CMainFrameWnd::SetProgress(int percent) {
  // ViewOfProgress derives the label text, the bar's value (mirrored in a right-to-left window)
  // and the taskbar value from one percent.
  const ProgressView view = ViewOfProgress(percent, languageManager_.IsRightToLeft());
  if (progressBar_) {
    // Readers hear the percent the page shows: in a right-to-left window the bar's own value is
    // its mirror image.
    SkinUI::SetAccessValue(*progressBar_, view.label.c_str());
    progressBar_->SetValue(view.barValue);
  }
  if (percentLabel_) percentLabel_->SetText(view.label.c_str());
  if (taskbar_) {
    // Each update sets the taskbar back to normal, ending a paused or error state.
    taskbar_->SetState(TaskbarProgress::kNormal);
    taskbar_->SetValue(static_cast<uint64_t>(view.taskbarValue), 100);
  }
}

void CMainFrameWnd::StartInstallExe(int run, const std::wstring& installPath) {
  const std::wstring productFolder = installPath + languageManager_.GetProductFolder();
  // A failed folder creation is only logged; the domain file and the installer still go ahead.
  if (const fileops::Failure failed = fileops::CreateFolders(productFolder))
    LOG_INFOW(L"the product folder %s could not be made: %hs", productFolder.c_str(), failed.text.c_str());
  WriteDomainFile(productFolder, languageManager_.GetDomainCode());
  HeldFile installer = inbox_->TakeInstaller();
  // An unheld file is logged and still handed to the installer thread.
  if (!installer.held()) LOG_INFOW(L"the installer %s is not held open since its check", InstallerFile().c_str());
  StartInstallerRun(run, InstallerJob{std::move(installer), installPath, progressFile_}, quitting_, inbox_);
  // The previous run's progress file is removed before polling begins, so the first reads do not
  // pick up old progress.
  if (const fileops::Failure failed = fileops::RemoveFile(progressFile_))
    LOG_INFOW(L"the old progress file %s stays: %hs", progressFile_.c_str(), failed.text.c_str());
  SetTimer(static_cast<HWND>(GetNativeWindow()), kTimerInstallProgress, readFileTimeout_, nullptr);
}

void CMainFrameWnd::PollInstallProgress() {
  int percent = 0;
  // An unreadable or absent progress file feeds nothing, and polling continues on the next tick.
  if (ReadInstallerProgressFile(progressFile_, percent)) Feed(setupflow::InstallerProgressRead{percent});
}

void CMainFrameWnd::InstallExeFinish() {
  LOG_INFO("InstallExeFinish");
  const HWND window = static_cast<HWND>(GetNativeWindow());
  // The banners stop but keep the last picture; killing the progress timer again does no harm when
  // kStopInstallTimer already did.
  banners_->Stop();
  KillTimer(window, kTimerInstallProgress);
  if (SkinUI::CControlUI* start = manager_.FindControl(L"btn_start")) start->SetVisible(true);
  if (SkinUI::CControlUI* install = manager_.FindControl(L"btn_install")) install->SetVisible(false);
  for (const wchar_t* name : {L"lineLayout", L"customLayout"})
    if (SkinUI::CControlUI* layout = manager_.FindControl(name)) layout->SetAttribute(L"visible", L"false");
  if (SkinUI::CControlUI* tip = manager_.FindControl(L"control_tip")) tip->SetVisible(false);
  taskbar_->SetState(TaskbarProgress::kNormal);
  taskbar_->SetValue(100, 100);
  // A window hidden during the install is shown and focused on the finished page.
  if (!IsWindowVisible(window)) {
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
  }
}

void CMainFrameWnd::StartProduct(const std::wstring& installPath) {
  // The product is launched elevated when the language manager's IsRunAsAdmin setting says so.
  LaunchProgram(installPath + languageManager_.GetProductExecutable(), languageManager_.IsRunAsAdmin());
}

void CMainFrameWnd::CleanupTempFiles() {
  // The silent installer process is ended and the held installer released before the files are
  // removed.
  KillSilentInstallProcess();
  if (inbox_) inbox_->ReleaseInstaller();
  for (const std::wstring& file : {InstallerFile(), progressFile_}) {
    // A file that cannot be removed is logged, and the other file is still tried.
    if (const fileops::Failure failed = fileops::RemoveFile(file))
      LOG_INFOW(L"%s stays: %hs", file.c_str(), failed.text.c_str());
  }
}
