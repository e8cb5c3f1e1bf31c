/*
 * Turns a download_failure into one line of text for the log. describe switches on the stage.
 * Probe and transfer failures go to network_words, which tests the error code in a fixed order
 * from the most specific (certificate refusal, TLS) to the most generic. For proxy failures
 * describe first tests sign-in refusal through proxy_refusing_sign_in, then an HTTP status, then
 * the network words with a prefix. server_of pulls the host and "host:port" out of the failure's
 * URL for these texts.
 */
#include "download/http/failure.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "download/http/error.h"
#include "download/http/url.h"

namespace httpdl {

namespace {

namespace asio = boost::asio;
using boost::system::error_code;

std::string with_detail(std::string text, const std::string& detail) {
  // Adds " (detail)" only when there is a detail, e.g. "no data from the server: h:443 (stalled)".
  if (!detail.empty()) text.append(" (").append(detail).append(")");
  return text;
}

struct server {
  std::string host;
  std::string host_and_port;
};

server server_of(const std::string& url) {
  error_code ec;
  const parsed_url parsed(url, ec);
  // An unparsable URL is shown as given in both fields.
  if (ec) return {url, url};
  // Gives "example.com:443" for an https URL, with the port as parsed_url reports it.
  return {parsed.host(), parsed.host() + ":" + std::to_string(parsed.port())};
}

bool is_certificate_refusal(const error_code& ec) {
  // Values in the SSL category carry an OpenSSL packed error code; ERR_GET_REASON extracts its
  // reason part.
  return ec.category() == asio::error::get_ssl_category() &&
         ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED;
}

// Failures of the network or of the server's answers, on the probe or on the one connection.
std::string network_words(const download_failure& failure) {
  const error_code& ec = failure.error;
  const server at = server_of(failure.url);
  // Tested before the general TLS case, because certificate refusals are in the same category; a
  // detail such as the certificate's fault is used instead of the generic message.
  if (is_certificate_refusal(ec)) {
    return "certificate refused: " + (failure.detail.empty() ? ec.message() : failure.detail) + " (" +
           at.host_and_port + ")";
  }
  // stream_truncated, a TLS stream closed without its shutdown, belongs to another category and is
  // matched by name.
  if (ec.category() == asio::error::get_ssl_category() || ec == asio::ssl::error::stream_truncated) {
    return "secure connection failed: " + ec.message() + " (" + at.host_and_port + ")";
  }
  // All three resolver failures read as "host not found", shown with the host only and no port.
  if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again || ec == asio::error::no_data) {
    return "host not found: " + at.host;
  }
  if (ec == asio::error::connection_refused) return "connection refused: " + at.host_and_port;
  if (ec == asio::error::timed_out) return with_detail("no data from the server: " + at.host_and_port, failure.detail);
  if (ec == asio::error::connection_reset) return "connection reset by the server: " + at.host_and_port;
  if (ec == asio::error::network_unreachable || ec == asio::error::host_unreachable) {
    return "network unreachable: " + at.host_and_port;
  }
  if (ec == asio::error::eof) {
    // During the probe no answer has arrived yet; later, the file was cut short.
    return failure.stage == failure_stage::probe
               ? "the server closed the connection without an answer: " + at.host_and_port
               : "the server closed the connection before the end of the file";
  }
  // status_of is non-zero only for codes 100 to 599 of the HTTP category, e.g. "HTTP 404 from the
  // server (Not found)".
  if (const int status = status_of(ec)) {
    return "HTTP " + std::to_string(status) + " from the server (" + ec.message() + ")";
  }
  if (ec == errors::size_out_of_bounds) {
    return with_detail("the server announced a size beyond what any download can have", failure.detail);
  }
  if (ec == errors::size_over_limit) {
    return with_detail("the file is larger than the largest download allowed", failure.detail);
  }
  if (ec == errors::body_beyond_size) {
    return with_detail("the server sent more than the size it announced", failure.detail);
  }
  if (ec == errors::file_changed) {
    return "the file on the server changed during the download, and changed again after a fresh start";
  }
  if (ec == errors::size_unknown) return "the server did not say how large the file is, so it cannot be checked";
  // The remaining engine codes, e.g. invalid_chunked_encoding gives "malformed answer from the
  // server: Invalid chunked encoding".
  if (ec.category() == http_category())
    return with_detail("malformed answer from the server: " + ec.message(), failure.detail);
  // Any other category, such as system errors, falls through to here.
  return with_detail("network error: " + ec.message(), failure.detail);
}

}  // namespace

std::string proxy_refusing_sign_in(const download_failure& failure) {
  // Reads the http_status field, not the error code, and applies only at the proxy stage.
  const bool refused =
      failure.stage == failure_stage::proxy && (failure.http_status == 407 || failure.http_status == 401);
  return refused ? server_of(failure.url).host_and_port : std::string();
}

std::string describe(const download_failure& failure) {
  const error_code& ec = failure.error;
  switch (failure.stage) {
    // No failure gives empty text.
    case failure_stage::none:
      return {};
    case failure_stage::address:
      return "the download address is not a usable URL: " + failure.url;
    case failure_stage::probe:
    case failure_stage::transfer:
      return network_words(failure);
    case failure_stage::proxy: {
      const int status = status_of(ec);
      // Tested before the status, so a 407 reads as a sign-in refusal rather than as a plain
      // refused request.
      if (const std::string proxy = proxy_refusing_sign_in(failure); !proxy.empty())
        return "proxy sign-in refused (" + proxy + ")";
      if (status) {
        return "the proxy " + server_of(failure.url).host_and_port + " refused the request (HTTP " +
               std::to_string(status) + ", " + ec.message() + ")";
      }
      return "proxy: " + network_words(failure);
    }
    case failure_stage::storage:
      return with_detail("could not open the download file: " + ec.message(), failure.detail);
    case failure_stage::write:
      // A full disk gets a short text of its own; other write errors show the error's message.
      if (ec == boost::system::errc::no_space_on_device) return "write failed: disk full";
      return "write failed: " + ec.message();
    case failure_stage::ranges:
      // The status comes from the http_status field, e.g. "HTTP 403 for every range".
      return "HTTP " + std::to_string(failure.http_status) + " for every range";
    case failure_stage::incomplete:
      return "every connection ended before the file was complete";
    case failure_stage::move:
      return with_detail("could not move the download into place: " + ec.message(), failure.detail);
    case failure_stage::internal:
      return "the download stopped on an unexpected error: " + failure.detail;
  }
  // Reached only for a stage value outside the enumerators.
  return {};
}

}  // namespace httpdl
