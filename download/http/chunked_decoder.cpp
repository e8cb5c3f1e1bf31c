/*
 * Turns a chunked body into its data bytes, across as many calls as the input takes to arrive.
 * decode copies chunk data in bulk while in the data phase and hands every other byte to step,
 * which moves the phase machine through size line, CR LF, data and trailer. phase_, size_,
 * size_digits_ and remaining_ persist between calls, so a frame may be split at any byte. Once
 * step returns false the decoder stays failed.
 */
#include "download/http/chunked_decoder.h"

#include <algorithm>
#include <cstring>

namespace httpdl {

namespace {

// Gives the digit's value in either case, or -1, which tells step that the size digits have ended.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// One framing byte; false when it breaks the frame.
bool chunked_decoder::step(char c) {
  switch (phase_) {
    case phase::size: {
      const int digit = hex_value(c);
      if (digit >= 0) {
        // Checks before multiplying: the largest size_ allowed is 0x07FFFFFFFFFFFFFF, and 16 times
        // that plus 15 is exactly INT64_MAX.
        if (size_ > (INT64_MAX - digit) / 16) return false;
        size_ = size_ * 16 + digit;
        ++size_digits_;
        return true;
      }
      // A separator before any digit, as in ";ext" or a bare CR LF, breaks the frame.
      if (size_digits_ == 0) return false;
      if (c == ' ' || c == '\t')
        phase_ = phase::size_space;
      else if (c == ';')
        phase_ = phase::extension;
      else if (c == '\r')
        phase_ = phase::size_lf;
      else
        return false;
      return true;
    }
    case phase::size_space:
      if (c == ';')
        phase_ = phase::extension;
      else if (c == '\r')
        phase_ = phase::size_lf;
      else if (c != ' ' && c != '\t')
        return false;
      return true;
    // Extension bytes are skipped until CR; a bare LF fails.
    case phase::extension:
      if (c == '\r')
        phase_ = phase::size_lf;
      else if (c == '\n')
        return false;
      return true;
    case phase::size_lf:
      if (c != '\n') return false;
      // Size 0 is the last chunk and leads to the trailer instead of data.
      remaining_ = size_;
      phase_ = size_ == 0 ? phase::trailer_line_start : phase::data;
      return true;
    case phase::data_cr:
      if (c != '\r') return false;
      phase_ = phase::data_lf;
      return true;
    case phase::data_lf:
      if (c != '\n') return false;
      // Resets the size, or the next size line's digits would be appended to the old value.
      size_ = 0;
      size_digits_ = 0;
      phase_ = phase::size;
      return true;
    case phase::trailer_line_start:
      // A CR at the start of a line means the empty line that ends the body; a bare LF fails;
      // anything else begins a trailer field, which is skipped.
      phase_ = c == '\r' ? phase::final_lf : phase::trailer_line;
      return c != '\n';
    case phase::trailer_line:
      if (c == '\r') phase_ = phase::trailer_lf;
      return c != '\n';
    case phase::trailer_lf:
      if (c != '\n') return false;
      phase_ = phase::trailer_line_start;
      return true;
    case phase::final_lf:
      if (c != '\n') return false;
      phase_ = phase::done;
      return true;
    // Data bytes are copied by decode and never reach step; done and failed take no bytes.
    case phase::data:
    case phase::done:
    case phase::failed:
      break;
  }
  return false;
}

chunked_decoder::result chunked_decoder::decode(std::string_view in, char* out, std::size_t out_size,
                                                std::size_t& consumed, std::size_t& produced) {
  consumed = 0;
  produced = 0;
  // Stopping at done leaves any bytes after the final CR LF unconsumed.
  while (consumed < in.size() && phase_ != phase::done && phase_ != phase::failed) {
    if (phase_ == phase::data) {
      const std::size_t room = out_size - produced;
      if (room == 0) break;
      // For example, with 10 bytes remaining, 4 bytes of input left and 100 bytes of room, 4 are
      // copied and the phase stays data with 6 remaining.
      const std::size_t n = static_cast<std::size_t>(
          std::min<std::uint64_t>({static_cast<std::uint64_t>(remaining_), in.size() - consumed, room}));
      std::memcpy(out + produced, in.data() + consumed, n);
      consumed += n;
      produced += n;
      remaining_ -= static_cast<std::int64_t>(n);
      if (remaining_ == 0) phase_ = phase::data_cr;
      continue;
    }
    // The failing byte is still counted in consumed.
    if (!step(in[consumed++])) phase_ = phase::failed;
  }
  if (phase_ == phase::done) return result::done;
  if (phase_ == phase::failed) return result::failed;
  // Also returned when out filled up with input left over.
  return result::need_more;
}

}  // namespace httpdl
