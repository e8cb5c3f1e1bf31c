/*
 * Keeps header pairs in insertion order in one vector; every lookup scans from the front.
 */
#include "download/http/header_options.h"

#include <algorithm>

#include "base/AsciiText.h"

namespace httpdl {

void header_options::insert(std::string name, std::string value) {
  entries_.emplace_back(std::move(name), std::move(value));
}

void header_options::remove(std::string_view name) {
  // Unlike find, the name comparison is case-sensitive, so removing "range" leaves a "Range" entry
  // in place.
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const entry& e) { return e.first == name; });
  if (it != entries_.end()) entries_.erase(it);
}

bool header_options::find(std::string_view name, std::string& value) const {
  for (const entry& e : entries_) {
    if (asciitext::EqualsIgnoringCase(e.first, name)) {
      // The first match wins, so an earlier duplicate hides any later ones.
      value = e.second;
      return true;
    }
  }
  return false;
}

std::string header_options::value_of(std::string_view name) const {
  std::string value;
  // The result is ignored: an absent name and an empty value both give empty text.
  find(name, value);
  return value;
}

}  // namespace httpdl
