/*
 * Runs every operation as one state machine shared by the blocking and asynchronous forms. Each
 * step sets phase_ and returns a wire value naming the network action it needs next. run_blocking
 * performs that action synchronously and run_async performs it asynchronously; both hand the
 * outcome to advance, which dispatches on phase_ until finish stores result_ and result_bytes_ and
 * returns wire::finished. Opening resolves or uses pinned addresses, tries endpoints in turn,
 * tunnels through a proxy for https, handshakes, writes the request and parses the head, and
 * starts over for a 301 or 302. Body reads serve bytes left in response_buffer_ first, then read
 * into the caller's buffer, or into scratch_ when the body is chunked.
 */
#include "download/http/http_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <openssl/x509v3.h>

#include "base/AsciiText.h"
#include "download/http/error.h"
#include "download/http/location.h"
#include "download/http/request.h"
#include "download/http/tls_trust.h"

namespace httpdl {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Whole seconds since the system clock's epoch; the time handed to request building and to the
// cookie store.
unix_seconds now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The key for reusing a connection: the same host on another port or protocol gives a different
// string and forces a new connection.
std::string origin_of(const parsed_url& url) {
  return url.protocol() + "://" + url.to_string(url_part::host) + ":" + std::to_string(url.port());
}

// True for an IPv4 or IPv6 literal, which must skip server name indication and be verified as an
// address instead of a name.
bool is_ip_address(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

}  // namespace

http_stream::http_stream(asio::io_context& io)
    : io_(io), resolver_(io), tls_context_(asio::ssl::context::tls_client), transport_(io) {
  tls_context_.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_compression);
}

void http_stream::set_host_addresses(const std::string& host, std::vector<asio::ip::address> addresses) {
  // Replaces any earlier list for the host. An empty list makes connect_transport fail with
  // host_not_found instead of falling back to resolving.
  host_addresses_[host] = std::move(addresses);
}

// ---- operations -----------------------------------------------------------------------------

void http_stream::open(const std::string& url, error_code& ec) {
  blocking_ = true;
  opening_ = true;
  std::size_t ignored = 0;
  // Opening hands out no body bytes, so the byte count is discarded.
  ec = run_blocking(start_open(url), ignored);
}

void http_stream::async_open(const std::string& url, open_handler handler) {
  blocking_ = false;
  opening_ = true;
  // Wraps the open handler in the read-handler shape, so every operation completes through the one
  // handler_ member.
  handler_ = [h = std::move(handler)](const error_code& ec, std::size_t) { h(ec); };
  run_async(start_open(url));
}

void http_stream::async_send_request(const header_options& options, open_handler handler) {
  // No reconnect happens here: start_request writes on whatever transport is currently open, to
  // the current url_.
  request_options_ = options;
  blocking_ = false;
  opening_ = true;
  handler_ = [h = std::move(handler)](const error_code& ec, std::size_t) { h(ec); };
  run_async(start_request());
}

std::size_t http_stream::read_some(asio::mutable_buffer buffer, error_code& ec) {
  blocking_ = true;
  opening_ = false;
  user_buffer_ = buffer;
  // phase_ must be reading_body before continue_body, so that advance treats the read's completion
  // as body bytes.
  phase_ = phase::reading_body;
  std::size_t bytes = 0;
  ec = run_blocking(continue_body(), bytes);
  return bytes;
}

void http_stream::async_read_some(asio::mutable_buffer buffer, read_handler handler) {
  blocking_ = false;
  opening_ = false;
  user_buffer_ = buffer;
  phase_ = phase::reading_body;
  handler_ = std::move(handler);
  run_async(continue_body());
}

void http_stream::close(error_code& ec) {
  ec.clear();
  // Cancelling the resolver too makes a pending resolve complete with an error, just as pending
  // socket operations do once the transport closes.
  resolver_.cancel();
  if (transport_.is_open()) transport_.close(ec);
  request_buffer_.clear();
  response_buffer_.clear();
  content_type_.clear();
  location_.clear();
  protocol_.clear();
}

// ---- the steps, shared by the blocking and the asynchronous forms ---------------------------

void http_stream::reset_response() {
  // Minus one means the length is unknown. location_ is left alone here, so it survives a chain of
  // redirects until close().
  content_type_.clear();
  status_code_ = 0;
  content_length_ = -1;
  body_length_ = -1;
  body_bytes_ = 0;
  request_buffer_.clear();
  response_buffer_.clear();
}

void http_stream::close_transport() {
  error_code ignored;
  // Close errors are dropped: callers only need the transport shut before reconnecting or after a
  // refusal.
  transport_.close(ignored);
}

http_stream::wire http_stream::start_open(const std::string& url) {
  error_code ec;
  parsed_url parsed(url, ec);
  // A URL that does not parse ends the open before any state changes, so url_ still holds the
  // previous address.
  if (ec) return finish(ec);
  url_ = std::move(parsed);
  protocol_ = url_.protocol();
  certificate_problem_.clear();
  failed_at_proxy_ = false;
  reset_response();
  if (protocol_ != "http" && protocol_ != "https") return finish(asio::error::operation_not_supported);
  // A connection is only worth reusing when it leads to the same server and that server
  // promised to keep it.
  if (transport_.is_open() && keep_alive_ && connected_origin_ == origin_of(url_)) return start_request();
  // Reached for a different origin, or for a server that said it would close; either way the old
  // connection is dropped.
  close_transport();
  return connect_transport();
}

http_stream::wire http_stream::connect_transport() {
  if (protocol_ == "https") {
    transport_.use_tls(tls_context_);
    // The TLS handle is configured before connecting, because server name and verification
    // settings must be in place before the handshake.
    if (const error_code ec = prepare_tls()) return finish(ec);
  } else {
    transport_.use_plain();
  }
  // Through a proxy the connection goes to it, and TLS waits for the tunnel.
  connect_host_ = proxy_.used() ? proxy_.host : url_.host();
  connect_port_ = proxy_.used() ? proxy_.port : url_.port();
  // The proxy is spoken to in plain text until on_tunnel_answer switches TLS back on.
  if (proxy_.used()) transport_.set_tls_active(false);
  endpoints_.clear();
  next_endpoint_ = 0;
  // Pinned addresses are looked up by connect_host_, so with a proxy it is the proxy's host that
  // may be pinned.
  const auto pinned = host_addresses_.find(connect_host_);
  if (pinned == host_addresses_.end()) {
    // The driver fills endpoints_ once resolving completes; advance then checks whether any came
    // back.
    phase_ = phase::resolving;
    return wire::resolve;
  }
  for (const auto& address : pinned->second) endpoints_.emplace_back(address, connect_port_);
  if (endpoints_.empty()) return finish(asio::error::host_not_found);
  phase_ = phase::connecting;
  return wire::connect;
}

boost::system::error_code http_stream::prepare_tls() {
  auto& tls = transport_.tls();
  SSL* ssl = tls.native_handle();
  const std::string& host = url_.host();
  const bool ip = url_.ipv6() || is_ip_address(host);
  // Server name indication carries host names only, never address literals.
  if (!ip && SSL_set_tlsext_host_name(ssl, host.c_str()) != 1) {
    // OpenSSL's queued error, reported in asio's SSL category.
    return {static_cast<int>(ERR_get_error()), asio::error::get_ssl_category()};
  }
  // Without verification, neither trusted roots nor the expected name are set up.
  if (!verify_certificate_) {
    tls.set_verify_mode(asio::ssl::verify_none);
    return {};
  }
  // System roots go into the shared context once per stream. A CA file is reloaded only when its
  // path changes, and files loaded earlier stay in the store.
  if (!system_roots_loaded_) {
    add_system_roots(tls_context_.native_handle());
    system_roots_loaded_ = true;
  }
  if (!ca_file_.empty() && ca_file_ != loaded_ca_file_) {
    error_code ec;
    tls_context_.load_verify_file(ca_file_, ec);
    if (ec) return ec;
    loaded_ca_file_ = ca_file_;
  }
  tls.set_verify_mode(asio::ssl::verify_peer);
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // Only a whole-label wildcard matches: "*.a.b" covers "x.a.b", but "w*.a.b" covers nothing.
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  // An address literal is checked against the certificate's IP entries, and a name against its DNS
  // names.
  const int named = ip ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                       : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
  if (named != 1) return asio::error::invalid_argument;
  return {};
}

void http_stream::note_certificate_problem() {
  // Read after a failed handshake. X509_V_OK means the failure lay elsewhere, so
  // certificate_problem_ stays empty, as start_open left it.
  const long result = SSL_get_verify_result(transport_.tls().native_handle());
  if (result != X509_V_OK) certificate_problem_ = X509_verify_cert_error_string(result);
}

http_stream::wire http_stream::start_request() {
  reset_response();
  error_code ec;
  // Plain http through a proxy asks it for the absolute address; https goes through the tunnel
  // as if direct.
  proxy_request via;
  if (proxy_.used() && protocol_ == "http") {
    via.through_proxy = true;
    if (!proxy_.user_name.empty()) via.proxy_authorization = basic_credentials(proxy_.user_name, proxy_.password);
  }
  built_request request = build_request(url_, request_options_, cookies_, now_seconds(), ec, via);
  if (ec) return finish(ec);
  // url_ becomes the URL carried by the built request.
  url_ = std::move(request.url);
  request_buffer_ = std::move(request.text);
  sent_options_ = std::move(request.sent);
  // keep_alive_ stays true until the head says otherwise. Each response gets a fresh chunk decoder
  // and head parser.
  keep_alive_ = true;
  chunked_ = false;
  chunks_ = chunked_decoder();
  head_parser_ = response_head_parser();
  phase_ = phase::writing;
  return wire::write;
}

http_stream::wire http_stream::advance(const error_code& ec, std::size_t bytes) {
  // Failed steps count as well: a completion of any kind is progress.
  ++steps_completed_;
  switch (phase_) {
    case phase::resolving:
      // Set before the error check so that a failed resolve is blamed on the proxy whenever one is
      // in use; cleared once addresses arrive.
      failed_at_proxy_ = proxy_.used();
      if (ec) return finish(ec);
      if (endpoints_.empty()) return finish(asio::error::host_not_found);
      failed_at_proxy_ = false;
      phase_ = phase::connecting;
      return wire::connect;
    case phase::connecting:
      return on_connected(ec);
    case phase::tunnel_writing:
      if (ec) {
        failed_at_proxy_ = true;
        return finish(ec);
      }
      phase_ = phase::tunnel_reading;
      // With response_buffer_ empty after reset_response, parsing zero bytes just asks for the
      // first read of the proxy's answer.
      return on_head_bytes(0);
    case phase::tunnel_reading:
      if (ec) {
        failed_at_proxy_ = true;
        // An end of stream before the head is complete becomes the parser's own error.
        return finish(ec == asio::error::eof ? head_parser_.end_of_stream_error(ec) : ec);
      }
      return on_head_bytes(bytes);
    case phase::handshaking:
      if (!ec) return start_request();
      // Only a failed handshake records the certificate's reason.
      note_certificate_problem();
      return finish(ec);
    case phase::writing:
      if (ec) return finish(ec);
      phase_ = phase::reading_head;
      return on_head_bytes(0);
    case phase::reading_head:
      if (ec) return finish(ec == asio::error::eof ? head_parser_.end_of_stream_error(ec) : ec);
      return on_head_bytes(bytes);
    case phase::reading_body:
      // A direct read already landed in the caller's buffer: its bytes and error, end of stream
      // included, go out unchanged.
      if (reading_into_user_buffer_) {
        body_bytes_ += static_cast<std::int64_t>(bytes);
        return finish(ec, bytes);
      }
      // Only a chunked body is read through the scratch buffer, and its end is its last chunk.
      if (ec) return finish(ec == asio::error::eof ? make_error_code(errors::invalid_chunked_encoding) : ec);
      response_buffer_.append(scratch_.data(), bytes);
      return continue_body();
    case phase::idle:
      break;
  }
  // A completion arriving while idle just reports its error.
  return finish(ec);
}

http_stream::wire http_stream::on_connected(const error_code& ec) {
  if (!ec) {
    // Records the target's origin even through a proxy, so later reuse is keyed by the server
    // being reached.
    connected_origin_ = origin_of(url_);
    if (!transport_.is_tls()) return start_request();
    if (proxy_.used()) return start_tunnel();
    phase_ = phase::handshaking;
    return wire::handshake;
  }
  // A cancellation from close() stops the endpoint loop at once instead of trying the rest.
  if (ec == asio::error::operation_aborted) return finish(ec);
  close_transport();
  // For example, with three endpoints where the first two refuse, the third is tried; if it fails
  // too, its error ends the open.
  if (++next_endpoint_ < endpoints_.size()) return wire::connect;
  failed_at_proxy_ = proxy_.used();
  return finish(ec);
}

http_stream::wire http_stream::start_tunnel() {
  reset_response();
  const std::string sign_in =
      proxy_.user_name.empty() ? std::string() : basic_credentials(proxy_.user_name, proxy_.password);
  const std::string agent = request_options_.value_of(option::user_agent);
  request_buffer_ = build_connect_request(url_, agent.empty() ? kDefaultUserAgent : agent, sign_in);
  // An empty text means no tunnel request could be built for this URL.
  if (request_buffer_.empty())
    return finish(boost::system::errc::make_error_code(boost::system::errc::invalid_argument));
  head_parser_ = response_head_parser();
  phase_ = phase::tunnel_writing;
  return wire::write;
}

// The proxy's answer to the tunnel request: 2xx opens the tunnel, and TLS with the server starts
// on it; anything else is the proxy's refusal (407: it asks for a sign-in), with its head kept.
http_stream::wire http_stream::on_tunnel_answer() {
  const response_head& head = head_parser_.head();
  // The proxy's head is kept so the caller can see its status and options.
  status_code_ = head.status_code;
  response_options_ = head.options;
  if (status_code_ < 200 || status_code_ > 299) {
    failed_at_proxy_ = true;
    close_transport();
    return finish(status_error(status_code_));
  }
  // Nothing may come from the proxy after its answer: the server speaks first only in TLS.
  if (!response_buffer_.empty()) {
    failed_at_proxy_ = true;
    close_transport();
    return finish(errors::malformed_response_headers);
  }
  transport_.set_tls_active(true);
  phase_ = phase::handshaking;
  return wire::handshake;
}

http_stream::wire http_stream::on_head_bytes(std::size_t bytes) {
  // The parser consumes only the head, leaving any body bytes that followed in response_buffer_
  // for continue_body.
  response_buffer_.append(scratch_.data(), bytes);
  std::size_t consumed = 0;
  const auto result = head_parser_.feed(response_buffer_, consumed);
  response_buffer_.erase(0, consumed);
  if (result == response_head_parser::result::failed) {
    // A malformed answer is blamed on the proxy only while reading the tunnel answer.
    failed_at_proxy_ = phase_ == phase::tunnel_reading;
    return finish(head_parser_.error());
  }
  if (result == response_head_parser::result::done) {
    return phase_ == phase::tunnel_reading ? on_tunnel_answer() : on_head_complete();
  }
  // The head needs more bytes, which are read into scratch_.
  read_target_ = asio::buffer(scratch_);
  reading_into_user_buffer_ = false;
  return wire::read;
}

http_stream::wire http_stream::on_head_complete() {
  const response_head& head = head_parser_.head();
  status_code_ = head.status_code;
  response_options_ = head.options;
  content_type_ = head.content_type;
  content_length_ = head.content_length;
  body_length_ = head.body_length;
  chunked_ = head.chunked;
  // The connection stays open only if the request did not send "close" and the server did not
  // announce it either.
  keep_alive_ =
      !asciitext::EqualsIgnoringCase(sent_options_.value_of(option::connection), "close") && !head.connection_close;
  const unix_seconds now = now_seconds();
  for (const auto& [name, value] : response_options_.entries()) {
    // Every Set-Cookie line is stored against the URL that answered.
    if (asciitext::EqualsIgnoringCase(name, "set-cookie")) cookies_.set_cookie(value, url_, now);
  }
  std::string target;
  // Resolved against the current URL, so a relative Location becomes absolute; target stays empty
  // when there is none.
  if (!head.location.empty()) target = location_ = resolve_reference(url_, head.location);

  if (status_code_ == 301 || status_code_ == 302) {
    close_transport();
    // The count is reset only in finish. With a limit of 5, the sixth redirect within one open
    // fails with its own status; with a limit of 0, the first one does.
    if (++redirect_count_ > redirect_limit_) return finish(status_error(status_code_));
    error_code ec;
    const parsed_url next(target, ec);
    // A blocking open reports the parse error itself; an asynchronous one reports
    // invalid_redirect.
    if (ec) return finish(blocking_ ? ec : make_error_code(errors::invalid_redirect));
    // A verified connection is not given up for one nobody can vouch for.
    if (verify_certificate_ && protocol_ == "https" && next.protocol() != "https") {
      return finish(errors::invalid_redirect);
    }
    // The transport was closed above, so start_open always reconnects for the new target.
    return start_open(target);
  }
  // The body is left on the connection for read_some.
  if (status_code_ == 200 || status_code_ == 206) return finish({});
  // A proxy asking for a sign-in on plain http answers here rather than in the tunnel.
  failed_at_proxy_ = status_code_ == 407 && proxy_.used();
  return finish(status_error(status_code_));
}

http_stream::wire http_stream::continue_body() {
  char* out = static_cast<char*>(user_buffer_.data());
  const std::size_t room = user_buffer_.size();
  // A zero-size buffer completes at once with 0 bytes and no error.
  if (room == 0) return finish({}, 0);

  if (chunked_) {
    for (;;) {
      // The end of a chunked body follows the header's rule: 0 bytes with no error on a kept
      // connection, otherwise end of stream.
      if (chunks_.finished()) return finish(keep_alive_ ? error_code() : error_code(asio::error::eof));
      if (response_buffer_.empty()) {
        read_target_ = asio::buffer(scratch_);
        reading_into_user_buffer_ = false;
        return wire::read;
      }
      std::size_t consumed = 0, produced = 0;
      const auto result = chunks_.decode(response_buffer_, out, room, consumed, produced);
      response_buffer_.erase(0, consumed);
      // Data before a broken frame is still handed out; the next read reports the break.
      if (produced > 0) {
        body_bytes_ += static_cast<std::int64_t>(produced);
        return finish({}, produced);
      }
      if (result == chunked_decoder::result::failed) return finish(errors::invalid_chunked_encoding);
    }
  }

  // Example: with body_length_ 1000, body_bytes_ 900 and room 4096, limit becomes 100, so the next
  // response's bytes are not handed out. With an unknown length, reading goes on until the server
  // closes.
  std::size_t limit = room;
  if (body_length_ >= 0) {
    const std::int64_t remaining = body_length_ - body_bytes_;
    // On a connection that stays open the next response follows the body directly.
    if (remaining <= 0 && keep_alive_) return finish({}, 0);
    // On a connection that closes, a finished body keeps reading with full room until end of
    // stream ends it.
    if (remaining > 0)
      limit = static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(room)));
  }
  // Bytes already read with the head are served without touching the network.
  if (!response_buffer_.empty()) {
    const std::size_t n = std::min(limit, response_buffer_.size());
    std::memcpy(out, response_buffer_.data(), n);
    response_buffer_.erase(0, n);
    body_bytes_ += static_cast<std::int64_t>(n);
    return finish({}, n);
  }
  // The read goes straight into the caller's buffer, capped at the limit.
  read_target_ = asio::buffer(out, limit);
  reading_into_user_buffer_ = true;
  return wire::read;
}

http_stream::wire http_stream::finish(const error_code& ec, std::size_t bytes) {
  // Every open, successful or not, resets the redirect count; body reads leave it alone.
  if (opening_) redirect_count_ = 0;
  phase_ = phase::idle;
  result_ = ec;
  result_bytes_ = bytes;
  return wire::finished;
}

// ---- drivers ----------------------------------------------------------------------------------

boost::system::error_code http_stream::run_blocking(wire next, std::size_t& bytes) {
  for (;;) {
    error_code ec;
    std::size_t n = 0;
    switch (next) {
      case wire::finished:
        bytes = result_bytes_;
        return result_;
      case wire::resolve: {
        const auto results =
            resolver_.resolve(connect_host_, std::to_string(connect_port_), tcp::resolver::address_configured, ec);
        for (const auto& entry : results) endpoints_.push_back(entry.endpoint());
        break;
      }
      case wire::connect:
        // One endpoint per attempt, chosen by next_endpoint_, which on_connected advances after a
        // failure.
        transport_.socket().connect(endpoints_[next_endpoint_], ec);
        break;
      case wire::handshake:
        transport_.handshake(ec);
        break;
      case wire::write:
        n = transport_.write(asio::buffer(request_buffer_), ec);
        break;
      case wire::read:
        n = transport_.read_some(read_target_, ec);
        break;
    }
    next = advance(ec, n);
  }
}

void http_stream::run_async(wire next) {
  // Captures this, so the stream must outlive every pending step.
  auto step = [this](const error_code& ec, std::size_t n) { run_async(advance(ec, n)); };
  switch (next) {
    case wire::finished: {
      // Completion handlers always run from the io_context, never inside the call that
      // started the operation.
      read_handler handler = std::move(handler_);
      handler_ = nullptr;
      asio::post(io_, [handler = std::move(handler), ec = result_, n = result_bytes_] { handler(ec, n); });
      return;
    }
    case wire::resolve:
      resolver_.async_resolve(connect_host_, std::to_string(connect_port_), tcp::resolver::address_configured,
                              [this](const error_code& ec, const tcp::resolver::results_type& results) {
                                for (const auto& entry : results) endpoints_.push_back(entry.endpoint());
                                run_async(advance(ec, 0));
                              });
      return;
    case wire::connect:
      transport_.socket().async_connect(endpoints_[next_endpoint_], [step](const error_code& ec) { step(ec, 0); });
      return;
    case wire::handshake:
      transport_.async_handshake([step](const error_code& ec) { step(ec, 0); });
      return;
    case wire::write:
      transport_.async_write(asio::buffer(request_buffer_), step);
      return;
    case wire::read:
      transport_.async_read_some(read_target_, step);
      return;
  }
}

}  // namespace httpdl
