/*
 * Implements the container controls. CContainerUI owns its children in items_, deletes them when
 * it is deleted, and keeps their manager, parent and visibility in step with its own. Any change
 * to the list, inset, padding or alignment marks it for layout. Layout happens in SetPos: the
 * plain container gives each child the whole inner rectangle, the vertical and horizontal layouts
 * stack children through LayOutBox with a BoxAxis that says which coordinate is which, and the tab
 * layout places only the page at selected_. All of them place float children through
 * PlaceFloatChild, and FindControl and PaintControl walk the children in list order, or in reverse
 * for kFindTopFirst.
 */
#include "skin_ui/window/ContainerUI.h"

#include <algorithm>
#include <cwchar>

#include "skin_ui/core/AttributeTable.h"
#include "skin_ui/core/ValueSyntax.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

// items_ stores untyped pointers; each is a CControlUI added through AddAt.
CControlUI* Child(const CUIPtrArray& items, int index) { return static_cast<CControlUI*>(items.GetAt(index)); }

// When the limits cross, low wins: Clamp(5, 10, 8) is max(10, min(5, 8)) = 10, so a minimum beats
// a maximum.
int64_t Clamp(int64_t value, int64_t low, int64_t high) { return std::max(low, std::min(value, high)); }

// Layout arithmetic is done in 64 bits, so sums of lengths and paddings cannot overflow; only here
// is it narrowed back through Saturate.
UISize Size(int64_t cx, int64_t cy) { return UISize{Saturate(cx), Saturate(cy)}; }

UIRect Rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return UIRect{Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
}

// The vertical and horizontal layouts are one algorithm: children are stacked along the main axis
// and stretched or aligned across it. This reads and writes rectangles, sizes and child limits by
// axis, so the algorithm is written once.
class BoxAxis {
 public:
  // A horizontal row stretches every child without a fixed width, whatever its measured width; a
  // vertical column asks each child and stretches only those that measure a height of 0.
  static BoxAxis Vertical() { return BoxAxis(true, false); }
  // The vertical layout measures and stretches only zero results; the horizontal layout stretches
  // every child without a fixed width.
  static BoxAxis Horizontal() { return BoxAxis(false, true); }

  // Whether a child with no fixed main length always shares the free space: it is not measured
  // for the fixed total, and what it measures later does not count.
  bool StretchesUnfixed() const { return stretchesUnfixed_; }

  // "Main" is the stacking direction: top and bottom in a column, left and right in a row; "cross"
  // is the other direction.
  int32_t MainLead(const UIRect& r) const { return vertical_ ? r.top : r.left; }
  int32_t MainTrail(const UIRect& r) const { return vertical_ ? r.bottom : r.right; }
  int32_t CrossLead(const UIRect& r) const { return vertical_ ? r.left : r.top; }
  int32_t CrossTrail(const UIRect& r) const { return vertical_ ? r.right : r.bottom; }
  int32_t MainLength(const UIRect& r) const { return vertical_ ? r.Height() : r.Width(); }
  int32_t CrossLength(const UIRect& r) const { return vertical_ ? r.Width() : r.Height(); }

  int32_t Main(UISize size) const { return vertical_ ? size.cy : size.cx; }
  // The main length comes first and is swapped into place for a column: vertically MakeSize(30,
  // 100) gives cx = 100, cy = 30.
  UISize MakeSize(int64_t main, int64_t cross) const { return vertical_ ? Size(cross, main) : Size(main, cross); }
  UIRect MakeRect(int64_t mainLead, int64_t crossLead, int64_t mainTrail, int64_t crossTrail) const {
    return vertical_ ? Rect(crossLead, mainLead, crossTrail, mainTrail)
                     : Rect(mainLead, crossLead, mainTrail, crossTrail);
  }

  // Child limits read along either axis, so one loop serves both layouts.
  int32_t FixedMain(const CControlUI* c) const { return vertical_ ? c->GetFixedHeight() : c->GetFixedWidth(); }
  int32_t MinMain(const CControlUI* c) const { return vertical_ ? c->GetMinHeight() : c->GetMinWidth(); }
  int32_t MaxMain(const CControlUI* c) const { return vertical_ ? c->GetMaxHeight() : c->GetMaxWidth(); }
  int32_t FixedCross(const CControlUI* c) const { return vertical_ ? c->GetFixedWidth() : c->GetFixedHeight(); }
  int32_t MinCross(const CControlUI* c) const { return vertical_ ? c->GetMinWidth() : c->GetMinHeight(); }
  int32_t MaxCross(const CControlUI* c) const { return vertical_ ? c->GetMaxWidth() : c->GetMaxHeight(); }
  // A child's size limits as the box layouts use them: a fixed size is its own maximum.
  int32_t LimitMain(const CControlUI* c) const { return FixedMain(c) > 0 ? FixedMain(c) : MaxMain(c); }
  int32_t LimitCross(const CControlUI* c) const { return FixedCross(c) > 0 ? FixedCross(c) : MaxCross(c); }

 private:
  // Only the two factories build an axis, so the two settings always come in one of the two
  // combinations above.
  BoxAxis(bool vertical, bool stretchesUnfixed) : vertical_(vertical), stretchesUnfixed_(stretchesUnfixed) {}

  bool vertical_;
  bool stretchesUnfixed_;
};

enum class CrossPlacement { kLead, kCenter, kTrail };

// Reads a layout's alignment setting for its cross axis; values other than the two named ones
// keep children at the leading edge.
CrossPlacement PlacementOf(int align, int centerValue, int trailValue) {
  // A row passes its vertical alignment and a column its horizontal one.
  if (align == centerValue) return CrossPlacement::kCenter;
  if (align == trailValue) return CrossPlacement::kTrail;
  return CrossPlacement::kLead;
}

// Places the visible children of a box layout inside its client area `rc`: children that measure
// a main length keep it, the others share what is left, the last of them taking the remainder of
// the integer division.
void LayOutBox(CContainerUI& box, const CUIPtrArray& items, const UIRect& rc, int64_t childPadding, const BoxAxis& axis,
               CrossPlacement placement) {
  // An empty box places nothing; lengths are worked out only for visible children that are not
  // float.
  if (items.IsEmpty()) return;
  const int64_t mainSpace = axis.MainLength(rc);
  const int64_t crossSpace = axis.CrossLength(rc);

  int adjustables = 0;
  int placed = 0;
  int64_t fixedTotal = 0;
  // First pass: adds up the main lengths that stay fixed, counts the children that will share the
  // free space, and counts the placed children for the gaps.
  for (int i = 0; i < items.GetSize(); ++i) {
    CControlUI* child = Child(items, i);
    if (!child->IsVisible() || child->IsFloat()) continue;
    ++placed;
    const UIRect p = child->GetPadding();
    int64_t length = 0;
    // In a row, a child with no fixed width is not measured at all and only its padding counts.
    if (axis.StretchesUnfixed() && axis.FixedMain(child) == 0) {
      ++adjustables;
    } else {
      const int64_t crossRoom = crossSpace - axis.CrossLead(p) - axis.CrossTrail(p);
      // Measured within the whole main space and the cross space left inside its padding, both
      // capped by the child's fixed size or maximum.
      const UISize size = child->MeasureSize(axis.MakeSize(std::min<int64_t>(mainSpace, axis.LimitMain(child)),
                                                           std::min<int64_t>(crossRoom, axis.LimitCross(child))));
      // A measured main length of 0 means "no preference", so the child shares the free space.
      if (axis.Main(size) == 0)
        ++adjustables;
      else
        length = Clamp(axis.Main(size), axis.MinMain(child), axis.MaxMain(child));
    }
    // Padding counts for every child, even a sharing one with length 0.
    fixedTotal += length + axis.MainLead(p) + axis.MainTrail(p);
  }
  // N placed children have N - 1 gaps between them.
  if (placed > 0) fixedTotal += int64_t{placed - 1} * childPadding;
  // Each sharing child's share rounds down and is never negative; with 100 free and 3 sharing
  // children it is 33.
  const int64_t expand = adjustables > 0 ? std::max<int64_t>(0, (mainSpace - fixedTotal) / adjustables) : 0;

  // Second pass: `pos` is the next free coordinate, `remaining` the space left from it to the end,
  // and `remainingFixed` the fixed lengths, paddings and gaps still to come after this child.
  int64_t pos = axis.MainLead(rc);
  int64_t remaining = mainSpace;
  int64_t remainingFixed = fixedTotal;
  int adjusted = 0;
  int counted = 0;
  for (int i = 0; i < items.GetSize(); ++i) {
    CControlUI* child = Child(items, i);
    if (!child->IsVisible()) continue;
    // Float children are placed against the container only and take no room in the stack.
    if (child->IsFloat()) {
      box.PlaceFloatChild(i);
      continue;
    }
    ++counted;
    const UIRect p = child->GetPadding();
    remaining -= axis.MainLead(p);
    remainingFixed -= int64_t{axis.MainLead(p)} + axis.MainTrail(p);
    if (counted > 1) remainingFixed -= childPadding;
    const int64_t crossRoom = crossSpace - axis.CrossLead(p) - axis.CrossTrail(p);
    const int64_t limitCross = axis.LimitCross(child);
    const UISize size = child->MeasureSize(
        axis.MakeSize(std::min<int64_t>(remaining, axis.LimitMain(child)), std::min<int64_t>(crossRoom, limitCross)));
    int64_t length;
    if ((axis.StretchesUnfixed() && axis.FixedMain(child) == 0) || axis.Main(size) == 0) {
      ++adjusted;
      // The last sharing child takes all that is left after the fixed part still to come, so
      // rounding is not lost: with 100 and 3 sharing children, the first two get 33 and the last
      // gets 100 - 33 - 33 = 34.
      length = adjusted == adjustables ? std::max<int64_t>(0, remaining - axis.MainTrail(p) - remainingFixed) : expand;
      length = Clamp(length, axis.MinMain(child), axis.MaxMain(child));
    } else {
      length = Clamp(axis.Main(size), axis.MinMain(child), axis.MaxMain(child));
      // A fixed child's length is removed from what still lies ahead, so the last sharing child
      // does not reserve room for it.
      remainingFixed -= length;
    }
    // The measured cross size is not used: a child is as thick as its fixed size or maximum,
    // capped by the room inside its padding and raised to its minimum. With 200 room, a maximum of
    // 9999 gives 200 and a fixed 50 gives 50.
    int64_t thickness = limitCross;
    if (thickness == 0) thickness = crossRoom;
    thickness = std::max<int64_t>(thickness, 0);
    thickness = std::min(thickness, std::min<int64_t>(crossRoom, limitCross));
    thickness = std::max<int64_t>(thickness, axis.MinCross(child));

    int64_t cross;
    // Centring uses the box's middle and ignores the child's padding: a cross span of 0 to 200
    // with thickness 50 gives 100 - 25 = 75.
    if (placement == CrossPlacement::kCenter)
      cross = (int64_t{axis.CrossLead(rc)} + axis.CrossTrail(rc)) / 2 - thickness / 2;
    else if (placement == CrossPlacement::kTrail)
      cross = int64_t{axis.CrossTrail(rc)} - axis.CrossTrail(p) - thickness;
    else
      cross = int64_t{axis.CrossLead(rc)} + axis.CrossLead(p);
    const int64_t lead = pos + axis.MainLead(p);
    child->SetPos(axis.MakeRect(lead, cross, lead + length, cross + thickness), false);
    // The leading padding was already subtracted from `remaining` before the measurement, so only
    // the rest is taken off here.
    pos += length + axis.MainLead(p) + axis.MainTrail(p) + childPadding;
    remaining -= length + axis.MainTrail(p) + childPadding;
  }
}

}  // namespace

CContainerUI::~CContainerUI() {
  // The container owns its children: each is deleted with it, whatever autoDestroy_ says.
  for (int i = 0; i < items_.GetSize(); ++i) Child(items_, i)->Delete();
  items_.Empty();
}

void* CContainerUI::GetInterface(const wchar_t* name) {
  // Answers the two container names with the matching pointer; every other name, and a null name,
  // goes to the base control.
  if (name && wcscmp(name, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
  if (name && wcscmp(name, L"Container") == 0) return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const { return Child(items_, index); }

int CContainerUI::GetItemIndex(CControlUI* control) const { return items_.Find(control); }

bool CContainerUI::MoveItem(CControlUI* control, int newIndex) {
  // newIndex is the position in the list after the move: moving A of [A, B, C] to 2 gives [B, C,
  // A].
  const int index = items_.Find(control);
  if (index < 0 || newIndex < 0 || newIndex >= items_.GetSize()) return false;
  if (index == newIndex) return true;
  items_.Remove(index);
  items_.InsertAt(newIndex, control);
  MarkForLayout();
  return true;
}

bool CContainerUI::MoveItems(CControlUI* first, int count, int newIndex) {
  const int index = items_.Find(first);
  // The moved run stays together and starts at newIndex in the list that results: moving A and B
  // of [A, B, C, D] to 2 gives [C, D, A, B].
  if (index < 0 || count <= 0 || index + count > items_.GetSize() || newIndex < 0 ||
      newIndex + count > items_.GetSize())
    return false;
  CUIPtrArray run;
  for (int i = 0; i < count; ++i) run.Add(items_.GetAt(index));
  for (int i = 0; i < count; ++i) items_.Remove(index);
  for (int i = 0; i < count; ++i) items_.InsertAt(newIndex + i, run.GetAt(i));
  MarkForLayout();
  return true;
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, items_.GetSize()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // index may equal the count, which appends; a null control or an index out of range adds
  // nothing.
  if (!control || index < 0 || index > items_.GetSize()) return false;
  // With a manager the control is initialised into it with this container as parent; without one,
  // only the parent is recorded.
  if (manager_)
    manager_->InitControls(control, this);
  else
    control->SetManager(nullptr, this, false);
  // A child added to a hidden container is told its parent is hidden, so it reports itself not
  // visible.
  if (IsVisible())
    MarkForLayout();
  else
    control->SetParentVisible(false);
  return items_.InsertAt(index, control);
}

void CContainerUI::DestroyRemoved(CControlUI* control) {
  // With autoDestroy_ off, the removed control is left alive and the caller owns it.
  if (!autoDestroy_) return;
  // With delayed destruction the manager deletes it later from its queue; without a manager it is
  // deleted at once.
  if (delayedDestroy_ && manager_)
    manager_->QueueForDeletion(control);
  else
    control->Delete();
}

bool CContainerUI::Remove(CControlUI* control, bool keepAlive) {
  const int index = items_.Find(control);
  if (index < 0) return false;
  items_.Remove(index);
  MarkForLayout();
  if (!keepAlive) DestroyRemoved(control);
  return true;
}

bool CContainerUI::RemoveAt(int index, bool keepAlive) {
  CControlUI* control = GetItemAt(index);
  return control && Remove(control, keepAlive);
}

void CContainerUI::RemoveAll() {
  // items_ is emptied before any child is destroyed, so nothing destroyed is still listed while
  // deletion runs.
  CUIPtrArray removed(items_);
  items_.Empty();
  for (int i = 0; i < removed.GetSize(); ++i) DestroyRemoved(Child(removed, i));
  MarkForLayout();
}

void CContainerUI::SetInset(UIRect inset) {
  inset_ = inset;
  MarkForLayout();
}

void CContainerUI::SetChildPadding(int32_t padding) {
  // A negative padding becomes 0.
  childPadding_ = std::max(padding, 0);
  MarkForLayout();
}

void CContainerUI::SetChildAlign(int align) {
  childAlign_ = align;
  MarkForLayout();
}

void CContainerUI::SetChildVAlign(int align) {
  childVAlign_ = align;
  MarkForLayout();
}

void CContainerUI::PlaceFloatChild(int index) {
  CControlUI* child = GetItemAt(index);
  if (!child || !child->IsVisible() || !child->IsFloat()) return;
  // A float child is placed from its ratios of the container's own width and height, plus its
  // offset; right and bottom also add its fixed width and height.
  const int32_t w = item_.Width();
  const int32_t h = item_.Height();
  const UISize xy = child->GetFloatOffset();
  const UIFloatPercent pct = child->GetFloatRatio();
  child->SetPos(Rect(int64_t{ScaleByFraction(w, pct.left)} + xy.cx, int64_t{ScaleByFraction(h, pct.top)} + xy.cy,
                     int64_t{ScaleByFraction(w, pct.right)} + xy.cx + child->GetFixedWidth(),
                     int64_t{ScaleByFraction(h, pct.bottom)} + xy.cy + child->GetFixedHeight()),
                false);
}

void CContainerUI::ScaleChanged() {
  // Children first, then the container's own scaled values.
  for (int i = 0; i < items_.GetSize(); ++i) Child(items_, i)->ScaleChanged();
  CControlUI::ScaleChanged();
}

void CContainerUI::SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init) {
  // Children get this container as parent before the container takes the manager itself.
  for (int i = 0; i < items_.GetSize(); ++i) Child(items_, i)->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

UIRect CContainerUI::GetInnerRect() const {
  const UIRect inset = GetInset();
  // The container's rectangle shrunk by the inset on each side, computed in 64 bits.
  return Rect(int64_t{item_.left} + inset.left, int64_t{item_.top} + inset.top, int64_t{item_.right} - inset.right,
              int64_t{item_.bottom} - inset.bottom);
}

void CContainerUI::SetPos(UIRect rect, bool invalidate) {
  CControlUI::SetPos(rect, invalidate);
  const UIRect client = GetInnerRect();
  for (int i = 0; i < items_.GetSize(); ++i) {
    CControlUI* child = Child(items_, i);
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloatChild(i);
      continue;
    }
    // Every non-float child is anchored at the inner rectangle's top-left corner and fills it
    // within its own limits, so children overlap; their padding is ignored here.
    const int64_t w = Clamp(client.Width(), child->GetMinWidth(), child->GetMaxWidth());
    const int64_t h = Clamp(client.Height(), child->GetMinHeight(), child->GetMaxHeight());
    child->SetPos(Rect(client.left, client.top, client.left + w, client.top + h), false);
  }
}

void CContainerUI::Move(UISize offset, bool invalidate) {
  CControlUI::Move(offset, invalidate);
  for (int i = 0; i < items_.GetSize(); ++i) {
    CControlUI* child = Child(items_, i);
    // Hidden children are not moved; they get their place from the next layout.
    if (child->IsVisible()) child->Move(offset, false);
  }
}

void CContainerUI::SetVisible(bool visible) {
  // Setting the same visibility again does nothing, so the children are not visited.
  if (visible_ == visible) return;
  CControlUI::SetVisible(visible);
  // Passes the container's resulting visibility, which may still be false when its own parent is
  // hidden.
  for (int i = 0; i < items_.GetSize(); ++i) Child(items_, i)->SetParentVisible(IsVisible());
}

void CContainerUI::SetParentVisible(bool visible) {
  CControlUI::SetParentVisible(visible);
  for (int i = 0; i < items_.GetSize(); ++i) Child(items_, i)->SetParentVisible(IsVisible());
}

CControlUI* CContainerUI::FindControl(FindControlProc proc, void* data, uint32_t flags) {
  // Each filter flag can rule out the whole subtree; in a hit test `data` is the point in client
  // coordinates.
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  const bool hitTest = (flags & kFindHitTest) != 0;
  if (hitTest && !item_.Contains(*static_cast<UIPoint*>(data))) return nullptr;
  // kFindUpdateTest ends the search at a control that proc accepts, returning null.
  if ((flags & kFindUpdateTest) && proc(this, data)) return nullptr;

  // With kFindMeFirst the container itself is tried before the cover and the children; a control
  // that ignores the mouse is skipped in a hit test.
  if ((flags & kFindMeFirst) && (!hitTest || mouseEnabled_)) {
    if (CControlUI* found = proc(this, data)) return found;
  }
  // The cover is searched before the ordinary children.
  if (cover_ && (!hitTest || mouseChildEnabled_)) {
    if (CControlUI* found = cover_->FindControl(proc, data, flags)) return found;
  }
  if (!hitTest || mouseChildEnabled_) {
    const UIRect client = GetInnerRect();
    const int count = items_.GetSize();
    for (int n = 0; n < count; ++n) {
      // kFindTopFirst searches from the last child, which paints last and so lies on top.
      const int i = (flags & kFindTopFirst) ? count - 1 - n : n;
      CControlUI* found = Child(items_, i)->FindControl(proc, data, flags);
      if (!found) continue;
      // In a hit test, a non-float child found outside the inner rectangle is passed over, because
      // it is clipped there when painting.
      if (!hitTest || found->IsFloat() || client.Contains(*static_cast<UIPoint*>(data))) return found;
    }
  }
  // Without kFindMeFirst the container is the last candidate, after its children.
  if (!(flags & kFindMeFirst) && (!hitTest || mouseEnabled_)) return proc(this, data);
  return nullptr;
}

bool CContainerUI::PaintControl(NativeDC dc, const UIRect& dirty, CControlUI* stop) {
  UIRect area = dirty;
  // A dirty area not touching the container paints nothing and does not stop painting.
  if (!area.Intersect(item_)) return true;
  // The clip holds painting inside the container; the inner clip below holds the children inside
  // the inset.
  const int outerClip = native::PushClip(dc, area);
  CControlUI::PaintControl(dc, dirty, stop);
  const UIRect client = GetInnerRect();
  UIRect clientDirty = dirty;
  const bool dirtyClient = clientDirty.Intersect(client);
  int innerClip = dirtyClient ? native::PushClip(dc, client) : 0;
  bool reachedStop = false;
  for (int i = 0; i < items_.GetSize() && !reachedStop; ++i) {
    CControlUI* child = Child(items_, i);
    if (!child->IsVisible()) continue;
    UIRect meets = child->GetPos();
    if (!meets.Intersect(dirty)) continue;
    if (child->IsFloat()) {
      UIRect inItem = child->GetPos();
      if (!inItem.Intersect(item_)) continue;
      // Float children may draw over the inset: only the container's own clip holds.
      if (innerClip) native::PopClip(dc, innerClip);
      // Painting ends at the first child that returns false, which happens when the stop control
      // is reached, and false goes up to the caller.
      reachedStop = !child->Paint(dc, dirty, stop);
      if (innerClip) innerClip = native::PushClip(dc, client);
    } else {
      UIRect inClient = child->GetPos();
      if (!dirtyClient || !inClient.Intersect(client)) continue;
      reachedStop = !child->Paint(dc, dirty, stop);
    }
  }
  if (innerClip) native::PopClip(dc, innerClip);
  native::PopClip(dc, outerClip);
  return !reachedStop;
}

void CContainerUI::HandleEvent(UIEvent& event) {
  // When the container ignores the mouse, mouse events go to its parent unhandled.
  if (!mouseEnabled_ && IsMouseEvent(event.type)) {
    if (parent_) parent_->HandleEvent(event);
    return;
  }
  // Focus events only set focused_; the base control never sees them.
  if (event.type == kEventSetFocus) {
    focused_ = true;
    return;
  }
  if (event.type == kEventKillFocus) {
    focused_ = false;
    return;
  }
  CControlUI::HandleEvent(event);
}

namespace {

// The alignment named by one of the exact words of `choices`; other values leave it unchanged.
struct AlignWord {
  const wchar_t* word;
  int align;
};

// N comes from the word table's length, so each table is searched in full without a stored count.
template <size_t N>
void SetAlign(CContainerUI& box, const wchar_t* value, const AlignWord (&choices)[N], void (CContainerUI::*set)(int)) {
  for (const AlignWord& choice : choices) {
    if (wcscmp(value, choice.word) == 0) {
      (box.*set)(choice.align);
      return;
    }
  }
}

// Exact, case-sensitive words for the skin's "childalign" and "childvalign" attributes.
constexpr AlignWord kChildAlignWords[] = {{L"left", kAlignLeft}, {L"center", kAlignCenter}, {L"right", kAlignRight}};
constexpr AlignWord kChildVAlignWords[] = {{L"top", kAlignTop}, {L"vcenter", kAlignVCenter}, {L"bottom", kAlignBottom}};

using attr::Set;

// Maps each container attribute name to its setter; names not listed here go to the base control's
// attributes.
constexpr UIAttribute<CContainerUI> kContainerAttributes[] = {
    {L"inset", Set<&CContainerUI::SetInset, attr::Rect>},
    {L"childpadding", Set<&CContainerUI::SetChildPadding, attr::Number>},
    {L"childalign", [](CContainerUI& box,
                       const wchar_t* value) { SetAlign(box, value, kChildAlignWords, &CContainerUI::SetChildAlign); }},
    {L"childvalign",
     [](CContainerUI& box, const wchar_t* value) {
       SetAlign(box, value, kChildVAlignWords, &CContainerUI::SetChildVAlign);
     }},
    {L"mousechild", Set<&CContainerUI::SetMouseChildEnabled, attr::Bool>},
};

// The separator of the box layouts (its dragging is not built: no skin uses it).
template <class Box>
constexpr UIAttribute<Box> kSeparatorAttributes[] = {
    {Box::kSeparatorAttribute, Set<&Box::SetSeparatorSize, attr::Number>},
    {L"sepimm", Set<&Box::SetSepImmMode, attr::Bool>},
};

}  // namespace

void CContainerUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!ApplyAttribute(kContainerAttributes, *this, name, value)) CControlUI::SetAttribute(name, value);
}

// ---------------------------------------------------------------------------------------------

void* CVerticalLayoutUI::GetInterface(const wchar_t* name) {
  // Answers its own name with this; other names go to the container.
  if (name && wcscmp(name, L"VerticalLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The separator attributes come first; any other name goes to the container's table.
  if (!ApplyAttribute(kSeparatorAttributes<CVerticalLayoutUI>, *this, name, value))
    CContainerUI::SetAttribute(name, value);
}

void CVerticalLayoutUI::SetPos(UIRect rect, bool invalidate) {
  // Skips the container's own layout: LayOutBox places the children once, stacked downwards, and
  // the horizontal alignment says where each sits across.
  CControlUI::SetPos(rect, invalidate);
  LayOutBox(*this, items_, GetInnerRect(), GetChildPadding(), BoxAxis::Vertical(),
            PlacementOf(childAlign_, kAlignCenter, kAlignRight));
}

// ---------------------------------------------------------------------------------------------

void* CHorizontalLayoutUI::GetInterface(const wchar_t* name) {
  // Answers its own name with this; other names go to the container.
  if (name && wcscmp(name, L"HorizontalLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The separator attributes come first; any other name goes to the container's table.
  if (!ApplyAttribute(kSeparatorAttributes<CHorizontalLayoutUI>, *this, name, value))
    CContainerUI::SetAttribute(name, value);
}

void CHorizontalLayoutUI::SetPos(UIRect rect, bool invalidate) {
  // Stacks the children from left to right; the vertical alignment says where each sits across.
  CControlUI::SetPos(rect, invalidate);
  LayOutBox(*this, items_, GetInnerRect(), GetChildPadding(), BoxAxis::Horizontal(),
            PlacementOf(childVAlign_, kAlignVCenter, kAlignBottom));
}

// ---------------------------------------------------------------------------------------------

void* CTabLayoutUI::GetInterface(const wchar_t* name) {
  // Answers its own name with this; other names go to the container.
  if (name && wcscmp(name, L"TabLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

// Appends through the tab layout's AddAt, so the page selection is kept up to date.
bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // The first visible page added to an empty selection becomes the shown page; an insert at or
  // before it moves it on: with page 2 shown, adding at 1 makes it page 3.
  if (selected_ == -1 && control->IsVisible())
    selected_ = GetItemIndex(control);
  else if (index <= selected_ && selected_ >= 0)
    ++selected_;  // the shown page moved one place on
  // Every page other than the shown one is hidden as it is added.
  if (selected_ < 0 || GetItemAt(selected_) != control) control->SetVisible(false);
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool keepAlive) {
  const int index = GetItemIndex(control);
  if (index < 0) return false;
  if (!CContainerUI::Remove(control, keepAlive)) return false;
  // When the shown page is removed, the first page is shown in its place, or nothing when none is
  // left; removing an earlier page moves the index back one.
  if (index == selected_) {
    if (GetCount() > 0) {
      selected_ = 0;
      GetItemAt(0)->SetVisible(true);
    } else {
      selected_ = -1;
    }
    MarkParentForLayout();
  } else if (index < selected_) {
    --selected_;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  // Cleared first, so no page is left selected while the children are removed.
  selected_ = -1;
  CContainerUI::RemoveAll();
  MarkParentForLayout();
}

bool CTabLayoutUI::SelectItem(int index, bool notify) {
  if (index < 0 || index >= GetCount()) return false;
  // Selecting the shown page again sends no notification.
  if (index == selected_) return true;
  const int old = selected_;
  selected_ = index;
  // Shows the new page and hides all the others, floats included.
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* page = GetItemAt(i);
    if (i == index) {
      page->SetVisible(true);
      page->SetFocus();
    } else {
      page->SetVisible(false);
    }
  }
  MarkParentForLayout();
  if (manager_) {
    // The manager then moves the focus on from the newly shown page.
    manager_->MoveFocusToNext(true);
    // The notification carries the new index and the old one; an old index of -1 goes through
    // intptr_t so its sign survives the cast.
    if (notify)
      manager_->SendNotification(this, kNotifyTabSelect, static_cast<uintptr_t>(index),
                                 static_cast<uintptr_t>(static_cast<intptr_t>(old)));
  }
  return true;
}

void CTabLayoutUI::SetPos(UIRect rect, bool invalidate) {
  CControlUI::SetPos(rect, invalidate);
  const UIRect rc = GetInnerRect();
  // Only the shown page and the float pages are placed; the other pages keep their old positions.
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* page = GetItemAt(i);
    if (!page->IsVisible()) continue;
    if (page->IsFloat()) {
      PlaceFloatChild(i);
      continue;
    }
    if (i != selected_) continue;
    const UIRect p = page->GetPadding();
    const UIRect area = Rect(int64_t{rc.left} + p.left, int64_t{rc.top} + p.top, int64_t{rc.right} - p.right,
                             int64_t{rc.bottom} - p.bottom);
    const UISize measured = page->MeasureSize(UISize{area.Width(), area.Height()});
    // A page that measures 0 on an axis fills the area inside its padding on that axis, then its
    // limits apply.
    int64_t cx = measured.cx == 0 ? std::max(0, area.Width()) : measured.cx;
    int64_t cy = measured.cy == 0 ? std::max(0, area.Height()) : measured.cy;
    cx = Clamp(cx, page->GetMinWidth(), page->GetMaxWidth());
    cy = Clamp(cy, page->GetMinHeight(), page->GetMaxHeight());
    page->SetPos(Rect(area.left, area.top, area.left + cx, area.top + cy), false);
  }
}

void CTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // "selectedid" selects the page with that number and notifies; the name also goes on to the
  // container.
  if (name && value && wcscmp(name, L"selectedid") == 0) SelectItem(ParseNumber(value), true);
  CContainerUI::SetAttribute(name, value);
}

}  // namespace SkinUI
