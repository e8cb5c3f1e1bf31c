#pragma once
// Where the installer is downloaded from and how big it is, settled before its download starts,
// and the partial download of an earlier start that no longer belongs to it.
//
// The setup's preparation asks FindInstallerSource first, measures the room on the install
// drive itself, and calls DiscardStalePartialDownload last, after the room check and, when that
// asked the user for another folder, after the answer (on another thread): so they are two calls.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The preparation's lines, here and in the setup window's worker, are logged under the window's
// preparation, as they always were: the log's readers find them by that function and file.
inline constexpr char kPreparationLogFunction[] = "CMainFrameWnd::PrepareDownload";
inline constexpr char kPreparationLogFile[] = "Window\\MainFrameWnd";

struct DownloadAddressChoice {
  std::wstring address;
  bool redirected = false;  // the address is the redirect's target ("get redirect Url:%s")
};

// `answered` and `answer` are what the redirect request gave: its result and its in-out
// address, which started as `configured`. An answer that leaves the address unchanged (no
// answer came, or a 302 without a target) keeps the configured address; a relative target is
// resolved against the alternative address (RFC 3986). A target that is not an http or https
// address (or one without a host) is refused in the log and keeps the configured address too.
DownloadAddressChoice ChooseDownloadAddress(std::wstring_view configured, std::wstring_view alternative, bool answered,
                                            std::wstring_view answer);

struct InstallerSource {
  std::wstring address;
  uint32_t sizeBytes = 0;  // as the server announced it; 0 when the size request failed

  // Whole megabytes, as the room check and the disk dialog count them.
  int32_t SizeMB() const { return static_cast<int32_t>(sizeBytes / (1024 * 1024)); }
  friend bool operator==(const InstallerSource&, const InstallerSource&) = default;
};

// The two requests FindInstallerSource makes, with the contracts of GetRedirectUrl and
// GetHttpFileSize (tool/win32/HttpRequests.h).
struct InstallerSourceRequests {
  std::function<bool(const std::wstring& host, const std::wstring& path, std::wstring& url)> redirect;
  std::function<uint32_t(const std::wstring& url)> size;
};

// The address to download (the configured one, or the target of the alternative address's
// redirect when it names a usable one) and the size announced for it. An empty alternative
// asks no redirect.
InstallerSource FindInstallerSource(const std::wstring& configured, const std::wstring& alternative,
                                    const InstallerSourceRequests& requests);
#ifdef _WIN32
// The same over WinHTTP.
InstallerSource FindInstallerSource(const std::wstring& configured, const std::wstring& alternative);
#endif

// Removes the partial download at `file` (its ".tmp" and ".cfg") when it was made for another
// address or size than `source`'s, so the download starts afresh; true when it was removed.
bool DiscardStalePartialDownload(const InstallerSource& source, const std::wstring& file);
