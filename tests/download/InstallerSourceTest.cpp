// What the setup settles before a download: the address its download runs fetch (the configured
// one, or the target of the alternative address's redirect) and the size asked of that address.
// The requests are stand-ins that record what they were asked: no network.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/InstallerSource.h"

namespace {

TEST(DownloadAddress, RedirectAnswersAgainstTheConfiguredAndAlternativeAddresses) {
  const std::wstring configured = L"https://dl.nexvale.example/data-recovery/vandrel-for-win.exe";
  const std::wstring alternative = L"https://api.nexvale.example/producturl?key=download&pid=16&custom=com_english";
  const struct {
    const char* what;
    bool answered;
    std::wstring answer;
    std::wstring address;
  } cases[] = {
      {"request failed", false, L"https://mirror.nexvale.example/x.exe", configured},
      {"no answer: the address unchanged", true, configured, configured},
      {"empty target", true, L"", configured},
      {"absolute target", true, L"http://mirror.nexvale.example/v.exe?s=1", L"http://mirror.nexvale.example/v.exe?s=1"},
      {"absolute path", true, L"/data-recovery/v2.exe", L"https://api.nexvale.example/data-recovery/v2.exe"},
      {"relative name", true, L"v3.exe", L"https://api.nexvale.example/v3.exe"},
      {"dot segments", true, L"/a/b/../c.exe", L"https://api.nexvale.example/a/c.exe"},
      {"scheme-relative", true, L"//cdn.nexvale.example/v.exe", L"https://cdn.nexvale.example/v.exe"},
      {"query only", true, L"?key=other", L"https://api.nexvale.example/producturl?key=other"},
      {"not http", true, L"ftp://files.nexvale.example/v.exe", configured},
      {"no host", true, L"https:///v.exe", configured},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DownloadAddressChoice choice = ChooseDownloadAddress(configured, alternative, c.answered, c.answer);
    EXPECT_EQ(choice.address, c.address);
    EXPECT_EQ(choice.redirected, c.address != configured);
  }
}

TEST(InstallerSource, TheRedirectIsAskedOfTheAlternativeAndTheSizeOfTheChosenAddress) {
  const std::wstring configured = L"https://localhost/data-recovery/vandrel-for-win.exe";
  const std::wstring alternative = L"http://127.0.0.1/producturl?key=download&pid=16";
  const std::wstring target = L"https://localhost/data-recovery/redirected/vandrel-for-win.exe";
  constexpr uint32_t kSize = 157286407;
  const struct {
    const char* what;
    std::wstring alternative;
    // What the redirect request is asked, when it is asked: host and path.
    bool redirectAsked;
    std::wstring host;
    std::wstring path;
    // What it gives: GetRedirectUrl's result and its in-out address.
    bool answered;
    std::wstring answer;
    std::wstring address;  // found, and the one the size is asked of
  } cases[] = {
      {"no alternative", L"", false, L"", L"", false, L"", configured},
      {"redirected", alternative, true, L"127.0.0.1", L"producturl?key=download&pid=16", true, target, target},
      {"a 404: the address unchanged", alternative, true, L"127.0.0.1", L"producturl?key=download&pid=16", false,
       configured, configured},
      {"no answer: the address unchanged", alternative, true, L"127.0.0.1", L"producturl?key=download&pid=16", true,
       configured, configured},
      {"refused target", alternative, true, L"127.0.0.1", L"producturl?key=download&pid=16", true,
       L"file:///C:/vandrel.exe", configured},
      // The request goes over plain HTTP whatever the scheme; a relative target is resolved
      // against the alternative address as it is written.
      {"https alternative, relative target", L"https://api.nexvale.example/d/producturl", true, L"api.nexvale.example",
       L"d/producturl", true, L"v2.exe", L"https://api.nexvale.example/d/v2.exe"},
      {"alternative without scheme or path", L"api.nexvale.example", true, L"api.nexvale.example", L"", true, target,
       target},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool redirectAsked = false;
    std::wstring host, path, startedAs;
    std::vector<std::wstring> sizeAsked;
    const InstallerSourceRequests requests{
        [&](const std::wstring& h, const std::wstring& p, std::wstring& url) {
          redirectAsked = true;
          host = h;
          path = p;
          startedAs = url;
          url = c.answer;
          return c.answered;
        },
        [&](const std::wstring& url) {
          sizeAsked.push_back(url);
          return kSize;
        },
    };
    EXPECT_EQ(FindInstallerSource(configured, c.alternative, requests), (InstallerSource{c.address, kSize}));
    EXPECT_EQ(redirectAsked, c.redirectAsked);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(path, c.path);
    // The request's address starts as the configured one, which an answer without a target keeps.
    EXPECT_EQ(startedAs, c.redirectAsked ? configured : L"");
    EXPECT_EQ(sizeAsked, std::vector<std::wstring>{c.address});
  }
}

TEST(InstallerSource, SizeCountsWholeMegabytes) {
  const struct {
    uint32_t bytes;
    int32_t megabytes;
  } cases[] = {{0, 0}, {1024 * 1024 - 1, 0}, {1024 * 1024, 1}, {157286407, 150}, {0xFFFFFFFFu, 4095}};
  for (const auto& c : cases) EXPECT_EQ((InstallerSource{L"", c.bytes}.SizeMB()), c.megabytes) << c.bytes;
}

}  // namespace
