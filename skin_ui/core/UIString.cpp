/*
 * Implements the three containers. CUIString keeps its text in inline_ until it needs more than 63
 * characters, then in a malloc'd buffer of exactly the needed size. Every method leaves data_
 * NUL-terminated after length_ characters, with capacity_ describing whichever buffer data_ points
 * at. CUIPtrArray stores pointer values it never frees and signals growth failure by returning
 * false. CUIStringMap owns its chained Item nodes and their key copies but not the data pointers,
 * and a lookup can reorder a chain, which shifts the positions that GetKeyAt and GetValueAt walk.
 */
#include "skin_ui/core/UIString.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <new>

namespace SkinUI {

namespace {

// A non-negative length is only an upper bound: "ab" with length 5 gives 2. Without one, the
// wcslen result is capped at INT_MAX / 2, and a longer text is cut to that.
int TextLength(const wchar_t* text, int length) {
  if (!text) return 0;
  if (length >= 0) {
    // Never read past a terminator that comes before the requested length.
    int n = 0;
    while (n < length && text[n]) ++n;
    return n;
  }
  const size_t n = wcslen(text);
  return n > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(n);
}

// Whether `text` points into [begin, end]; std::less gives a total order over any pointers.
bool PointsInto(const wchar_t* text, const wchar_t* begin, const wchar_t* end) {
  // The end is inclusive, so a pointer at this string's terminator also counts as inside.
  return !std::less<const wchar_t*>()(text, begin) && !std::less<const wchar_t*>()(end, text);
}

// Lower-cases only A to Z; every other character, non-ASCII letters included, passes unchanged.
wchar_t FoldAscii(wchar_t ch) { return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + 32) : ch; }

}  // namespace

// Every string starts inline with capacity kInlineLength, so data_ is never null.
CUIString::CUIString() : data_(inline_) { inline_[0] = L'\0'; }

CUIString::CUIString(const wchar_t* text, int length) : CUIString() { Assign(text, length); }

CUIString::CUIString(wchar_t ch) : CUIString() { Assign(&ch, 1); }

// Goes through Assign, so a copy of a heap string is inline again when its text fits in 63
// characters.
CUIString::CUIString(const CUIString& other) : CUIString() { Assign(other.data_, other.length_); }

CUIString& CUIString::operator=(const CUIString& other) {
  if (this != &other) Assign(other.data_, other.length_);
  return *this;
}

CUIString& CUIString::operator=(const wchar_t* text) {
  Assign(text);
  return *this;
}

CUIString::~CUIString() {
  if (data_ != inline_) free(data_);
}

// Grows to exactly `length` characters with no spare room, copies the current text with its
// terminator, then frees the old heap buffer. A failed malloc throws std::bad_alloc before
// anything changes; a smaller `length` never shrinks the buffer.
void CUIString::Reserve(int length) {
  if (length <= capacity_) return;
  const bool wasInline = data_ == inline_;
  wchar_t* grown = static_cast<wchar_t*>(malloc((static_cast<size_t>(length) + 1) * sizeof(wchar_t)));
  if (!grown) throw std::bad_alloc();
  wmemcpy(grown, data_, static_cast<size_t>(length_) + 1);
  if (!wasInline) free(data_);
  data_ = grown;
  capacity_ = length;
}

// The aliasing check must come first: the branch below may free data_, and wmemcpy may not copy
// between overlapping ranges.
void CUIString::Assign(const wchar_t* text, int length) {
  const int n = TextLength(text, length);
  if (PointsInto(text, data_, data_ + length_)) {  // a part of this string: copy it first
    CUIString copy(text, n);
    Assign(copy.data_, copy.length_);
    return;
  }
  // An oversized text drops the old buffer before growing, so Reserve copies only an empty
  // terminator rather than text that is about to be overwritten. A text that fits reuses the
  // current buffer, heap or inline, so capacity never falls here.
  if (n > capacity_) {
    if (data_ != inline_) free(data_);
    data_ = inline_;
    capacity_ = kInlineLength;
    length_ = 0;
    inline_[0] = L'\0';
    Reserve(n);
  }
  if (n) wmemcpy(data_, text, static_cast<size_t>(n));
  data_[n] = L'\0';
  length_ = n;
}

void CUIString::Append(const wchar_t* text, int length) {
  const int n = TextLength(text, length);
  if (n == 0) return;
  // Same guard as in Assign: Reserve could free the buffer that `text` points into.
  if (PointsInto(text, data_, data_ + length_)) {
    CUIString copy(text, n);
    Append(copy.data_, copy.length_);
    return;
  }
  // Capacity grows to exactly length_ + n, so every append beyond the current capacity reallocates
  // and copies the whole text.
  Reserve(length_ + n);
  wmemcpy(data_ + length_, text, static_cast<size_t>(n));
  length_ += n;
  data_[length_] = L'\0';
}

// Unlike Assign, this gives up any heap buffer and returns to the inline one.
void CUIString::Empty() {
  if (data_ != inline_) free(data_);
  data_ = inline_;
  capacity_ = kInlineLength;
  length_ = 0;
  inline_[0] = L'\0';
}

CUIString& CUIString::operator+=(const wchar_t* text) {
  Append(text);
  return *this;
}

CUIString& CUIString::operator+=(const CUIString& text) {
  Append(text.data_, text.length_);
  return *this;
}

CUIString& CUIString::operator+=(wchar_t ch) {
  Append(&ch, 1);
  return *this;
}

CUIString CUIString::operator+(const wchar_t* text) const {
  CUIString result(*this);
  result.Append(text);
  return result;
}

// A null text compares as empty.
int CUIString::Compare(const wchar_t* text) const { return wcscmp(data_, text ? text : L""); }

// Both sides are folded to lower case before comparing, so "Abc" against "abD" stops at 'c' < 'd'
// and returns -1. Results are -1, 0 or 1, not the difference of the characters.
int CUIString::CompareNoCase(const wchar_t* text) const {
  const wchar_t* a = data_;
  const wchar_t* b = text ? text : L"";
  for (;; ++a, ++b) {
    const wchar_t ca = FoldAscii(*a);
    const wchar_t cb = FoldAscii(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

void CUIString::MakeUpper() {
  for (int i = 0; i < length_; ++i)
    if (data_[i] >= L'a' && data_[i] <= L'z') data_[i] = static_cast<wchar_t>(data_[i] - 32);
}

void CUIString::MakeLower() {
  for (int i = 0; i < length_; ++i) data_[i] = FoldAscii(data_[i]);
}

CUIString CUIString::Left(int length) const { return Mid(0, length); }

// Clamps instead of failing: start into [0, length], and a negative or too long length to the
// rest. On "hello", Mid(2) is "llo" and Mid(9, 3) is empty.
CUIString CUIString::Mid(int start, int length) const {
  if (start < 0) start = 0;
  if (start > length_) start = length_;
  if (length < 0 || length > length_ - start) length = length_ - start;
  return CUIString(data_ + start, length);
}

CUIString CUIString::Right(int length) const {
  if (length < 0) length = 0;
  if (length > length_) length = length_;
  return CUIString(data_ + length_ - length, length);
}

// A start at or past the end finds nothing; wmemchr is bounded by length_.
int CUIString::Find(wchar_t ch, int start) const {
  if (start < 0 || start >= length_) return -1;
  const wchar_t* hit = wmemchr(data_ + start, ch, static_cast<size_t>(length_ - start));
  return hit ? static_cast<int>(hit - data_) : -1;
}

// Here start may equal the length, where only an empty `text` matches, because wcsstr returns the
// start for an empty needle.
int CUIString::Find(const wchar_t* text, int start) const {
  if (!text || start < 0 || start > length_) return -1;
  const wchar_t* hit = wcsstr(data_ + start, text);
  return hit ? static_cast<int>(hit - data_) : -1;
}

// The result is built in a separate string, so `to` may point into this one. Matches never
// overlap: the search resumes after each one, so replacing "aa" by "b" in "aaa" gives "ba" and
// returns 1. A null `to` appends nothing and so deletes each match.
int CUIString::Replace(const wchar_t* from, const wchar_t* to) {
  const int fromLength = TextLength(from, -1);
  if (fromLength == 0) return 0;
  CUIString result;
  int replaced = 0;
  int position = 0;
  for (int hit = Find(from, 0); hit >= 0; hit = Find(from, position)) {
    result.Append(data_ + position, hit - position);
    result.Append(to);
    position = hit + fromLength;
    ++replaced;
  }
  // With no match the string and its buffer are left untouched.
  if (replaced) {
    result.Append(data_ + position, length_ - position);
    Assign(result.data_, result.length_);
  }
  return replaced;
}

// ---------------------------------------------------------------------------------------------

CUIPtrArray::CUIPtrArray(const CUIPtrArray& other) {
  for (int i = 0; i < other.count_; ++i) Add(other.items_[i]);
}

CUIPtrArray& CUIPtrArray::operator=(const CUIPtrArray& other) {
  if (this != &other) {
    Empty();
    for (int i = 0; i < other.count_; ++i) Add(other.items_[i]);
  }
  return *this;
}

CUIPtrArray::~CUIPtrArray() { free(items_); }

void CUIPtrArray::Empty() {
  free(items_);
  items_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

int CUIPtrArray::Find(const void* item) const {
  for (int i = 0; i < count_; ++i)
    if (items_[i] == item) return i;
  return -1;
}

// Capacity goes 0, 11, 22, 44 and so on, and growth stops once capacity is above INT_MAX / 2. A
// failed realloc leaves the old block in place, so the caller gets false with its items intact.
bool CUIPtrArray::Grow() {
  if (capacity_ > INT_MAX / 2) return false;
  const int capacity = capacity_ == 0 ? 11 : capacity_ * 2;
  void** grown = static_cast<void**>(realloc(items_, static_cast<size_t>(capacity) * sizeof(void*)));
  if (!grown) return false;
  items_ = grown;
  capacity_ = capacity;
  return true;
}

bool CUIPtrArray::Add(void* item) { return InsertAt(count_, item); }

// index == count appends; memmove shifts the tail up by one slot.
bool CUIPtrArray::InsertAt(int index, void* item) {
  if (index < 0 || index > count_) return false;
  if (count_ == capacity_ && !Grow()) return false;
  memmove(items_ + index + 1, items_ + index, static_cast<size_t>(count_ - index) * sizeof(void*));
  items_[index] = item;
  ++count_;
  return true;
}

bool CUIPtrArray::SetAt(int index, void* item) {
  if (index < 0 || index >= count_) return false;
  items_[index] = item;
  return true;
}

bool CUIPtrArray::Remove(int index) {
  if (index < 0 || index >= count_) return false;
  memmove(items_ + index, items_ + index + 1, static_cast<size_t>(count_ - index - 1) * sizeof(void*));
  --count_;
  return true;
}

// ---------------------------------------------------------------------------------------------

CUIStringMap::~CUIStringMap() { RemoveAll(); }

// Walks the key from its last character to its first with h = h * 33 + ch. For L"ab", 'b' gives
// 98, then 98 * 33 + 97 = 3331, and 3331 % 83 puts the key in bucket 11.
uint32_t CUIStringMap::Hash(const wchar_t* key) {
  uint32_t h = 0;
  if (!key) return h;
  for (size_t i = wcslen(key); i > 0; --i) h = h * 33u + static_cast<uint32_t>(key[i - 1]);
  return h;
}

// Returns the address of the pointer that refers to the match (a bucket head or the previous
// item's next), so callers can relink or unlink without a predecessor. Keys compare exactly, case
// included.
CUIStringMap::Item** CUIStringMap::FindSlot(const wchar_t* key) const {
  if (!key) return nullptr;
  for (Item** link = &buckets_[Hash(key) % kBuckets]; *link; link = &(*link)->next)
    if ((*link)->key == key) return link;
  return nullptr;
}

void* CUIStringMap::Find(const wchar_t* key, bool moveToFront) const {
  Item** link = FindSlot(key);
  if (!link) return nullptr;
  Item* item = *link;
  Item** head = &buckets_[Hash(key) % kBuckets];
  // Splices the item out and pushes it onto the bucket head; buckets_ is mutable so a const lookup
  // can do this. It changes the positions that GetKeyAt and GetValueAt see.
  if (moveToFront && link != head) {
    *link = item->next;
    item->next = *head;
    *head = item;
  }
  return item->data;
}

bool CUIStringMap::Contains(const wchar_t* key) const { return FindSlot(key) != nullptr; }

bool CUIStringMap::Insert(const wchar_t* key, void* data) {
  if (!key || FindSlot(key)) return false;
  Item** head = &buckets_[Hash(key) % kBuckets];
  *head = new Item{CUIString(key), data, *head};
  ++count_;
  return true;
}

void* CUIStringMap::Set(const wchar_t* key, void* data) {
  if (!key) return nullptr;
  if (Item** link = FindSlot(key)) {
    void* old = (*link)->data;
    (*link)->data = data;
    return old;
  }
  Insert(key, data);
  return nullptr;
}

// Deletes the node and its key copy; the data pointer itself is not freed.
bool CUIStringMap::Remove(const wchar_t* key) {
  Item** link = FindSlot(key);
  if (!link) return false;
  Item* item = *link;
  *link = item->next;
  delete item;
  --count_;
  return true;
}

void CUIStringMap::RemoveAll() {
  // head is a reference, so each bucket is left null once its chain is deleted.
  for (Item*& head : buckets_) {
    while (head) {
      Item* next = head->next;
      delete head;
      head = next;
    }
  }
  count_ = 0;
}

// Counts items bucket by bucket and along each chain, so each call is linear, and walking all N
// entries by index costs about N squared over 2 steps.
const CUIStringMap::Item* CUIStringMap::ItemAt(int index) const {
  if (index < 0) return nullptr;
  for (const Item* head : buckets_)
    for (const Item* item = head; item; item = item->next)
      if (index-- == 0) return item;
  return nullptr;
}

const wchar_t* CUIStringMap::GetKeyAt(int index) const {
  const Item* item = ItemAt(index);
  return item ? item->key.GetData() : nullptr;
}

void* CUIStringMap::GetValueAt(int index) const {
  const Item* item = ItemAt(index);
  return item ? item->data : nullptr;
}

}  // namespace SkinUI
