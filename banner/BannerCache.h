#pragma once
// The rules that keep the banner cache bounded, free of I/O: which addresses a picture may come
// from, which files of the cache folder a feed no longer accounts for, and the folder's total
// byte budget. The fetch (BannerFetch.h) applies them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The cache folder holds at most this many bytes of pictures.
inline constexpr uint64_t kBannerCacheBudget = 16 * 1024 * 1024;

// A picture is shown in the setup's own window, so it comes only over TLS: true for an
// "https://" address (any case) with something after the scheme.
bool IsBannerAddressAllowed(std::string_view url);

// The cache's own file names among `names` (the folder's entries) that a feed of `count`
// pictures does not account for: "pr_N.png" with N outside 1..count, and every partial
// download "pr_N.png.part". Other files are not the cache's and are left alone.
std::vector<std::wstring> StaleBannerFiles(const std::vector<std::wstring>& names, int count);

// Admits pictures, in feed order, while their bytes fit the budget together.
class BannerCacheBudget {
 public:
  explicit BannerCacheBudget(uint64_t budget = kBannerCacheBudget) : left_(budget) {}
  // False (and nothing counted) when `bytes` more would pass the budget.
  bool Admit(uint64_t bytes);
  uint64_t left() const { return left_; }

 private:
  uint64_t left_;
};
