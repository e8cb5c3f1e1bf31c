/*
 * Declares the child-list interface and the container control that keeps its children in items_
 * together with the spacing, alignment and destroy settings its layouts read. The vertical,
 * horizontal and tab layouts derive from the container and override SetPos to place those children
 * inside the rectangle they are given. Inset, child padding and separator sizes are stored in skin
 * units and returned in device pixels through Scale().Px, so the getters follow the window's scale
 * while the setters take skin values. The tab layout keeps one selected index and overrides the
 * add and remove calls alongside it.
 */
#pragma once
// Controls that hold and place child controls: the container base and the vertical,
// horizontal and tab layouts. Scroll bars and the box layouts' separator dragging are not
// built: no skin of the program enables them.

#include "skin_ui/window/ControlUI.h"

namespace SkinUI {

// Abstract child-list operations by index or by control, implemented by CContainerUI over its
// items_ array.
class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int index) const = 0;
  virtual int GetItemIndex(CControlUI* control) const = 0;
  virtual bool MoveItem(CControlUI* control, int newIndex) = 0;
  virtual bool MoveItems(CControlUI* first, int count, int newIndex) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  virtual bool Remove(CControlUI* control, bool keepAlive = false) = 0;
  virtual bool RemoveAt(int index, bool keepAlive = false) = 0;
  virtual void RemoveAll() = 0;
};

// Horizontal values (0, 1, 2) and vertical values (0, 4, 8) use separate bits, so one of each fits
// in a single int; left and top share 0 as the default.
enum UIChildAlign : int {
  kAlignLeft = 0,
  kAlignCenter = 1,
  kAlignRight = 2,
  kAlignTop = 0,
  kAlignVCenter = 4,
  kAlignBottom = 8,
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI() = default;
  ~CContainerUI() override;

  const wchar_t* GetClass() const override { return L"Container"; }
  void* GetInterface(const wchar_t* name) override;

  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool MoveItem(CControlUI* control, int newIndex) override;
  bool MoveItems(CControlUI* first, int count, int newIndex) override;
  int GetCount() const override { return items_.GetSize(); }
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool keepAlive = false) override;
  bool RemoveAt(int index, bool keepAlive = false) override;
  void RemoveAll() override;

  // Stored in skin units; each read converts to device pixels at the current scale, so a 4-unit
  // inset reads as 8 at a scale of two.
  virtual UIRect GetInset() const { return Scale().Px(inset_); }
  virtual void SetInset(UIRect inset);
  // Same conversion as the inset: the stored value is in skin units.
  virtual int32_t GetChildPadding() const { return Scale().Px(childPadding_); }
  virtual void SetChildPadding(int32_t padding);
  virtual int GetChildAlign() const { return childAlign_; }
  virtual void SetChildAlign(int align);
  virtual int GetChildVAlign() const { return childVAlign_; }
  virtual void SetChildVAlign(int align);
  virtual bool IsAutoDestroy() const { return autoDestroy_; }
  virtual void SetAutoDestroy(bool autoDestroy) { autoDestroy_ = autoDestroy; }
  virtual bool IsDelayedDestroy() const { return delayedDestroy_; }
  virtual void SetDelayedDestroy(bool delayed) { delayedDestroy_ = delayed; }
  virtual bool IsMouseChildEnabled() const { return mouseChildEnabled_; }
  virtual void SetMouseChildEnabled(bool enabled = true) { mouseChildEnabled_ = enabled; }
  // Places a visible float child at its offset and ratios inside this container.
  virtual void PlaceFloatChild(int index);

  void SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init = true) override;
  void ScaleChanged() override;
  UIRect GetInnerRect() const override;
  void SetPos(UIRect rect, bool invalidate = true) override;
  void Move(UISize offset, bool invalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetParentVisible(bool visible) override;
  CControlUI* FindControl(FindControlProc proc, void* data, uint32_t flags) override;
  void HandleEvent(UIEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  // The container, then its visible children clipped to the client area (float children to
  // the whole container), until the stop control.
  bool PaintControl(NativeDC dc, const UIRect& dirty, CControlUI* stop) override;

 protected:
  void DestroyRemoved(CControlUI* control);

  // Child controls, addressed by the indexes that the IContainerUI calls take and return.
  CUIPtrArray items_;
  UIRect inset_;
  int32_t childPadding_ = 0;
  int childAlign_ = kAlignLeft;
  int childVAlign_ = kAlignTop;
  bool autoDestroy_ = true;
  bool delayedDestroy_ = true;
  bool mouseChildEnabled_ = true;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override { return L"VerticalLayout"; }
  void* GetInterface(const wchar_t* name) override;
  void SetPos(UIRect rect, bool invalidate = true) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  // Skin attribute name read by SetAttribute for the separator height.
  static constexpr const wchar_t* kSeparatorAttribute = L"sepheight";
  int32_t GetSepHeight() const { return Scale().Px(sepHeight_); }
  // Takes skin units and stores them unchanged; unlike the CControlUI size setters, it marks
  // nothing for layout.
  void SetSeparatorSize(int32_t height) { sepHeight_ = height; }
  bool IsSepImmMode() const { return sepImmediate_; }
  void SetSepImmMode(bool immediate) { sepImmediate_ = immediate; }

 private:
  // Skin units; GetSepHeight scales it to device pixels on each read.
  int32_t sepHeight_ = 0;
  bool sepImmediate_ = false;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override { return L"HorizontalLayout"; }
  void* GetInterface(const wchar_t* name) override;
  void SetPos(UIRect rect, bool invalidate = true) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  // Skin attribute name read by SetAttribute for the separator width.
  static constexpr const wchar_t* kSeparatorAttribute = L"sepwidth";
  int32_t GetSepWidth() const { return Scale().Px(sepWidth_); }
  // Takes skin units and stores them unchanged, without marking anything for layout.
  void SetSeparatorSize(int32_t width) { sepWidth_ = width; }
  bool IsSepImmMode() const { return sepImmediate_; }
  void SetSepImmMode(bool immediate) { sepImmediate_ = immediate; }

 private:
  // Skin units; GetSepWidth scales it to device pixels on each read.
  int32_t sepWidth_ = 0;
  bool sepImmediate_ = false;
};

// Shows one child page at a time.
class CTabLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override { return L"TabLayout"; }
  void* GetInterface(const wchar_t* name) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool keepAlive = false) override;
  void RemoveAll() override;
  int GetCurSel() const { return selected_; }
  // False outside [0, count); true without effect for the current page.
  virtual bool SelectItem(int index, bool notify = true);
  void SetPos(UIRect rect, bool invalidate = true) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;

 private:
  // Index of the shown page; -1 while no page is selected.
  int selected_ = -1;
};

}  // namespace SkinUI
