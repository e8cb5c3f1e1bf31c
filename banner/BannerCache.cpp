/*
 * Applies the cache's bounds without touching the disk: a scheme test on each address, a filter
 * over the folder's entries that picks the cache's own names a feed no longer covers, and a
 * running byte budget. StaleBannerFiles reads a picture number out of each name through
 * CacheNumber, which accepts only the exact shape the fetch writes. Admit lowers the budget's
 * remainder with each picture it lets in.
 */
#include "banner/BannerCache.h"

#include <optional>

#include "base/AsciiText.h"

namespace {

// N of a name "pr_N.png" (`suffix` ".png") or "pr_N.png.part"; nothing for any other name.
std::optional<uint64_t> CacheNumber(std::wstring_view name, std::wstring_view suffix) {
  constexpr std::wstring_view kPrefix = L"pr_";
  if (!name.starts_with(kPrefix) || !name.ends_with(suffix)) return std::nullopt;
  const std::wstring_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - suffix.size());
  // The fetch writes numbers without leading zeros: "pr_07.png" is not one of its files.
  if (digits.empty() || (digits.size() > 1 && digits.front() == L'0')) return std::nullopt;
  std::string narrow;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    narrow += static_cast<char>(c);
  }
  return asciitext::ParseDecimal(narrow, UINT64_MAX);
}

}  // namespace

bool IsBannerAddressAllowed(std::string_view url) {
  constexpr std::string_view kHttps = "https://";
  return url.size() > kHttps.size() && asciitext::EqualsIgnoringCase(url.substr(0, kHttps.size()), kHttps);
}

std::vector<std::wstring> StaleBannerFiles(const std::vector<std::wstring>& names, int count) {
  std::vector<std::wstring> stale;
  for (const std::wstring& name : names) {
    const std::optional<uint64_t> picture = CacheNumber(name, L".png");
    // A negative count is taken as 0, so every picture file is stale; with count 3, "pr_0.png" and
    // "pr_4.png" go and "pr_3.png" stays.
    const bool beyond = picture && (*picture < 1 || *picture > static_cast<uint64_t>(count < 0 ? 0 : count));
    if (beyond || CacheNumber(name, L".png.part")) stale.push_back(name);
  }
  return stale;
}

bool BannerCacheBudget::Admit(uint64_t bytes) {
  // A picture of exactly the bytes left is admitted and leaves 0.
  if (bytes > left_) return false;
  left_ -= bytes;
  return true;
}
