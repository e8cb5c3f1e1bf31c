/*
 * Owns one font record per id plus an optional default, each holding a native handle made from its
 * skin-pixel size at the table's scale. FillFont deletes a record's handle and makes it again; it
 * does this when a font is added, when the default is set and when the table is rescaled.
 */
#include "skin_ui/window/FontTable.h"

#include "skin_ui/window/NativeWindowOps.h"

namespace SkinUI {

namespace {

void FillFont(UIFontInfo& font, const wchar_t* face, int32_t size, bool bold, bool underline, bool italic,
              const UIScale& scale) {
  native::DeleteUIFont(font.handle);
  font.face.Assign(face ? face : L"", kMaxFontFaceLength);
  font.size = size;
  font.bold = bold;
  font.underline = underline;
  font.italic = italic;
  font.handle = native::CreateUIFont(font.face, scale.Px(size), bold, underline, italic);
  // The metrics were measured with the old handle, so they are reset to be measured again.
  font.metrics = UITextMetrics{};
}

void Remake(UIFontInfo& font, const UIScale& scale) {
  // The face is copied first because FillFont assigns font.face from the string it is passed,
  // which would otherwise be that same string.
  const CUIString face = font.face;
  FillFont(font, face, font.size, font.bold, font.underline, font.italic, scale);
}

}  // namespace

const UIFontInfo* UIFontTable::Add(int id, const wchar_t* face, int32_t size, bool bold, bool underline, bool italic) {
  if (id < 0) return nullptr;
  UIFontInfo& font = fonts_[id];
  FillFont(font, face, size, bold, underline, italic, scale_);
  return &font;
}

const UIFontInfo* UIFontTable::SetDefault(const wchar_t* face, int32_t size, bool bold, bool underline, bool italic) {
  FillFont(default_, face, size, bold, underline, italic, scale_);
  hasDefault_ = true;
  return &default_;
}

UIFontInfo* UIFontTable::Find(int id) {
  auto it = fonts_.find(id);
  return it == fonts_.end() ? nullptr : &it->second;
}

void UIFontTable::SetScale(const UIScale& scale) {
  // An unchanged scale keeps the existing handles.
  if (scale == scale_) return;
  scale_ = scale;
  for (auto& [id, font] : fonts_) Remake(font, scale_);
  if (hasDefault_) Remake(default_, scale_);
}

void UIFontTable::Clear() {
  for (auto& [id, font] : fonts_) native::DeleteUIFont(font.handle);
  fonts_.clear();
  native::DeleteUIFont(default_.handle);
  default_ = UIFontInfo{};
  hasDefault_ = false;
}

}  // namespace SkinUI
