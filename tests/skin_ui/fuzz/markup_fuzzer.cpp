// Inline markup on any text: the tokenizer over an exactly sized buffer without terminator
// (every token must lie inside it and consume something), then the whole layout with a simple
// measure, in a rectangle and with style flags taken from the first bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "skin_ui/draw/MarkupLayout.h"
#include "skin_ui/draw/MarkupTokenizer.h"
#include "skin_ui/draw/TextFormat.h"

namespace {

using namespace SkinUI;

// Fixed-width measure: every character is 5 units wide, line height comes from the font size, and
// image sizes come from the name length, so layout runs without real fonts.
class SimpleMeasure : public IMarkupMeasure {
 public:
  UIFontStyle GetFontStyle(int font) override {
    // An out-of-range font index falls back to font 0.
    return font >= 0 && static_cast<std::size_t>(font) < fonts_.size() ? fonts_[font] : fonts_[0];
  }
  int FindOrAddFont(const UIFontStyle& style) override {
    // The table is capped at 64 entries; after that the last index, 63, is returned for any new
    // style.
    if (fonts_.size() < 64) fonts_.push_back(style);
    return static_cast<int>(fonts_.size() - 1);
  }
  // The size is masked to 0..31, so line heights range from 4 to 35.
  int32_t GetLineHeight(int font) override { return 4 + (GetFontStyle(font).size & 31); }
  int32_t MeasureText(int, const wchar_t*, int length) override { return length * 5; }
  int FitText(int, const wchar_t*, int length, int32_t width) override {
    // Characters that fit at 5 units each, e.g. width 23 with length 10 fits 4.
    return width / 5 < length ? width / 5 : length;
  }
  // Italic gives a negative trailing space of -3, so layout must cope with overhang.
  int32_t GetSpaceTrailing(int font) override { return GetFontStyle(font).italic ? -3 : 1; }
  bool GetImageSize(const UIImageDescription& image, UISize& size) override {
    if (image.name.IsEmpty()) return false;
    // Widths 7, 14, 21, 28 or 35 by name length mod 5, all 3 high; an empty name reports no size.
    size = UISize{7 * (1 + image.name.GetLength() % 5), 3};
    return true;
  }

 private:
  std::vector<UIFontStyle> fonts_{UIFontStyle{L"Sans", 12}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first three bytes choose the style and the rectangle.
  if (size < 3) return 0;
  // The low six bits of byte 0 are used as style bits; bit 6 adds kTextEndEllipsis and bit 7 adds
  // kTextCalcRect.
  const uint32_t style =
      (data[0] & 0x3F) | ((data[0] & 0x40) ? kTextEndEllipsis : 0) | ((data[0] & 0x80) ? kTextCalcRect : 0);
  // Width up to 255 * 4 = 1020 and height up to 255 * 2 = 510, including zero.
  const UIRect rect{0, 0, data[1] * 4, data[2] * 2};
  // Each remaining byte becomes one wchar_t, with no terminator after it.
  std::vector<wchar_t> text(data + 3, data + size);

  for (bool raw : {false, true}) {
    CMarkupTokenizer tokenizer(text.data(), text.size());
    std::size_t tokens = 0;
    for (MarkupToken t = tokenizer.Next(raw); t.kind != MarkupTokenKind::kEnd; t = tokenizer.Next(raw)) {
      if (t.text && (t.text < text.data() || t.text + t.length > text.data() + text.size())) std::abort();
      // More tokens than characters means some token consumed nothing, so the loop would never
      // end.
      if (++tokens > text.size()) std::abort();
    }
  }

  SimpleMeasure measure;
  MarkupOptions options;
  options.rect = rect;
  options.style = style;
  const MarkupLayout layout = LayoutMarkup(measure, text.data(), text.size(), options);
  for (const MarkupRun& run : layout.runs)
    if (run.box.right < run.box.left || run.box.bottom < run.box.top) std::abort();
  return 0;
}
