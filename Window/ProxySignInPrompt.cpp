/*
 * Asks the user for the credentials a proxy wants, through the system's credential prompt, and
 * keeps the answer in the run's store (tool/ProxySignIn.h). A sign-in already kept for the proxy
 * turns this into a second request: the prompt is pre-filled with that user name and marked as a
 * wrong password. The typed fields live only in a stack buffer that is wiped on every return, so
 * the store holds the only copy afterwards.
 */
#include "Window/ProxySignInPrompt.h"

#include <wincred.h>

#include "base/Encoding.h"
#include "log/Logger.h"
#include "system/win32/CredentialPromptFunctions.h"
#include "tool/ProxySignIn.h"

namespace {

// The prompt's fields; wiped before they go out of scope, whatever the answer.
struct PromptFields {
  // Each buffer holds the prompt's maximum plus a terminator, and these same sizes are passed to
  // the prompt.
  wchar_t user[CREDUI_MAX_USERNAME_LENGTH + 1] = {};
  wchar_t password[CREDUI_MAX_PASSWORD_LENGTH + 1] = {};
  // SecureZeroMemory is not dropped by the optimiser the way a plain memset before destruction may
  // be, and the destructor runs on each of the three return paths.
  ~PromptFields() { SecureZeroMemory(this, sizeof *this); }
};

}  // namespace

bool AskProxySignIn(HWND owner, const std::wstring& proxy, const std::wstring& caption) {
  const std::string proxyName = encoding::WideToUtf8(proxy);
  const auto refused = proxysignin::Kept(proxyName);
  LOG_INFO("proxy %s asks for a sign-in%s", proxyName.c_str(), refused ? " again: it refused the one given" : "");

  PromptFields fields;
  // Truncates to the maximum length minus one, plus a terminator, so the pre-filled name always
  // fits the buffer.
  if (refused) lstrcpynW(fields.user, encoding::Utf8ToWide(refused->user_name).c_str(), CREDUI_MAX_USERNAME_LENGTH);
  CREDUI_INFOW info = {};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  // No message of ours: the system's says which server asks, in the user's language.
  info.pszCaptionText = caption.c_str();
  BOOL save = FALSE;
  // DO_NOT_PERSIST leaves nothing in the system's credential store and hides the save box, which
  // is why `save` is never read.
  const DWORD flags = CREDUI_FLAGS_GENERIC_CREDENTIALS | CREDUI_FLAGS_DO_NOT_PERSIST | CREDUI_FLAGS_ALWAYS_SHOW_UI |
                      CREDUI_FLAGS_EXCLUDE_CERTIFICATES | (refused ? CREDUI_FLAGS_INCORRECT_PASSWORD : 0);
  const DWORD result = system32::CredUIPromptForCredentialsW(&info, proxy.c_str(), nullptr, 0, fields.user,
                                                             CREDUI_MAX_USERNAME_LENGTH + 1, fields.password,
                                                             CREDUI_MAX_PASSWORD_LENGTH + 1, &save, flags);
  if (result == ERROR_CANCELLED) {
    LOG_INFO("proxy sign-in for %s cancelled", proxyName.c_str());
    return false;
  }
  if (result != NO_ERROR) {
    LOG_INFO("the sign-in prompt for proxy %s could not be shown (error %lu)", proxyName.c_str(), result);
    return false;
  }
  // The typed name goes through TypedUserName with the proxy's name before it is stored.
  proxysignin::Credentials given{proxysignin::TypedUserName(encoding::WideToUtf8(fields.user), proxyName),
                                 encoding::WideToUtf8(fields.password)};
  proxysignin::Keep(proxyName, std::move(given));
  LOG_INFO("proxy sign-in for %s given", proxyName.c_str());
  return true;
}
