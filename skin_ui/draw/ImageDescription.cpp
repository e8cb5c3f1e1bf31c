/*
 * Scans an image description of key='value' items into a UIImageDescription. ParseImageDescription
 * cuts each key and quoted value out of the text and passes them to ApplyItem, which sets the
 * matching field. ScanState is shared between the two: it records which of file, res and color
 * last named the picture, and the last restype. The type is set from these only after the scan, so
 * restype may come before or after res.
 */
#include "skin_ui/draw/ImageDescription.h"

#include <algorithm>

#include "skin_ui/core/ValueSyntax.h"

namespace SkinUI {

namespace {

bool IsSpace(wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n'; }

const wchar_t* SkipSpaces(const wchar_t* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

// Where the name of the picture came from; the last of `file`, `res` and `color` wins.
enum class NameSource { kWholeText, kFile, kResource, kColor };

struct ScanState {
  UIImageDescription& out;
  NameSource source = NameSource::kWholeText;
  CUIString resourceType;
};

// Keys are compared exactly, and scale9 is another name for corner. fade is clamped, so '300'
// gives 255 and '-5' gives 0.
void ApplyItem(const CUIString& key, const CUIString& value, ScanState& state) {
  UIImageDescription& out = state.out;
  if (key == L"file") {
    out.name = value;
    state.source = NameSource::kFile;
  } else if (key == L"res") {
    out.name = value;
    state.source = NameSource::kResource;
  } else if (key == L"restype") {
    state.resourceType = value;
  } else if (key == L"color") {
    out.name = value;
    state.source = NameSource::kColor;
  } else if (key == L"dest") {
    out.dest = ParseRect(value);
  } else if (key == L"source") {
    out.source = ParseRect(value);
  } else if (key == L"corner" || key == L"scale9") {
    out.corner = ParseRect(value);
  } else if (key == L"mask") {
    out.mask = ParseColor(value);
  } else if (key == L"fade") {
    out.fade = static_cast<uint8_t>(std::clamp(ParseNumber(value), 0, 255));
  } else if (key == L"hole") {
    out.hole = ParseBool(value);
  } else if (key == L"xtiled") {
    out.xtiled = ParseBool(value);
  } else if (key == L"ytiled") {
    out.ytiled = ParseBool(value);
  } else if (key == L"hsl") {
    out.hsl = ParseBool(value);
  }
}

}  // namespace

void ParseImageDescription(const wchar_t* text, UIImageDescription& out) {
  out = UIImageDescription{};
  if (!text) return;
  // A text whose first item is not well formed, such as a bare img/a.png, stops the scan at once
  // and keeps this whole text as the name.
  out.name = text;
  ScanState state{out, NameSource::kWholeText, CUIString()};
  const wchar_t* p = text;
  for (;;) {
    p = SkipSpaces(p);
    const wchar_t* keyStart = p;
    while (*p && *p != L'=' && !IsSpace(*p)) ++p;
    const CUIString key(keyStart, static_cast<int>(p - keyStart));
    p = SkipSpaces(p);
    if (*p != L'=') break;
    p = SkipSpaces(p + 1);
    if (*p != L'\'') break;
    const wchar_t* valueStart = ++p;
    while (*p && *p != L'\'') ++p;
    if (*p != L'\'') break;
    const CUIString value(valueStart, static_cast<int>(p - valueStart));
    ++p;
    if (!value.IsEmpty()) ApplyItem(key, value, state);
    // The scan goes on only when a space follows the quote and more text follows that space. Extra
    // spaces are skipped at the top of the loop. A tab, any other character, or a single trailing
    // space ends the scan.
    if (p[0] != L' ' || p[1] == L'\0') break;
    ++p;
  }
  // restype is used only when res named the picture last. A file, or the whole text, keeps the
  // default empty type.
  if (state.source == NameSource::kResource)
    out.type = state.resourceType;
  else if (state.source == NameSource::kColor)
    out.type = kColorImageType;
}

}  // namespace SkinUI
