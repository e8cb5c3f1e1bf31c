#pragma once
// Pictures of the skins: loading one (from the skin archive or disk, a plain file, a typed
// resource or a colour) into a bitmap of premultiplied pixels, the caches that keep them by name
// (one per window and one for the process), and the draw record each image attribute of a
// control keeps.
//
// The caches own their pictures through shared pointers and draw records only observe them:
// replacing or removing a cached picture frees it once no draw is using it, and a record that
// pointed at it resolves its name again on the next draw instead of drawing freed pixels.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "skin_ui/core/UIDefs.h"
#include "skin_ui/core/UIScale.h"
#include "skin_ui/core/UIString.h"
#include "skin_ui/draw/ColorAdjust.h"
#include "skin_ui/draw/ImageDescription.h"

namespace SkinUI {

class CWindowManagerUI;

struct UIImageInfo {
  UIImageInfo() = default;
  UIImageInfo(const UIImageInfo&) = delete;
  UIImageInfo& operator=(const UIImageInfo&) = delete;
  ~UIImageInfo();

  NativeBitmap bitmap = nullptr;  // 32-bit, top-down; its pixels are `pixels`
  uint32_t* pixels = nullptr;     // 0xAARRGGBB, premultiplied
  int32_t width = 0;              // device pixels, as drawn at the scale it was loaded for
  int32_t height = 0;
  int32_t skinWidth = 0;  // the same in skin pixels: what a control sized by the picture takes
  int32_t skinHeight = 0;
  bool hasAlpha = false;
  bool useAdjustment = false;        // loaded for colour adjustment (`hsl`)
  std::vector<uint32_t> unadjusted;  // the pixels as loaded, when adjusted
  CUIString resourceType;
  UIColor mask = 0;
};

using UIImagePtr = std::shared_ptr<const UIImageInfo>;

// Loads a picture for a window at `scale`. `type` "*COLOR*": the name is a colour. Another type:
// the name is a resource of that type in the module holding the toolkit's resources. No type:
// the name is read through the skin archive's rules (without the skin files' 4 MiB limit) and,
// failing that, as a file path; from 150 % up its drawing at twice the size, "NAME@2x.EXT"
// beside it, is taken where there is one. The pixels are those of the picture at the scale
// (the nearer drawing resized smoothly where it was drawn for another), so the image pixels a
// skin names are scaled like its other lengths. Null when nothing could be read or decoded; the
// log says why.
UIImagePtr DecodeImage(const wchar_t* name, const wchar_t* type, UIColor mask, const UIScale& scale = UIScale{});

// Pictures by name, all loaded for one scale.
class CImageCache {
 public:
  // The cache the whole process shares.
  static CImageCache& Shared();

  // Loads the picture and keeps it under `name`, in place of any earlier one of that name. On
  // failure the earlier one stays and null is returned. With `useAdjustment` the picture keeps
  // its pixels as loaded and shows them adjusted by `adjustment`.
  UIImagePtr Add(const wchar_t* name, const wchar_t* type, UIColor mask, bool useAdjustment,
                 const UIColorAdjustment& adjustment = UIColorAdjustment{}, const UIScale& scale = UIScale{});
  // Adjusts every picture loaded with adjustment again, from its pixels as loaded.
  void Readjust(const UIColorAdjustment& adjustment);
  UIImagePtr Find(const wchar_t* name) const;
  bool Remove(const wchar_t* name);
  void RemoveAll();
  size_t GetCount() const { return images_.size(); }

 private:
  std::unordered_map<std::wstring, std::shared_ptr<UIImageInfo>> images_;
};

// The draw record of one image attribute of a control: its description and, once drawn, the
// picture it resolved to.
class UIDrawInfo {
 public:
  // A description other than the current one clears the record.
  void SetDescription(const wchar_t* description);
  const CUIString& GetDescription() const { return description_; }
  const UIImageDescription& GetParsed() const { return parsed_; }

  // The picture through the window's cache. A failed resolution is not tried again until the
  // description changes; a picture the cache has since dropped is looked up again.
  UIImagePtr Resolve(CWindowManagerUI& manager);

 private:
  CUIString description_;
  UIImageDescription parsed_;
  std::weak_ptr<const UIImageInfo> image_;
  bool failed_ = false;
};

}  // namespace SkinUI
