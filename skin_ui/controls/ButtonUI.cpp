/*
 * Turns mouse and keyboard events into state_ bits (pushed, captured, hot) and moves fadeAlpha_
 * toward 0 while hot and toward 255 otherwise, one tick of the control timer at a time. At paint
 * time it refreshes the focused and disabled bits, lists which pictures resolve, and lets
 * ChooseButtonLook pick what to draw. Text colour follows the same bits. Skin attributes are tried
 * against kButtonAttributes before the label's.
 */
#include "skin_ui/controls/ButtonUI.h"

#include <algorithm>
#include <cwchar>

#include "log/Logger.h"
#include "skin_ui/core/AttributeTable.h"
#include "skin_ui/core/UIMessages.h"
#include "skin_ui/draw/ImageDescription.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

template <ButtonPicture Picture>
void SetPictureAttribute(CButtonUI& button, const wchar_t* value) {
  button.SetPicture(Picture, value);
}

using attr::Set;

constexpr UIAttribute<CButtonUI> kButtonAttributes[] = {
    {L"normalimage", SetPictureAttribute<ButtonPicture::kNormal>},
    {L"hotimage", SetPictureAttribute<ButtonPicture::kHot>},
    {L"pushedimage", SetPictureAttribute<ButtonPicture::kPushed>},
    {L"focusedimage", SetPictureAttribute<ButtonPicture::kFocused>},
    {L"disabledimage", SetPictureAttribute<ButtonPicture::kDisabled>},
    {L"foreimage", SetPictureAttribute<ButtonPicture::kFore>},
    {L"hotforeimage", SetPictureAttribute<ButtonPicture::kHotFore>},
    {L"pushedforeimage", SetPictureAttribute<ButtonPicture::kPushedFore>},
    {L"fivestatusimage", Set<&CButtonUI::SetFiveStatusImage, attr::Text>},
    {L"fadedelta", Set<&CButtonUI::SetFadeStep, attr::Number>},
    {L"hotbkcolor", Set<&CButtonUI::SetHotBkColor, attr::Color>},
    {L"hottextcolor", Set<&CButtonUI::SetHotTextColor, attr::Color>},
    {L"pushedtextcolor", Set<&CButtonUI::SetPushedTextColor, attr::Color>},
    {L"focusedtextcolor", Set<&CButtonUI::SetFocusedTextColor, attr::Color>},
};

// `description` with `source` as the part of the picture shown.
CUIString WithSource(const wchar_t* description, const UIRect& source) {
  UIImageDescription parsed;
  ParseImageDescription(description, parsed);
  CUIString result;
  // A name equal to the whole string means a bare file name, so it is wrapped as file='...' before
  // the source is added: "b.png" with 0,0,20,30 gives "file='b.png' source='0,0,20,30'".
  if (parsed.name == description) {
    result = L"file='";
    result += description;
    result += L"'";
  } else {
    result = description;
  }
  wchar_t key[80];
  swprintf(key, sizeof key / sizeof key[0], L" source='%d,%d,%d,%d'", source.left, source.top, source.right,
           source.bottom);
  result += key;
  return result;
}

}  // namespace

CButtonUI::CButtonUI() { textStyle_ = kTextCenter | kTextVCenter | kTextSingleLine; }

void* CButtonUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Button") == 0) return this;
  return CLabelUI::GetInterface(name);
}

uint32_t CButtonUI::GetControlTraits() const {
  // A tab stop only when keyboard-enabled; the hand cursor only when enabled.
  return (IsKeyboardEnabled() ? uint32_t{kControlTraitTabStop} : 0u) |
         (IsEnabled() ? uint32_t{kControlTraitSetCursor} : 0u);
}

bool CButtonUI::Activate() {
  // The click is sent only if the base activation succeeds.
  if (!CControlUI::Activate()) return false;
  if (manager_) manager_->SendNotification(this, kNotifyClick);
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Clearing every bit, captured included, means a release after disabling mid-press does not
  // click.
  if (!enabled) state_ = 0;
}

UIDrawInfo& CButtonUI::PictureInfo(ButtonPicture picture) {
  // The fore picture is the inherited foreImage_, not an entry of pictures_.
  if (picture == ButtonPicture::kFore) return foreImage_;
  return pictures_[static_cast<int>(picture)];
}

void CButtonUI::SetPicture(ButtonPicture picture, const wchar_t* description) {
  // kCount would index past pictures_.
  if (picture == ButtonPicture::kCount) return;
  UIDrawInfo& info = PictureInfo(picture);
  // An unchanged description (null counts as empty) skips the repaint.
  if (info.GetDescription() == (description ? description : L"")) return;
  info.SetDescription(description);
  Invalidate();
}

void CButtonUI::SetFiveStatusImage(const wchar_t* description) {
  UIDrawInfo whole;
  whole.SetDescription(description);
  // Without a manager the picture cannot resolve, so no strip is set.
  const UIImagePtr image = manager_ ? whole.Resolve(*manager_) : nullptr;
  if (!image) {
    LOG_PRINTW(kLog_Warn, L"fivestatusimage \"%s\" not used: the picture cannot be had", description);
    return;
  }
  // In the picture's skin pixels, as a description's source is.
  const int32_t strip = image->skinWidth / 5;
  if (strip <= 0) {
    LOG_PRINTW(kLog_Warn, L"fivestatusimage \"%s\" not used: %d pixels wide, less than five strips", description,
               image->skinWidth);
    return;
  }
  constexpr ButtonPicture kStripOrder[] = {ButtonPicture::kNormal, ButtonPicture::kPushed, ButtonPicture::kHot,
                                           ButtonPicture::kFocused, ButtonPicture::kDisabled};
  // Strip i covers i*strip to (i+1)*strip; with 20-pixel strips, the hot picture (i = 2) takes
  // source 40,0,60,h.
  for (int i = 0; i < 5; ++i)
    SetPicture(kStripOrder[i], WithSource(description, UIRect{i * strip, 0, (i + 1) * strip, image->skinHeight}));
  // Only a floating control with no fixed size takes one strip's size.
  if (float_ && fixedWidth_ == 0 && fixedHeight_ == 0) {
    SetFixedWidth(strip);
    SetFixedHeight(image->skinHeight);
  }
}

// Clamped before narrowing, so 300 becomes 255 and -5 becomes 0.
void CButtonUI::SetFadeStep(int32_t step) { fadeStep_ = static_cast<uint8_t>(std::clamp(step, 0, 255)); }

void CButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!ApplyAttribute(kButtonAttributes, *this, name, value)) CLabelUI::SetAttribute(name, value);
}

UISize CButtonUI::MeasureSize(UISize) { return MeasureFontLine(); }

void CButtonUI::StartFade() {
  // A zero step starts no timer, so fadeAlpha_ stays as it is.
  if (fadeStep_ != 0 && manager_) manager_->SetTimer(this, kFadeTimer, kFadeIntervalMs);
}

void CButtonUI::FadeTick() {
  const int target = (state_ & kButtonHot) ? 0 : 255;
  const int step = target < fadeAlpha_ ? -fadeStep_ : fadeStep_;
  // Stepping never passes the target: hot from 255 with step 40 goes 215, 175, … 15, then max(0,
  // -25) = 0, and the timer stops.
  const int next = target < fadeAlpha_ ? std::max(target, fadeAlpha_ + step) : std::min(target, fadeAlpha_ + step);
  fadeAlpha_ = static_cast<uint8_t>(next);
  if (next == target && manager_) manager_->KillTimer(this, kFadeTimer);
  Invalidate();
}

void CButtonUI::HandleEvent(UIEvent& event) {
  if (PassMouseToParent(event)) return;
  // Taken once, from the event's mouse point, for every case below.
  const bool inside = item_.Contains(event.mouse);
  switch (event.type) {
    case kEventSetFocus:
    case kEventKillFocus:
      focused_ = event.type == kEventSetFocus;
      Invalidate();
      return;
    case kEventKeyDown:
      // Any other key, or a disabled button, falls through to the label.
      if (IsKeyboardEnabled() && IsEnabled() && (event.key == kKeySpace || event.key == kKeyReturn)) {
        Activate();
        return;
      }
      break;
    case kEventButtonDown:
    case kEventDblClick:
      if (!inside || !IsEnabled()) break;
      // Captured keeps later moves and the release tracked even outside the item.
      state_ |= kButtonPushed | kButtonCaptured;
      Invalidate();
      return;
    case kEventMouseMove:
      if (!(state_ & kButtonCaptured)) break;
      // Dragging out clears pushed and dragging back restores it, while captured stays.
      state_ = inside ? state_ | kButtonPushed : state_ & ~kButtonPushed;
      Invalidate();
      return;
    case kEventButtonUp:
      if (!(state_ & kButtonCaptured)) break;
      // Cleared first: the click may show a dialog or remove this button.
      state_ &= ~(kButtonPushed | kButtonCaptured);
      Invalidate();
      // A release outside only ends the press, with no click.
      if (inside && IsEnabled()) Activate();
      return;
    case kEventContextMenu:
      if (!IsMenuNotifyEnabled() || !IsEnabled()) break;
      SendNotify(kNotifyMenu, event.wParam, event.lParam);
      return;
    case kEventMouseEnter:
      if (!inside || !IsEnabled()) break;
      state_ |= kButtonHot;
      Invalidate();
      StartFade();
      return;
    case kEventMouseLeave:
      // The button stays hot and asks the manager to report the leave again; a real leave removes
      // that request.
      if (inside) {
        // A control above this one took the hover; the pointer is still over the button.
        if (manager_) manager_->AddMouseLeaveNeeded(this);
        return;
      }
      state_ &= ~kButtonHot;
      Invalidate();
      if (manager_) manager_->RemoveMouseLeaveNeeded(this);
      StartFade();
      return;
    case kEventSetCursor:
      native::SetHandCursor();
      return;
    case kEventTimer:
      if (event.wParam == kFadeTimer) {
        FadeTick();
        return;
      }
      break;
    default:
      break;
  }
  // Unhandled events, and the cases that break out above, go to the label.
  CLabelUI::HandleEvent(event);
}

void CButtonUI::RefreshStateBits() {
  state_ = IsFocused() ? state_ | kButtonFocused : state_ & ~kButtonFocused;
  state_ = IsEnabled() ? state_ & ~kButtonDisabled : state_ | kButtonDisabled;
}

ButtonLookInput CButtonUI::LookInput() {
  ButtonLookInput input;
  input.state = state_;
  for (int i = 0; i < static_cast<int>(ButtonPicture::kCount); ++i) {
    const auto picture = static_cast<ButtonPicture>(i);
    // A picture counts as available only if it resolves through the manager; with no manager
    // nothing is drawn.
    if (manager_ && PictureInfo(picture).Resolve(*manager_)) input.available |= PictureBit(picture);
  }
  input.fading = fadeStep_ != 0;
  input.fadeAlpha = fadeAlpha_;
  // A colour of 0 means unset, here and for the text colours.
  input.hotColor = hotBkColor_ != 0;
  return input;
}

void CButtonUI::PaintLook(NativeDC dc, const ButtonLook& look, UIColor selectedColor) {
  // The selected colour goes under the pictures and the hot colour over them.
  if (look.fillSelectedColor) CSkinRenderer::DrawColor(dc, paintRect_, AdjustedColor(selectedColor));
  for (int i = 0; i < look.count; ++i) {
    const ButtonPictureDraw& draw = look.draws[i];
    UIDrawAdjust adjust;
    adjust.alpha = draw.alpha;
    if (manager_) CSkinRenderer::DrawImage(dc, *manager_, item_, paintRect_, PictureInfo(draw.picture), adjust);
  }
  if (look.fillHotColor) CSkinRenderer::DrawColor(dc, paintRect_, AdjustedColor(hotBkColor_));
}

void CButtonUI::PaintStateImage(NativeDC dc) {
  RefreshStateBits();
  // A plain button passes 0, since ChooseButtonLook never sets fillSelectedColor.
  PaintLook(dc, ChooseButtonLook(LookInput()), 0);
}

void CButtonUI::PaintText(NativeDC dc) {
  RefreshStateBits();
  ResolveTextColors();
  // Colours are resolved even when there is no text to draw.
  if (text_.IsEmpty() || !manager_) return;
  UIColor color = IsEnabled() ? textColor_ : disabledTextColor_;
  // Pushed wins over hot, and hot over focused; a state whose colour is 0 gives way to the next,
  // so a pushed button with only a hot colour set uses the hot colour.
  if ((state_ & kButtonPushed) && pushedTextColor_ != 0)
    color = pushedTextColor_;
  else if ((state_ & kButtonHot) && hotTextColor_ != 0)
    color = hotTextColor_;
  else if ((state_ & kButtonFocused) && focusedTextColor_ != 0)
    color = focusedTextColor_;
  DrawText(dc, TextRect(), color);
}

}  // namespace SkinUI
