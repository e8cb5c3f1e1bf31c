/*
 * Gives the "HTTP" error category its name and its message texts. A single switch covers both the
 * engine's own codes (1 to 19) and HTTP status codes, which are used as code values unchanged. Any
 * other value gets a generic text.
 */
#include "download/http/error.h"

namespace httpdl {

// Every code of this category reports this name, whether it is an engine error or a status.
const char* error_category_impl::name() const noexcept { return "HTTP"; }

std::string error_category_impl::message(int code) const {
  // Codes below 100 come from errors::http_errors; the rest are status numbers with their standard
  // phrases.
  switch (code) {
    case 1:
      return "Malformed status line";
    case 2:
      return "Malformed response headers";
    case 10:
      return "invalid type requested from entry";
    case 11:
      return "Invalid chunked encoding";
    case 12:
      return "Invalid redirect address";
    case 13:
      return "Announced file size out of bounds";
    case 14:
      return "Invalid or unexpected Content-Range";
    case 15:
      return "Body longer than its Content-Range";
    case 16:
      return "File size unknown";
    case 17:
      return "File larger than allowed";
    case 18:
      return "Body longer than its announced size";
    case 19:
      return "File changed on the server during the download";
    // From here on, each code is an HTTP status, as made by status_error.
    case 100:
      return "Continue";
    case 101:
      return "Switching protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non-authoritative information";
    case 204:
      return "No content";
    case 205:
      return "Reset content";
    case 206:
      return "Partial content";
    case 300:
      return "Multiple choices";
    case 301:
      return "Moved permanently";
    case 302:
      return "Found";
    case 303:
      return "See other";
    case 304:
      return "Not modified";
    case 305:
      return "Use proxy";
    case 307:
      return "Temporary redirect";
    case 400:
      return "Bad request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not found";
    case 405:
      return "Method not allowed";
    case 406:
      return "Not acceptable";
    case 407:
      return "Proxy authentication required";
    case 408:
      return "Request time-out";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length required";
    case 412:
      return "Precondition failed";
    case 413:
      return "Request entity too large";
    case 414:
      return "Request URI too large";
    case 415:
      return "Unsupported media type";
    case 416:
      return "Requested range not satisfiable";
    case 417:
      return "Expectation failed";
    case 500:
      return "Internal server error";
    case 501:
      return "Not implemented";
    case 502:
      return "Bad gateway";
    case 503:
      return "Service unavailable";
    case 504:
      return "Gateway time-out";
    case 505:
      return "HTTP version not supported";
    default:
      // Covers statuses without a case here, such as 306 or 308, as well as unknown engine codes.
      return "Unknown HTTP error";
  }
}

// The function-local static is built once, on first use, so every call returns the same object.
// Codes from make_error_code and status_error therefore share one category, which the comparisons
// in status_of and elsewhere rely on.
const boost::system::error_category& http_category() {
  static const error_category_impl instance;
  return instance;
}

}  // namespace httpdl
