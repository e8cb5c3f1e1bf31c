/*
 * Runs one fetch of the banner feed and its pictures, keeping the cache folder in step with the
 * feed. BeginFetch claims the run through running_. RunFetch then parses the feed and, only on
 * code 1, publishes the count, walks the entries in order through FetchImage with one shared
 * BannerCacheBudget, and sweeps stale files. FetchImage keeps a cached file whose digest the feed
 * confirms; otherwise it downloads to a ".part" file and renames it into place only after the
 * digest, picture and budget checks.
 */
#include "banner/BannerFetch.h"

#include <utility>
#include <vector>

#include "banner/BannerFetchPlatform.h"
#include "banner/BannerPicture.h"
#include "base/AsciiText.h"
#include "base/Encoding.h"
#include "log/Logger.h"

CBannerFetch::CBannerFetch(std::wstring feedUrl, std::wstring imageFolder)
    : feedUrl_(std::move(feedUrl)), imageFolder_(std::move(imageFolder)) {}

std::wstring CBannerFetch::GetImagePath(int index) const {
  return imageFolder_ + L"pr_" + std::to_wstring(index) + L".png";
}

bool CBannerFetch::BeginFetch() {
  // exchange returns the old value, so of two racing calls only the one that saw false goes on.
  if (running_.exchange(true)) {
    LOG_INFOW(L"banner fetch still running, no second one started.");
    return false;
  }
  return true;
}

void CBannerFetch::RunFetch() {
  LOG_INFOW(L"get image start.");
  const std::string text = bannerplatform::GetText(feedUrl_, kMaxBannerFeedBytes);
  int code = -1;
  std::string message;
  std::vector<ImageInfo> images;
  if (!ParseBannerFeed(text, code, message, images)) {
    LOG_INFOW(L"banner feed %s is not JSON (%u bytes), no image fetched.", feedUrl_.c_str(),
              static_cast<unsigned>(text.size()));
  } else if (code != 1) {
    LOG_INFOW(L"banner feed %s answered code %d, no image fetched.", feedUrl_.c_str(), code);
  } else {
    // The count is published before any picture is fetched; a reader may see a number whose files
    // are not there yet, which MayShow treats as the end of the rotation.
    count_.store(static_cast<int>(images.size()));
    // One budget for the whole run: kept and downloaded pictures count alike in feed order, so
    // with 4 MiB pictures four fill the 16 MiB and the fifth is refused.
    BannerCacheBudget budget;
    for (size_t i = 0; i < images.size(); ++i) FetchImage(static_cast<int>(i + 1), images[i], budget);
    // Reached only after a feed with code 1, so a failed feed never clears the cache.
    RemoveStaleFiles(static_cast<int>(images.size()));
  }
  // Set before the claim is released, so once a second BeginFetch can succeed the flag is already
  // set.
  ready_.exchange(true);
  LOG_INFOW(L"get image finished.");
  running_.store(false);
}

bool CBannerFetch::KeepsCachedImage(const std::wstring& path, const std::string& digest) const {
  if (!bannerplatform::CanOpenForReading(path)) return false;
  // An unreadable file gives an empty digest, which no feed digest matches (empty ones are
  // refused before this).
  const std::string cached = bannerplatform::FileMd5(path);
  // FileMd5 gives lower case while the feed's digest may be in either case, hence the case-blind
  // compare.
  return !cached.empty() && asciitext::EqualsIgnoringCase(cached, digest);
}

void CBannerFetch::Refuse(const std::wstring& url, const std::wstring& path, const std::wstring& reason) const {
  LOG_INFOW(L"image refused, url[%s], filePath[%s]: %s.", url.c_str(), path.c_str(), reason.c_str());
}

bool CBannerFetch::FitsBudget(const std::wstring& path, BannerCacheBudget& budget) const {
  const std::optional<uint64_t> size = bannerplatform::FileSize(path);
  return size && budget.Admit(*size);
}

void CBannerFetch::RemoveStaleFiles(int count) const {
  for (const std::wstring& name : StaleBannerFiles(bannerplatform::ListFiles(imageFolder_), count)) {
    if (bannerplatform::RemoveFile(imageFolder_ + name)) {
      LOG_INFOW(L"banner cache: %s removed, the feed lists %d pictures.", name.c_str(), count);
    }
  }
}

void CBannerFetch::FetchImage(int index, const ImageInfo& image, BannerCacheBudget& budget) {
  const std::wstring path = GetImagePath(index);
  const std::wstring url = encoding::AnsiToWide(image.url);
  const std::wstring overBudget =
      L"the banner cache would pass its budget of " + std::to_wstring(kBannerCacheBudget) + L" bytes";
  if (!IsBannerAddressAllowed(image.url)) {
    // Nothing of this entry is shown: a picture cached for it earlier goes too.
    bannerplatform::RemoveFile(path);
    Refuse(url, path, L"not an https address");
    return;
  }
  if (!image.md5.empty() && KeepsCachedImage(path, image.md5)) {
    // A kept file still counts against the budget; one that no longer fits is deleted rather than
    // left outside the bound.
    if (FitsBudget(path, budget)) return;
    bannerplatform::RemoveFile(path);
    Refuse(url, path, overBudget);
    return;
  }

  // A cached file the feed no longer confirms goes first, so no stale picture outlives a failed
  // download.
  if (!bannerplatform::RemoveFile(path)) {
    Refuse(url, path, L"the cached file could not be deleted");
    return;
  }
  if (image.md5.empty()) {
    Refuse(url, path, L"the feed gives no MD5 to verify it by");
    return;
  }

  // The download never writes the shown name; only the final rename replaces "pr_N.png".
  const std::wstring part = path + L".part";
  if (!bannerplatform::DownloadFile(url, part, kMaxBannerFileBytes)) {
    // A partial body may remain after a failed download, so it is deleted here.
    bannerplatform::RemoveFile(part);
    LOG_INFOW(L"download image failed, url[%s], filePath[%s].", url.c_str(), path.c_str());
    return;
  }
  std::wstring reason;
  const std::string digest = bannerplatform::FileMd5(part);
  if (digest.empty() || !asciitext::EqualsIgnoringCase(digest, image.md5)) {
    reason = L"MD5 " + encoding::AnsiToWide(digest) + L", the feed gives " + encoding::AnsiToWide(image.md5);
  } else if (IsAcceptableBannerFile(part, reason)) {
    if (!FitsBudget(part, budget)) {
      reason = overBudget;
    } else if (bannerplatform::RenameOver(part, path)) {
      return;
    } else {
      reason = L"the verified download could not be renamed";
    }
  }
  // Every failed check ends here, with the ".part" deleted and one log line carrying the reason.
  bannerplatform::RemoveFile(part);
  Refuse(url, path, reason);
}
