/*
 * Checks the HTTP error category from two sides. Every code from -1 through 600 must produce its
 * expected message: either its entry in a table of the library's own failures and standard HTTP
 * statuses, or one shared fallback. A status wrapped by status_error keeps its number in
 * http_category, so it equals the matching member of the errors enum but not the same number in
 * another category.
 */
#include <gtest/gtest.h>

#include <map>

#include "download/http/error.h"

namespace httpdl {
namespace {

// Sweeping the whole range, not just the table's keys, also covers the gaps. Codes 0, 3 to 9, 306,
// 418 and -1, just below the smallest key, must all fall back to "Unknown HTTP error".
TEST(HttpErrorCategory, NamesEveryCode) {
  // Codes 1 to 19 are the library's own failures and lie below 100, so no real status shares their
  // numbers. From 100 up, the texts follow the standard reason phrases.
  const std::map<int, std::string> messages = {{1, "Malformed status line"},
                                               {2, "Malformed response headers"},
                                               {10, "invalid type requested from entry"},
                                               {11, "Invalid chunked encoding"},
                                               {12, "Invalid redirect address"},
                                               {13, "Announced file size out of bounds"},
                                               {14, "Invalid or unexpected Content-Range"},
                                               {15, "Body longer than its Content-Range"},
                                               {16, "File size unknown"},
                                               {17, "File larger than allowed"},
                                               {18, "Body longer than its announced size"},
                                               {19, "File changed on the server during the download"},
                                               {100, "Continue"},
                                               {101, "Switching protocols"},
                                               {200, "OK"},
                                               {201, "Created"},
                                               {202, "Accepted"},
                                               {203, "Non-authoritative information"},
                                               {204, "No content"},
                                               {205, "Reset content"},
                                               {206, "Partial content"},
                                               {300, "Multiple choices"},
                                               {301, "Moved permanently"},
                                               {302, "Found"},
                                               {303, "See other"},
                                               {304, "Not modified"},
                                               {305, "Use proxy"},
                                               {307, "Temporary redirect"},
                                               {400, "Bad request"},
                                               {401, "Unauthorized"},
                                               {402, "Payment required"},
                                               {403, "Forbidden"},
                                               {404, "Not found"},
                                               {405, "Method not allowed"},
                                               {406, "Not acceptable"},
                                               {407, "Proxy authentication required"},
                                               {408, "Request time-out"},
                                               {409, "Conflict"},
                                               {410, "Gone"},
                                               {411, "Length required"},
                                               {412, "Precondition failed"},
                                               {413, "Request entity too large"},
                                               {414, "Request URI too large"},
                                               {415, "Unsupported media type"},
                                               {416, "Requested range not satisfiable"},
                                               {417, "Expectation failed"},
                                               {500, "Internal server error"},
                                               {501, "Not implemented"},
                                               {502, "Bad gateway"},
                                               {503, "Service unavailable"},
                                               {504, "Gateway time-out"},
                                               {505, "HTTP version not supported"}};
  // name() returns a const char*, so EXPECT_STREQ compares the text and not the pointer.
  EXPECT_STREQ(http_category().name(), "HTTP");
  for (int code = -1; code <= 600; ++code) {
    // The trace puts the current code into any failure report, so a mismatch among the 602
    // iterations names the code that failed.
    SCOPED_TRACE(code);
    const auto known = messages.find(code);
    // message() returns a std::string, so EXPECT_EQ compares contents. The ternary expects the
    // table's text when the code is a key and the fallback otherwise.
    EXPECT_EQ(status_error(code).message(), known == messages.end() ? "Unknown HTTP error" : known->second);
  }
}

TEST(HttpErrorCategory, StatusCodesCompareByNumberInTheirOwnCategory) {
  const boost::system::error_code not_found = status_error(404);
  EXPECT_EQ(not_found.value(), 404);
  EXPECT_EQ(&not_found.category(), &http_category());
  // Boost error_code equality compares the category as well as the value, so 404 in
  // generic_category must differ even though value() is also 404.
  EXPECT_NE(not_found, boost::system::error_code(404, boost::system::generic_category()));
  // The implicit conversion from the enum works only because the enum is declared an error-code
  // enum mapping into http_category. Equality with status_error(11) shows this member's value is
  // 11, the "Invalid chunked encoding" entry above.
  const boost::system::error_code chunk_error = errors::invalid_chunked_encoding;
  EXPECT_EQ(chunk_error, status_error(11));
}

}  // namespace
}  // namespace httpdl
