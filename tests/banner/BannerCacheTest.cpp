// The rules that bound the banner cache: the feed's entries used, the addresses allowed, the
// files a feed no longer accounts for and the byte budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "banner/BannerCache.h"
#include "banner/BannerFeed.h"
#include "banner/BannerPicture.h"

namespace {

std::string FeedOf(int entries) {
  std::string list;
  for (int i = 1; i <= entries; ++i) {
    list += (i > 1 ? "," : "") + std::string("{\"url\":\"https://h/") + std::to_string(i) + ".png\",\"md5\":\"m" +
            std::to_string(i) + "\"}";
  }
  return "{\"code\":1,\"data\":{\"list\":[" + list + "]}}";
}

std::vector<std::wstring> CacheNames(int count) {
  std::vector<std::wstring> names;
  for (int i = 1; i <= count; ++i) names.push_back(L"pr_" + std::to_wstring(i) + L".png");
  return names;
}

// A feed of thousands of entries yields the first ten; the cache they fill is within the
// budget even at the largest picture each; a later, shorter feed leaves the pictures beyond
// its count stale.
TEST(BannerCache, AFeedOfThousandsUsesTenAndAShorterOneLeavesTheRestStale) {
  int code = 0;
  std::string message;
  std::vector<ImageInfo> images;
  ASSERT_TRUE(ParseBannerFeed(FeedOf(5000), code, message, images));
  EXPECT_EQ(code, 1);
  ASSERT_EQ(images.size(), kMaxBannerEntries);
  EXPECT_EQ(images.front().url, "https://h/1.png");
  EXPECT_EQ(images.back().url, "https://h/10.png");
  EXPECT_EQ(images.back().md5, "m10");

  // Ten pictures of the largest size would not all fit: the budget admits them in order.
  BannerCacheBudget budget;
  size_t admitted = 0;
  for (size_t i = 0; i < images.size(); ++i) admitted += budget.Admit(kMaxBannerFileBytes);
  EXPECT_EQ(admitted, kBannerCacheBudget / kMaxBannerFileBytes);
  EXPECT_LT(admitted, kMaxBannerEntries);

  std::vector<ImageInfo> shorter;
  ASSERT_TRUE(ParseBannerFeed(FeedOf(3), code, message, shorter));
  ASSERT_EQ(shorter.size(), 3u);
  std::vector<std::wstring> expected = CacheNames(10);
  expected.erase(expected.begin(), expected.begin() + 3);
  EXPECT_EQ(StaleBannerFiles(CacheNames(10), static_cast<int>(shorter.size())), expected);
  EXPECT_EQ(StaleBannerFiles(CacheNames(10), 10), std::vector<std::wstring>{});
}

TEST(BannerCache, StaleFilesAreTheCachesOwnOnly) {
  // Names the fetch never writes (a leading zero, no number, another case, a number past any
  // count) are not the cache's and stay.
  const std::vector<std::wstring> folder = {
      L"pr_1.png",          L"pr_2.png",
      L"pr_3.png",          L"pr_11.png",
      L"pr_2.png.part",     L"pr_0.png",
      L"pr_07.png",         L"pr_x.png",
      L"pr_.png",           L"PR_4.png",
      L"pr_4.png.bak",      L"text.ini",
      L"install_tips.png",  L"pr_99999999999999999999999.png",
      L"pr_5.png.part.png",
  };
  const struct {
    int count;
    std::vector<std::wstring> stale;
  } cases[] = {
      {2, {L"pr_3.png", L"pr_11.png", L"pr_2.png.part", L"pr_0.png"}},
      {11, {L"pr_2.png.part", L"pr_0.png"}},
      // An empty feed accounts for no picture.
      {0,
       {
           L"pr_1.png",
           L"pr_2.png",
           L"pr_3.png",
           L"pr_11.png",
           L"pr_2.png.part",
           L"pr_0.png",
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(StaleBannerFiles(folder, c.count), c.stale) << c.count;
}

TEST(BannerCache, OnlyHttpsAddressesAreAllowed) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://api.nexvale.example/b/1.png", true},
      {"HTTPS://api.nexvale.example/b/1.png", true},
      {"http://api.nexvale.example/b/1.png", false},
      {"https://", false},
      {"https:/api.nexvale.example/1.png", false},
      {"ftp://api.nexvale.example/1.png", false},
      {"//api.nexvale.example/1.png", false},
      {"api.nexvale.example/https://x/1.png", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBannerAddressAllowed(c.url), c.allowed) << c.url;
}

TEST(BannerCache, BudgetAdmitsWhatFitsAndCountsNothingElse) {
  BannerCacheBudget budget(100);
  EXPECT_TRUE(budget.Admit(60));
  EXPECT_FALSE(budget.Admit(41));
  EXPECT_EQ(budget.left(), 40u);
  EXPECT_FALSE(budget.Admit(UINT64_MAX));
  EXPECT_TRUE(budget.Admit(40));
  EXPECT_TRUE(budget.Admit(0));
  EXPECT_FALSE(budget.Admit(1));
}

}  // namespace
