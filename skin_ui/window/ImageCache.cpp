/*
 * Loads skin pictures into native bitmaps and keeps them by name. A picture's bytes come from a
 * typed resource, the skin archive or a local file. ReadPicture decodes them, preferring a
 * double-size drawing when the picture scale is 2, and resizes them to the given scale; LoadImage
 * then copies the pixels into a new bitmap. CImageCache holds the shared images with optional
 * colour adjustment, and UIDrawInfo parses an image attribute and keeps a weak link to the picture
 * its manager returns.
 */
#include "skin_ui/window/ImageCache.h"

#include <algorithm>
#include <cwchar>

#include "log/Logger.h"
#include "skin_ui/core/SkinArchive.h"
#include "skin_ui/draw/ImageDecoder.h"
#include "skin_ui/draw/PictureResize.h"
#include "skin_ui/window/NativeDrawOps.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

bool ReadImageBytes(const wchar_t* name, const wchar_t* type, std::string& bytes, std::wstring& error) {
  // A resource type means the picture is looked for only among the typed resources. Without one,
  // the skin archive is tried before a local file, both limited to kMaxImageFileSize, and the
  // error names both failures.
  if (type && *type) {
    if (native::LoadTypedResource(CWindowManagerUI::GetInstance(), name, type, bytes)) return true;
    error = std::wstring(L"no resource of type ") + type;
    return false;
  }
  std::wstring skinError;
  if (ReadSkinFile(name, bytes, skinError, kMaxImageFileSize)) return true;
  std::wstring fileError;
  if (ReadLocalFile(name, bytes, fileError, kMaxImageFileSize)) return true;
  error = skinError + L"; as a file path: " + fileError;
  return false;
}

// The name of the drawing of `name` at twice its size: "img/logo.png" -> "img/logo@2x.png".
std::wstring DoubleSizeName(const wchar_t* name) {
  const std::wstring whole(name);
  const size_t slash = whole.find_last_of(L"/\\");
  const size_t dot = whole.rfind(L'.');
  // A dot before the last separator belongs to a directory, so the suffix goes at the end:
  // "dir.v1/logo" gives "dir.v1/logo@2x".
  const size_t stem = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? whole.size() : dot;
  return whole.substr(0, stem) + L"@2x" + whole.substr(stem);
}

// The picture's pixels as drawn for `scale`: the double-size drawing from 150 % up where the
// skin has one, reduced or enlarged smoothly to the exact scale; `skinSize` is its size in skin
// pixels.
bool ReadPicture(const wchar_t* name, const wchar_t* type, UIColor mask, const UIScale& scale, UIPixelImage& decoded,
                 UISize& skinSize) {
  if (type && wcscmp(type, kColorImageType) == 0) {
    decoded = MakeColorImage(name, mask);
    skinSize = UISize{decoded.width, decoded.height};
    return true;  // a colour fills whatever it is drawn into
  }
  int32_t drawnAt = 1;
  std::string bytes;
  std::wstring error;
  // A double-size drawing is looked for only for untyped pictures. A missing one is skipped
  // silently, one that cannot be decoded is logged, and in both cases the plain picture is read
  // instead.
  if (scale.PictureScale() == 2 && !(type && *type)) {
    std::wstring unused;
    if (ReadImageBytes(DoubleSizeName(name).c_str(), nullptr, bytes, unused)) {
      if (DecodeImageBytes(bytes.data(), bytes.size(), mask, decoded, error))
        drawnAt = 2;
      else
        LOG_PRINTW(kLog_Warn, L"picture \"%s\": its double-size drawing is not used: %s", name, error.c_str());
    }
  }
  if (drawnAt == 1 && (!ReadImageBytes(name, type, bytes, error) ||
                       !DecodeImageBytes(bytes.data(), bytes.size(), mask, decoded, error))) {
    LOG_PRINTW(kLog_Warn, L"picture \"%s\" not loaded: %s", name, error.c_str());
    return false;
  }
  skinSize = UISize{(decoded.width + drawnAt - 1) / drawnAt, (decoded.height + drawnAt - 1) / drawnAt};
  // At 150 %, a 64-pixel double-size drawing counts as 32 skin pixels and is reduced to the 48
  // device pixels shown.
  const UISize shown = scale.Px(skinSize);
  if (shown.cx == decoded.width && shown.cy == decoded.height) return true;
  // A target of at least one pixel each way keeps a tiny scale from asking for an empty picture.
  UIPixelImage resized = ResizePicture(decoded, std::max(shown.cx, 1), std::max(shown.cy, 1));
  if (resized.pixels.empty()) {
    LOG_PRINTW(kLog_Warn, L"picture \"%s\" not loaded: it cannot be shown at %d x %d", name, shown.cx, shown.cy);
    return false;
  }
  decoded = std::move(resized);
  return true;
}

std::shared_ptr<UIImageInfo> LoadImage(const wchar_t* name, const wchar_t* type, UIColor mask, const UIScale& scale) {
  if (!name || !*name) return nullptr;
  UIPixelImage decoded;
  UISize skinSize;
  if (!ReadPicture(name, type, mask, scale, decoded, skinSize)) return nullptr;
  auto image = std::make_shared<UIImageInfo>();
  image->bitmap = native::CreatePixelBitmap(decoded.width, decoded.height, &image->pixels);
  if (!image->bitmap) {
    LOG_PRINTW(kLog_Warn, L"picture \"%s\" not loaded: no bitmap of %d x %d", name, decoded.width, decoded.height);
    return nullptr;
  }
  std::copy(decoded.pixels.begin(), decoded.pixels.end(), image->pixels);
  image->width = decoded.width;
  image->height = decoded.height;
  image->skinWidth = skinSize.cx;
  image->skinHeight = skinSize.cy;
  image->hasAlpha = decoded.hasAlpha;
  image->resourceType = type;
  image->mask = mask;
  return image;
}

}  // namespace

UIImageInfo::~UIImageInfo() { native::DeletePixelBitmap(bitmap); }

UIImagePtr DecodeImage(const wchar_t* name, const wchar_t* type, UIColor mask, const UIScale& scale) {
  return LoadImage(name, type, mask, scale);
}

CImageCache& CImageCache::Shared() {
  static CImageCache cache;
  return cache;
}

UIImagePtr CImageCache::Add(const wchar_t* name, const wchar_t* type, UIColor mask, bool useAdjustment,
                            const UIColorAdjustment& adjustment, const UIScale& scale) {
  std::shared_ptr<UIImageInfo> image = LoadImage(name, type, mask, scale);
  if (!image) return nullptr;
  image->useAdjustment = useAdjustment;
  if (useAdjustment) {
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    // The untouched pixels are kept so that Readjust always starts from them; otherwise each new
    // adjustment would be applied on top of the last one.
    image->unadjusted.assign(image->pixels, image->pixels + count);
    AdjustPremultipliedPixels(image->unadjusted.data(), image->pixels, count, adjustment);
  }
  // A picture added again under the same name replaces the entry; a failed load leaves the old
  // entry in place.
  images_[name] = image;
  return image;
}

void CImageCache::Readjust(const UIColorAdjustment& adjustment) {
  for (auto& [name, image] : images_) {
    if (!image->useAdjustment) continue;
    AdjustPremultipliedPixels(image->unadjusted.data(), image->pixels, image->unadjusted.size(), adjustment);
  }
}

UIImagePtr CImageCache::Find(const wchar_t* name) const {
  if (!name) return nullptr;
  auto it = images_.find(name);
  return it == images_.end() ? nullptr : it->second;
}

bool CImageCache::Remove(const wchar_t* name) { return name && images_.erase(name) > 0; }

void CImageCache::RemoveAll() { images_.clear(); }

void UIDrawInfo::SetDescription(const wchar_t* description) {
  // A null description counts as empty; an unchanged one keeps the linked picture and any
  // remembered failure.
  if (description_ == (description ? description : L"")) return;
  description_ = description;
  ParseImageDescription(description_, parsed_);
  // A new description drops the link and the failure, so the next Resolve looks the picture up
  // again.
  image_.reset();
  failed_ = false;
}

UIImagePtr UIDrawInfo::Resolve(CWindowManagerUI& manager) {
  // The link is weak, so a picture that no owner holds any more is looked up again.
  if (UIImagePtr image = image_.lock()) return image;
  if (failed_ || description_.IsEmpty()) return nullptr;
  UIImagePtr image = manager.LookupImage(parsed_.name, parsed_.type, parsed_.mask, parsed_.hsl);
  if (!image) {
    // The failure is remembered so that later paints do not ask again until the description
    // changes.
    failed_ = true;
    return nullptr;
  }
  image_ = image;
  return image;
}

}  // namespace SkinUI
