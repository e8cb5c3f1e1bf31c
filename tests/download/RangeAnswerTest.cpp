// The heads of the probe's answer and of the answers for ranges, judged without any network.

#include <gtest/gtest.h>

#include <optional>

#include "download/http/error.h"
#include "download/http/range_answer.h"
#include "download/http/state_file.h"

namespace httpdl {
namespace {

using boost::system::error_code;

// One answer head as plain strings; a null pointer leaves that header out of the built options, so
// absent headers can be tested as well as present but odd ones.
struct Head {
  const char* status;
  const char* content_length;  // null: no such header
  const char* content_range;   // null: no such header
  // Defaults to keep-alive so most cases need not name it; passing nullptr here drops the
  // Connection header.
  const char* connection = "keep-alive";
};

// The status goes in under option::status_code, then only the headers whose pointers are non-null,
// always in this order.
header_options OptionsOf(const Head& head) {
  header_options options;
  options.insert(option::status_code, head.status);
  if (head.content_length) options.insert("Content-Length", head.content_length);
  // Lower case here, mixed case for Content-Length, so every case that expects a range to be read
  // also checks that the lookup ignores letter case.
  if (head.content_range) options.insert("content-range", head.content_range);
  if (head.connection) options.insert("Connection", head.connection);
  return options;
}

// The cases below show the bound: a total of 1099511627776 is accepted with exactly this size, and
// one byte more is refused as size_out_of_bounds.
constexpr std::int64_t kBound = kMaxFileSize;

// Each case gives the error, the file size (-1 when unknown or refused), whether several
// connections may share the file, whether the answered range starts at byte 0, and its last byte
// (-1 for none); for example, bytes 0-65535/400000 with a Content-Length of 65536 gives 400000,
// several connections, from zero, last byte 65535.
TEST(ProbeAnswer, DecidesSizeAndConnectionsOrRefusesTheAnswer) {
  const error_code ok;
  const error_code invalid = errors::invalid_content_range;
  const error_code beyond = errors::body_beyond_range;
  const error_code too_large = errors::size_out_of_bounds;
  const struct {
    const char* what;
    Head head;
    error_code error;
    std::int64_t size;
    bool multi;
    bool from_zero;
    std::int64_t last;
  } cases[] = {
      {"whole file", {"200", "1000", nullptr}, ok, 1000, false, false, -1},
      {"whole file of unknown size", {"200", nullptr, nullptr}, ok, -1, false, false, -1},
      {"whole file with a length that is no number", {"200", "many", nullptr}, ok, -1, false, false, -1},
      {"first part of a file served in ranges",
       {"206", "65536", "bytes 0-65535/400000"},
       ok,
       400000,
       true,
       true,
       65535},
      {"range without a length", {"206", nullptr, "bytes 0-99/1000"}, ok, 1000, true, true, 99},
      {"spelling and blanks", {"206", " 100 ", "  BYTES 0 - 99 / 1000 "}, ok, 1000, true, true, 99},
      {"range that does not start at 0", {"206", "95", "bytes 5-99/1000"}, ok, 1000, true, false, 99},
      {"partial content without a range: one connection", {"206", "1000", nullptr}, ok, 1000, false, false, -1},
      {"range with a length that is no number: one connection",
       {"206", "many", "bytes 0-99/1000"},
       ok,
       1000,
       false,
       true,
       99},
      {"one connection cannot start past 0",
       {"206", "many", "bytes 5-99/1000"},
       errors::malformed_response_headers,
       -1,
       false,
       false,
       -1},
      {"unknown total: one connection", {"206", "100", "bytes 0-99/*"}, ok, 100, false, true, 99},
      // Answers whose numbers cannot all be true.
      {"last byte past a total of 1", {"206", "1024", "bytes 0-1023/1"}, invalid, -1, false, false, -1},
      {"total of 0", {"206", "1024", "bytes 0-1023/0"}, invalid, -1, false, false, -1},
      {"last byte at the total", {"206", nullptr, "bytes 0-1000/1000"}, invalid, -1, false, false, -1},
      {"first byte after the last", {"206", nullptr, "bytes 10-5/1000"}, invalid, -1, false, false, -1},
      {"body longer than its range", {"206", "2048", "bytes 0-1023/4096"}, beyond, -1, false, false, -1},
      {"unsatisfied form", {"206", nullptr, "bytes */1000"}, invalid, -1, false, false, -1},
      {"no total", {"206", nullptr, "bytes 0-99"}, invalid, -1, false, false, -1},
      {"other unit", {"206", nullptr, "items 0-99/1000"}, invalid, -1, false, false, -1},
      {"total that is no number", {"206", nullptr, "bytes 0-99/lots"}, invalid, -1, false, false, -1},
      // Sizes at and beyond the bound.
      {"total at the bound", {"206", "1024", "bytes 0-1023/1099511627776"}, ok, kBound, true, true, 1023},
      {"total one above the bound", {"206", "1024", "bytes 0-1023/1099511627777"}, too_large, -1, false, false, -1},
      {"total of 2^62", {"206", "1024", "bytes 0-1023/4611686018427387904"}, too_large, -1, false, false, -1},
      {"largest signed 64-bit total",
       {"206", "1024", "bytes 0-1023/9223372036854775807"},
       too_large,
       -1,
       false,
       false,
       -1},
      {"largest unsigned 64-bit total",
       {"206", "1024", "bytes 0-1023/18446744073709551615"},
       too_large,
       -1,
       false,
       false,
       -1},
      {"total beyond 64 bits",
       {"206", "1024", "bytes 0-1023/99999999999999999999999"},
       too_large,
       -1,
       false,
       false,
       -1},
      {"whole file at the bound", {"200", "1099511627776", nullptr}, ok, kBound, false, false, -1},
      {"whole file one above the bound", {"200", "1099511627777", nullptr}, too_large, -1, false, false, -1},
      {"whole file beyond 64 bits", {"200", "18446744073709551616", nullptr}, too_large, -1, false, false, -1},
      {"unknown total with a length above the bound",
       {"206", "4611686018427387904", "bytes 0-4611686018427387903/*"},
       too_large,
       -1,
       false,
       false,
       -1},
      {"refusal", {"404", "0", nullptr}, status_error(404), -1, false, false, -1},
  };
  // SCOPED_TRACE puts the case's name on every failure inside the loop, so a failing expectation
  // points at a case by name rather than by index.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const probe_verdict verdict = interpret_probe(OptionsOf(c.head));
    // Refused answers expect every other field at -1 or false, so a verdict carrying an error must
    // not also carry a half-filled size or range.
    EXPECT_EQ(verdict.error, c.error);
    EXPECT_EQ(verdict.file_size, c.size);
    EXPECT_EQ(verdict.multi_connection, c.multi);
    EXPECT_EQ(verdict.from_zero, c.from_zero);
    EXPECT_EQ(verdict.answered_last, c.last);
  }
}

// keep_alive follows the Connection header alone: keep-alive in either letter case sets it, while
// close or no header clears it.
TEST(ProbeAnswer, KeepAliveOnlyWhenTheServerSaysSo) {
  for (const auto& [connection, kept] : {std::pair{"keep-alive", true}, {"Keep-Alive", true}, {"close", false}}) {
    EXPECT_EQ(interpret_probe(OptionsOf({"206", nullptr, "bytes 0-9/10", connection})).keep_alive, kept) << connection;
  }
  EXPECT_FALSE(interpret_probe(OptionsOf({"206", nullptr, "bytes 0-9/10", nullptr})).keep_alive);
}

// The validator is the trimmed ETag when it is a strong, quoted tag, otherwise the Last-Modified
// date, otherwise empty; a weak W/ tag or an unquoted one gives way to the date.
TEST(ProbeAnswer, TheFilesVersionIsItsStrongTagOrElseItsDate) {
  const std::string date = "Sun, 13 Dec 2026 10:00:00 GMT";
  struct Case {
    const char* etag;           // null: no such header
    const char* last_modified;  // null: no such header
    std::string validator;
  };
  const Case cases[] = {
      {"\"5f1-93a80\"", date.c_str(), "\"5f1-93a80\""},
      {"  \"x\"  ", nullptr, "\"x\""},
      {"W/\"5f1\"", date.c_str(), date},  // a weak tag cannot be sent in If-Range
      {"unquoted", date.c_str(), date},
      {nullptr, date.c_str(), date},
      {nullptr, nullptr, ""},
      {"\"line\nbreak\"", nullptr, ""},
      {nullptr, "\x01Sun", ""},
  };
  for (const Case& c : cases) {
    // Every case starts from the same valid ranged answer, so only ETag and Last-Modified vary.
    header_options head = OptionsOf({"206", "10", "bytes 0-9/10"});
    if (c.etag) head.insert("ETag", c.etag);
    if (c.last_modified) head.insert("Last-Modified", c.last_modified);
    EXPECT_EQ(interpret_probe(head).validator, c.validator) << (c.etag ? c.etag : "-");
  }
  // A quoted tag of 300 characters gives empty from file_validator, with no Last-Modified present
  // to fall back on.
  header_options long_tag = OptionsOf({"206", "10", "bytes 0-9/10"});
  long_tag.insert("ETag", "\"" + std::string(300, 'a') + "\"");
  EXPECT_EQ(file_validator(long_tag), "");
}

// Called as if bytes from 100 of a 1000-byte file were asked for: only a 206 whose Content-Range
// starts at 100 with a total of 1000 passes and sets last; a shorter body passes, but a longer
// one, a 200, or any other start or total fails.
TEST(RangeAnswer, OnlyExactlyThePartAskedForIsAccepted) {
  const error_code invalid = errors::invalid_content_range;
  const struct {
    const char* what;
    Head head;
    error_code error;
    std::int64_t last;
  } cases[] = {
      {"the range asked for", {"206", "100", "bytes 100-199/1000"}, {}, 199},
      {"a shorter body ends early and is asked for again", {"206", "50", "bytes 100-199/1000"}, {}, 199},
      {"the whole file", {"200", "1000", nullptr}, status_error(200), -1},
      {"no range", {"206", "100", nullptr}, invalid, -1},
      {"another start", {"206", "100", "bytes 101-200/1000"}, invalid, -1},
      {"another total", {"206", "100", "bytes 100-199/1001"}, invalid, -1},
      {"unknown total", {"206", "100", "bytes 100-199/*"}, invalid, -1},
      {"last byte at the total", {"206", nullptr, "bytes 100-1000/1000"}, invalid, -1},
      {"body longer than its range", {"206", "200", "bytes 100-199/1000"}, errors::body_beyond_range, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at -1, so the refused cases, which expect -1, hold only if a failed check leaves it
    // at -1.
    std::int64_t last = -1;
    EXPECT_EQ(check_range_answer(OptionsOf(c.head), 100, 1000, last), c.error);
    EXPECT_EQ(last, c.last);
  }
}

// The status, then each size header that is present, joined by commas; with neither header only
// the status remains.
TEST(RangeAnswer, SummaryNamesStatusAndSizeHeaders) {
  EXPECT_EQ(answer_summary(OptionsOf({"206", "1024", "bytes 0-1023/1"})),
            "206, Content-Length 1024, Content-Range bytes 0-1023/1");
  EXPECT_EQ(answer_summary(OptionsOf({"200", nullptr, nullptr})), "200");
}

}  // namespace
}  // namespace httpdl
