#include "download/http/multi_download.h"

#include <algorithm>
#include <limits>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "base/Encoding.h"
#include "base/FileOps.h"
#include "download/http/error.h"

namespace httpdl {

namespace asio = boost::asio;
namespace pt = boost::posix_time;

namespace {

void set_option(header_options& options, const char* name, const std::string& value) {
  options.remove(name);
  options.insert(name, value);
}

std::string range_value(const range& r) { return "bytes=" + std::to_string(r.left) + "-" + std::to_string(r.right); }

pt::ptime now() { return pt::microsec_clock::universal_time(); }

std::string step_words(http_stream::phase phase) {
  switch (phase) {
    case http_stream::phase::resolving:
      return "finding the server's address";
    case http_stream::phase::connecting:
      return "connecting";
    case http_stream::phase::tunnel_writing:
    case http_stream::phase::tunnel_reading:
      return "the proxy's tunnel";
    case http_stream::phase::handshaking:
      return "the secure handshake";
    case http_stream::phase::writing:
      return "sending the request";
    case http_stream::phase::reading_head:
      return "waiting for the answer";
    case http_stream::phase::reading_body:
    case http_stream::phase::idle:
      break;
  }
  return "the request";
}

// 403, 404 and 405 end a connection for good; any other failure is retried.
bool refuses_for_good(const boost::system::error_code& ec) {
  const int status = status_of(ec);
  return status == 403 || status == 404 || status == 405;
}

}  // namespace

multi_download::multi_download(asio::io_context& io) : io_(io), timer_(io) {}

multi_download::~multi_download() { close(); }

// ---- start ----------------------------------------------------------------------------------

void multi_download::start(const std::string& url, const download_settings& settings) {
  started_afresh_for_change_ = false;
  requested_settings_ = settings;
  if (!begin_run(url, settings)) return;
  open_probe();
  arm_timer();
}

// A clean slate: a later start begins again and resumes from the state file.
bool multi_download::begin_run(const std::string& url, const download_settings& settings) {
  const unsigned generation = generation_.fetch_add(1) + 1;
  {
    std::lock_guard lock(connections_mutex_);
    connections_.clear();
  }
  release_files();
  file_size_ = -1;
  settings_ = settings;
  settings_.timeout_seconds = std::max(settings_.timeout_seconds, 1);
  further_proxies_tried_ = 0;
  requested_url_ = url;
  {
    std::lock_guard lock(failure_mutex_);
    failure_ = download_failure();
  }
  first_refusal_.clear();
  complete_ = false;
  multi_connection_ = false;
  keep_alive_ = false;
  validator_.clear();
  probe_.reset();
  // Running, unless a stop() for this run came already.
  abort_ = stop_requested_generation_.load() == generation;
  stat_.bytes_this_second = 0;
  stat_.speed = 0;
  {
    std::lock_guard lock(file_name_mutex_);
    file_name_ = settings_.temp_file;
  }
  error_code ec;
  final_url_ = parsed_url(url, ec);
  if (!ec) return true;
  fail_start({failure_stage::address, ec, 0, url, {}});
  return false;
}

// The probe asks for the whole file from byte 0, following redirects. It runs on the
// io_context like every other request, so the one-second timer bounds each of its steps and a
// stop() closes it at once.
void multi_download::open_probe() {
  auto probe = std::make_shared<http_stream_object>();
  probe->stream = new_stream();
  header_options options = settings_.header_options;
  set_option(options, option::range, "bytes=0-");
  set_option(options, option::connection, "keep-alive");
  probe->stream->set_request_options(options);
  probe->last_request_time = now();
  probe_ = probe;
  probe_steps_seen_ = 0;
  probe_timed_out_.clear();
  {
    std::lock_guard lock(connections_mutex_);
    connections_.push_back(probe);
  }
  const unsigned generation = generation_.load();
  probe->stream->async_open(final_url_.to_string(), [this, probe, generation](const error_code& ec) {
    if (generation == generation_.load()) on_probe_opened(probe, ec);
  });
}

// The rest of the start, once the probe's answer head is in.
void multi_download::on_probe_opened(const record_ptr& probe, const error_code& ec) {
  probe_.reset();
  if (abort_) {
    // Stopped while probing: nothing was prepared, so nothing is left to undo.
    probe->done = true;
    end_download(false);
    return;
  }
  if (!probe_timed_out_.empty()) {
    fail_start({failure_stage::probe, asio::error::timed_out, 0, probe->stream->url().to_string(),
                probe_timed_out_ + " took longer than " + std::to_string(settings_.timeout_seconds) + " s"});
    return;
  }
  if (ec && probe->stream->failed_at_proxy()) {
    // Out of reach (no answer of its own): the next proxy of the list is asked instead.
    if (status_of(ec) == 0 && further_proxies_tried_ < settings_.further_proxies.size()) {
      {
        // The probe is the only connection so far; the next takes its place, the first.
        std::lock_guard lock(connections_mutex_);
        connections_.clear();
      }
      settings_.proxy = settings_.further_proxies[further_proxies_tried_++];
      open_probe();
      return;
    }
    fail_start({failure_stage::proxy, ec, status_of(ec), "http://" + settings_.proxy.address(), {}});
    return;
  }
  if (ec) {
    fail_start({failure_stage::probe, ec, status_of(ec), probe->stream->url().to_string(),
                probe->stream->certificate_problem()});
    return;
  }
  // Later requests go straight to where the redirects led.
  if (!probe->stream->location().empty()) {
    error_code ignored;
    parsed_url redirected(probe->stream->location(), ignored);
    if (!ignored) final_url_ = std::move(redirected);
  }
  probe_verdict verdict;
  if (!adopt_probe_answer(*probe->stream, verdict)) return;
  const bool resumed = resume_or_start_afresh();
  if (multi_connection_ && downloaded_.is_full()) {
    finish_without_transfer(*probe);
    return;
  }
  if (!open_storage(resumed)) return;
  settle_settings(resumed);
  start_probe_connection(probe, verdict);
  if (multi_connection_) start_other_connections();
  if (settings_.transfer_scheduled) settings_.transfer_scheduled();
}

bool multi_download::adopt_probe_answer(const http_stream& probe, probe_verdict& verdict) {
  verdict = interpret_probe(probe.response_options());
  if (verdict.error) {
    fail_start(
        {failure_stage::probe, verdict.error, 0, final_url_.to_string(), answer_summary(probe.response_options())});
    return false;
  }
  if (verdict.file_size > settings_.largest_file) {
    fail_start({failure_stage::probe, errors::size_over_limit, 0, final_url_.to_string(),
                std::to_string(verdict.file_size) + " bytes announced, at most " +
                    std::to_string(settings_.largest_file) + " allowed"});
    return false;
  }
  multi_connection_ = verdict.multi_connection;
  keep_alive_ = multi_connection_ && verdict.keep_alive;
  validator_ = verdict.validator;
  if (verdict.file_size >= 0) {
    file_size_ = verdict.file_size;
    allocated_.reset(verdict.file_size);
    downloaded_.reset(verdict.file_size);
  }
  return true;
}

// Resumes from the state file; anything unusable there is thrown away with the body. Only a
// download in ranges keeps a state file.
bool multi_download::resume_or_start_afresh() {
  if (!multi_connection_) return false;
  if (settings_.state_file.empty()) settings_.state_file = file_name() + L".cfg";
  if (load_state_file(file_size_)) return true;
  allocated_.reset(file_size_);
  downloaded_.reset(file_size_);
  return false;
}

// The state file shows every byte stored: nothing is left to fetch.
void multi_download::finish_without_transfer(http_stream_object& probe) {
  error_code ignored;
  probe.stream->close(ignored);
  probe.done = true;
  release_files();
  end_download(true);
}

// The body's file. Without a resumable state a leftover body must not keep its bytes; a
// resumed one keeps them but not a tail beyond the file's end.
bool multi_download::open_storage(bool resumed) {
  storage_ = settings_.storage_factory ? settings_.storage_factory() : std::make_unique<file_storage>();
  error_code ec;
  storage_->open(file_name(), ec);
  const std::int64_t size = file_size_;
  if (!ec && (!resumed || storage_->size() > size)) ec = storage_->truncate(resumed ? size : 0);
  if (!ec) return true;
  fail_start({failure_stage::storage, ec, 0, final_url_.to_string(), encoding::WideToAnsi(file_name())});
  return false;
}

// Settings outside their sense get the nearest sensible value.
void multi_download::settle_settings(bool resumed) {
  if (settings_.connections == -1) settings_.connections = 5;
  settings_.connections = std::max(settings_.connections, 1);
  settings_.pieces_per_request = std::max(settings_.pieces_per_request, 1);
  if (!resumed) {
    // Kept within the bounds a state file is accepted with, so that it can be resumed from.
    piece_size_ = settings_.piece_size == -1
                      ? compute_piece_size(std::max<std::int64_t>(file_size_, 0))
                      : std::clamp<std::int64_t>(settings_.piece_size, kMinPieceSize, kMaxPieceSize);
  }
  max_request_bytes_ = static_cast<std::int64_t>(settings_.pieces_per_request) * piece_size_;
}

// Connection 0 keeps reading the probe's answer when the answer starts at byte 0 and so does
// the range it is given; otherwise it asks anew. One connection alone reads the answer to its end.
void multi_download::start_probe_connection(const record_ptr& probe, const probe_verdict& verdict) {
  probe->last_request_time = now();
  if (!multi_connection_) {
    async_read(0, probe);
    return;
  }
  range first;
  if (!take_next_range(first)) {
    probe->done = true;
    error_code ignored;
    probe->stream->close(ignored);
    return;
  }
  if (first.left == 0 && verdict.from_zero) {
    probe->request_range = first;
    probe->answered_last = verdict.answered_last;
    probe->open_ended = true;
    configure_range_request(*probe, keep_alive_, 0);
    async_read(0, probe);
    return;
  }
  error_code ignored;
  probe->stream->close(ignored);
  open_connection(0, first, nullptr, probe->stream);
}

// A range asked for with If-Range was answered with the whole file: the file on the server is
// another version than the one whose bytes are stored. They are thrown away with the state file
// and the download starts again from a new probe, once per run: a file that changes again (or
// a server whose copies name their versions differently) fails the run instead.
void multi_download::start_afresh_for_change() {
  const std::string changed = "the file on the server changed during the download (it was " + validator_ + ")";
  if (started_afresh_for_change_) {
    fail_download({failure_stage::transfer, errors::file_changed, 0, final_url_.to_string(), changed});
    return;
  }
  started_afresh_for_change_ = true;
  close_streams();
  discard_state_file(changed);
  saved_state_.clear();
  if (begin_run(requested_url_, requested_settings_)) open_probe();
}

// One more connection per free range, up to the limit.
void multi_download::start_other_connections() {
  for (int i = 1; i < settings_.connections; ++i) {
    range wanted;
    if (!take_next_range(wanted)) break;
    open_connection(static_cast<std::size_t>(i), wanted, nullptr, nullptr);
  }
}

// A start that cannot go on ends the run: the io_context is left with nothing to do.
void multi_download::fail_start(download_failure failure) {
  note_failure(std::move(failure));
  release_files();
  end_download(false);
  close_streams();
}

// ---- connections and ranges -------------------------------------------------------------------

std::shared_ptr<http_stream> multi_download::new_stream() {
  auto stream = std::make_shared<http_stream>(io_);
  stream->set_proxy(settings_.proxy);
  stream->set_verify_certificate(settings_.verify_certificate);
  stream->set_ca_file(settings_.ca_file);
  return stream;
}

// Every range asks for exactly its bytes and, when the server named the file's version, only
// of that version: a server whose file changed answers with the whole new file instead.
header_options multi_download::range_request_options(const range& wanted, bool keep_alive) const {
  header_options options = settings_.header_options;
  set_option(options, option::connection, keep_alive ? "keep-alive" : "close");
  set_option(options, option::range, range_value(wanted));
  if (!validator_.empty()) set_option(options, option::if_range, validator_);
  return options;
}

void multi_download::configure_range_request(http_stream_object& record, bool keep_alive, int redirect_limit) const {
  record.stream->set_request_options(range_request_options(record.request_range, keep_alive));
  record.stream->set_redirect_limit(redirect_limit);
}

// The one place a connection record is made and opened: record `index` (appended when it is
// the next index) fetches `wanted` over `stream`, or a new stream when none is given. A record
// that replaces another carries its counters, and handlers of the replaced one then see that
// it is no longer current.
void multi_download::open_connection(std::size_t index, const range& wanted, const http_stream_object* replaced,
                                     std::shared_ptr<http_stream> stream) {
  auto record = std::make_shared<http_stream_object>();
  record->stream = stream ? std::move(stream) : new_stream();
  record->request_range = wanted;
  if (replaced) {
    record->total_bytes = replaced->total_bytes.load();
    record->last_error = replaced->last_error;
  }
  configure_range_request(*record, keep_alive_, 0);
  record->last_request_time = now();
  {
    std::lock_guard lock(connections_mutex_);
    if (index < connections_.size()) {
      connections_[index] = record;
    } else {
      connections_.push_back(record);
      index = connections_.size() - 1;
    }
  }
  async_open(index, record);
}

// Which bytes a connection fetches next is decided here alone. The split is the range map's
// lowest gap not yet handed out, so the file fills from its start and a resumed download
// continues at its first missing byte; each request is capped at pieces_per_request pieces so
// that the last bytes of the file are shared among connections instead of waiting on one long
// range. Finding the gap and marking it handed out is one step under the allocation mutex.
bool multi_download::take_next_range(range& out) {
  std::lock_guard lock(allocation_mutex_);
  for (;;) {
    std::int64_t left = 0, right = 0;
    if (!allocated_.next_free(0, left, right)) return false;
    if (right - left > max_request_bytes_) right = left + max_request_bytes_;
    if (allocated_.add(left, right)) {
      out = {left, right - 1};
      return true;
    }
    if (abort_) return false;
  }
}

// A record the timer replaced, or one that is done, still completes its last operation; its
// handlers must then leave everything alone.
bool multi_download::is_live(std::size_t index, const record_ptr& record) const {
  if (record->done) return false;
  std::lock_guard lock(connections_mutex_);
  return index < connections_.size() && connections_[index] == record;
}

void multi_download::async_open(std::size_t index, const record_ptr& record) {
  record->stream->async_open(final_url_.to_string(),
                             [this, index, record](const error_code& ec) { on_opened(index, record, ec); });
}

void multi_download::async_read(std::size_t index, const record_ptr& record) {
  record->stream->async_read_some(
      asio::buffer(record->buffer),
      [this, index, record](const error_code& ec, std::size_t n) { on_data(index, record, ec, n); });
}

// ---- connection handlers ----------------------------------------------------------------------

// The bytes of a read that belong where this record writes: in ranges, no further than the
// range asked for (the rest is another connection's) and than the range the answer announced;
// alone, no further than the file's end, or the largest file allowed while the size is unknown.
std::size_t multi_download::usable_bytes(const http_stream_object& record, std::size_t bytes) const {
  const std::int64_t offset = record.request_range.left + record.bytes_in_range;
  std::int64_t room = static_cast<std::int64_t>(bytes);
  if (multi_connection_) {
    room = std::min(record.request_range.right, record.answered_last) - offset + 1;
  } else if (file_size_ >= 0) {
    room = file_size_ - offset;
  } else {
    room = settings_.largest_file - offset;
  }
  return static_cast<std::size_t>(std::clamp<std::int64_t>(room, 0, static_cast<std::int64_t>(bytes)));
}

void multi_download::on_data(std::size_t index, const record_ptr& record, const error_code& ec, std::size_t bytes) {
  if (!is_live(index, record)) return;
  stat_.bytes_this_second += static_cast<std::int64_t>(bytes);
  bytes = std::min(bytes, record->buffer.size());

  const std::int64_t offset = record->request_range.left + record->bytes_in_range;
  // Only bytes on disk count: anything else is fetched again from the first missing byte.
  const std::size_t usable = !storage_ || (ec && ec != asio::error::eof) ? 0 : usable_bytes(*record, bytes);
  if (!multi_connection_ && storage_ && usable < bytes && (!ec || ec == asio::error::eof)) {
    // The one connection carries the whole file: bytes beyond its announced size, or beyond the
    // largest file allowed when none was announced, mean the answer is not the file it claims.
    fail_download(oversized_body(offset + static_cast<std::int64_t>(bytes)));
    return;
  }
  if (usable > 0) {
    if (storage_->write(record->buffer.data(), offset, usable) != usable) {
      fail_download({failure_stage::write, storage_->write_error(), 0, final_url_.to_string(), {}});
      return;
    }
    if (file_size_ >= 0) downloaded_.add(offset, offset + static_cast<std::int64_t>(usable));
  }
  record->bytes_in_range += static_cast<std::int64_t>(usable);
  record->total_bytes += static_cast<std::int64_t>(usable);

  if (multi_connection_ && !ec && offset + static_cast<std::int64_t>(bytes) - 1 > record->answered_last) {
    // The body runs past the range its head announced: nothing more of this answer is believed.
    record->last_error = errors::body_beyond_range;
    record->reconnect = true;
    return;
  }
  if (multi_connection_ && !abort_ &&
      record->bytes_in_range >= record->request_range.right - record->request_range.left + 1) {
    // The next range goes on the same connection, unless the server closes it or this is the
    // probe's answer, which runs on to the file's end: then on a new connection at once, since
    // the server answered in full (waiting for the timer's tick idled the connection for up to a
    // second per range, most of the time of a small range through a proxy that closes).
    if (ec || !keep_alive_ || record->open_ended) {
      if (allocated_.is_full()) {
        finish_record(*record);
      } else {
        reopen_or_retire(index, record);
      }
      return;
    }
    request_next_range(index, record);
    return;
  }
  if (ec || abort_) {
    if (!multi_connection_) {
      end_single_connection(false, ec);
    } else if (ec && !abort_) {
      // The answer broke off (closed or reset) before its range was complete. The server did
      // answer, so the next tick asks again from the first missing byte rather than letting the
      // range wait out the stall time-out.
      record->last_error = ec;
      record->reconnect = true;
    }
    return;
  }
  if (multi_connection_ && bytes == 0) {
    // The answer ended before its range did: ask again from the first missing byte.
    record->reconnect = true;
    return;
  }
  if (!multi_connection_ && ((file_size_ >= 0 && record->total_bytes >= file_size_) || bytes == 0)) {
    end_single_connection(file_size_ >= 0 && record->total_bytes >= file_size_, ec);
    return;
  }
  record->last_request_time = now();
  async_read(index, record);
}

download_failure multi_download::oversized_body(std::int64_t received) const {
  if (file_size_ >= 0) {
    return {failure_stage::transfer, errors::body_beyond_size, 0, final_url_.to_string(),
            "at least " + std::to_string(received) + " bytes for " + std::to_string(file_size_) + " announced"};
  }
  return {failure_stage::transfer, errors::size_over_limit, 0, final_url_.to_string(),
          "at least " + std::to_string(received) + " bytes without an announced size, at most " +
              std::to_string(settings_.largest_file) + " allowed"};
}

void multi_download::request_next_range(std::size_t index, const record_ptr& record) {
  if (!take_next_range(record->request_range)) {
    finish_record(*record);
    return;
  }
  record->bytes_in_range = 0;
  record->stream->set_redirect_limit(0);
  record->last_request_time = now();
  record->stream->async_send_request(
      range_request_options(record->request_range, true),
      [this, index, record](const error_code& ec) { on_range_answer(index, record, ec); });
}

void multi_download::on_opened(std::size_t index, const record_ptr& record, const error_code& ec) {
  on_range_answer(index, record, ec);
}

void multi_download::on_range_answer(std::size_t index, const record_ptr& record, const error_code& ec) {
  if (!is_live(index, record)) return;
  if (ec || abort_) {
    record->last_error = ec;
    if (!multi_connection_) end_download(false);
    return;
  }
  if (!validator_.empty() && record->stream->status_code() == 200) {
    start_afresh_for_change();
    return;
  }
  // Only the part asked for may be written at the range's offset: a whole file (200), another
  // part or an answer that contradicts itself is refused, and the timer asks again later.
  const std::int64_t expected_first = record->request_range.left + record->bytes_in_range;
  if (const error_code refused =
          check_range_answer(record->stream->response_options(), expected_first, file_size_, record->answered_last)) {
    record->last_error = refused;
    return;
  }
  record->last_error.clear();
  record->last_request_time = now();
  async_read(index, record);
}

// ---- the one-second timer -------------------------------------------------------------------

void multi_download::arm_timer() {
  timer_.expires_after(std::chrono::seconds(1));
  timer_.async_wait([this](const error_code& ec) { on_timer(ec); });
}

void multi_download::on_timer(const error_code& ec) {
  // Only a transfer into an opened body has pieces to record; a start that failed has none.
  if (multi_connection_ && storage_) save_state_file();
  if (abort_ || ec) {
    release_files();
    return;
  }
  if (probe_) {
    tend_probe(*probe_);
    arm_timer();
    return;
  }
  update_speed();
  if (!tend_connections()) {
    end_when_all_done();
    release_files();
    return;
  }
  arm_timer();
}

void multi_download::update_speed() {
  const double smoothed =
      (static_cast<double>(stat_.speed.load()) * 7.0 + static_cast<double>(stat_.bytes_this_second.exchange(0))) / 8.0;
  stat_.speed = static_cast<int>(std::min(smoothed, static_cast<double>(std::numeric_limits<int>::max())));
}

// A probe whose current step (resolving, connecting, the TLS handshake, sending the request,
// reading the answer's head) made no progress for the stall time-out is closed, and its
// handler then fails the start naming that step.
void multi_download::tend_probe(http_stream_object& probe) {
  const std::uint64_t steps = probe.stream->steps_completed();
  if (steps != probe_steps_seen_) {
    probe_steps_seen_ = steps;
    probe.last_request_time = now();
    return;
  }
  if (now() - probe.last_request_time <= pt::seconds(settings_.timeout_seconds)) return;
  probe_timed_out_ = step_words(probe.stream->current_phase());
  error_code ignored;
  probe.stream->close(ignored);
}

// Stall detection: a connection silent for longer than the time-out, or one that asked for it,
// is re-opened or retired. True while any connection still has work.
bool multi_download::tend_connections() {
  std::vector<record_ptr> records;
  {
    std::lock_guard lock(connections_mutex_);
    records = connections_;
  }
  const pt::ptime current = now();
  bool working = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const record_ptr& record = records[i];
    if (record->done) continue;
    const bool silent = record->last_request_time.is_not_a_date_time() ||
                        current - record->last_request_time > pt::seconds(settings_.timeout_seconds);
    if (!silent && !record->reconnect) {
      working = true;
      continue;
    }
    if (reopen_or_retire(i, record)) working = true;
  }
  return working;
}

// A refused connection ends for good, the one connection of a download that is not split ends
// the download, and any other starts again from its first missing byte, or on a new range when
// its own is complete. True when the connection goes on.
bool multi_download::reopen_or_retire(std::size_t index, const record_ptr& record) {
  error_code ignored;
  record->stream->close(ignored);
  if (refuses_for_good(record->last_error)) {
    if (!first_refusal_) first_refusal_ = record->last_error;
    record->done = true;
    return false;
  }
  if (!multi_connection_) {
    note_failure({failure_stage::transfer, asio::error::timed_out, 0, final_url_.to_string(),
                  "nothing for " + std::to_string(settings_.timeout_seconds) + " s"});
    abort_ = true;
    record->done = true;
    return false;
  }
  record->reconnect = false;
  range wanted = record->request_range;
  const std::int64_t first_missing = record->request_range.left + record->bytes_in_range;
  if (first_missing <= wanted.right) {
    wanted.left = first_missing;
  } else if (!take_next_range(wanted)) {
    record->done = true;
    return false;
  }
  open_connection(index, wanted, record.get(), nullptr);
  return true;
}

// ---- endings ---------------------------------------------------------------------------------

// A connection whose range is complete with nothing left to hand out is done at once, and the
// last one to finish ends the download then, instead of at the next tick of the timer.
void multi_download::finish_record(http_stream_object& record) {
  error_code ignored;
  record.stream->close(ignored);
  record.done = true;
  {
    std::lock_guard lock(connections_mutex_);
    for (const record_ptr& other : connections_) {
      if (!other->done) return;
    }
  }
  end_when_all_done();
}

// Every connection is done: the download is complete, or its connections gave up, and the
// first refusal among them says why.
void multi_download::end_when_all_done() {
  const bool complete = downloaded_.is_full();
  if (!complete && !abort_) {
    note_failure(first_refusal_ ? download_failure{failure_stage::ranges,
                                                   first_refusal_,
                                                   status_of(first_refusal_),
                                                   final_url_.to_string(),
                                                   {}}
                                : download_failure{failure_stage::incomplete, {}, 0, final_url_.to_string(), {}});
  }
  end_download(complete);
}

// One connection carries the whole file, so its end is the download's end. Short of every
// byte, the reason is the connection's error, or the end of an answer that came too soon or
// never said how long the file is.
void multi_download::end_single_connection(bool complete, const error_code& ec) {
  if (!complete && !abort_) {
    error_code why = ec;
    if (!ec || ec == asio::error::eof) {
      why = file_size_ < 0 ? error_code(errors::size_unknown) : error_code(asio::error::eof);
    }
    note_failure({failure_stage::transfer, why, 0, final_url_.to_string(), {}});
  }
  end_download(complete);
}

void multi_download::end_download(bool complete) {
  complete_ = complete;
  abort_ = true;
  timer_.cancel();
}

void multi_download::note_failure(download_failure failure) {
  std::lock_guard lock(failure_mutex_);
  if (!failure_) failure_ = std::move(failure);
}

void multi_download::fail_download(download_failure failure) {
  note_failure(std::move(failure));
  end_download(false);
  close_streams();
}

void multi_download::close_streams() {
  std::lock_guard lock(connections_mutex_);
  for (const record_ptr& record : connections_) {
    error_code ignored;
    record->stream->close(ignored);
  }
}

void multi_download::stop() {
  const unsigned generation = generation_.load();
  stop_requested_generation_ = generation;
  abort_ = true;
  asio::post(io_, [this, generation] {
    if (generation != generation_.load()) return;
    timer_.cancel();
    close_streams();
  });
}

void multi_download::release_files() {
  if (storage_) {
    storage_->close();
    storage_.reset();
  }
}

void multi_download::close() { release_files(); }

// ---- state file ------------------------------------------------------------------------------
// The record is read whole at the start and replaced whole (written beside, flushed, renamed
// over) when it changed, so a process killed or a machine cut off at any moment leaves the last
// record or the new one, never a truncated one. Nothing holds the file open in between.

bool multi_download::load_state_file(std::int64_t probed_size) {
  saved_state_.clear();
  // Without a record there is nothing to resume; the first save creates it.
  if (!fileops::Exists(settings_.state_file)) return false;
  std::string bytes;
  if (const fileops::ReadFailure failure = fileops::ReadWholeFile(settings_.state_file, bytes, kMaxStateFileBytes)) {
    if (failure.step == fileops::ReadStep::kTooLarge) {
      return discard_state_file("its size (" + failure.text + ") is not that of a download record");
    }
    return discard_state_file("it cannot be read: " + failure.text);
  }
  if (bytes.empty()) return false;  // a fresh record: nothing to resume
  download_state state;
  if (std::string why = read_state_record(bytes, probed_size, state); !why.empty()) {
    return discard_state_file(std::move(why));
  }
  error_code ec;
  if (settings_.use_stored_url && !state.final_url.empty()) {
    parsed_url stored(state.final_url, ec);
    if (ec) return discard_state_file("its address does not parse: " + state.final_url);
    final_url_ = std::move(stored);
  }
  piece_size_ = state.piece_size;
  allocated_.reset(state.file_size);
  downloaded_.reset(state.file_size);
  const piece_bitmap bitmap = piece_bitmap::from_bytes(state.bitfield, state.piece_num);
  allocated_.from_bitmap(bitmap, piece_size_);
  downloaded_.from_bitmap(bitmap, piece_size_);
  saved_state_ = std::move(bytes);
  return true;
}

// The record in `bytes`, or why it cannot be resumed from.
std::string multi_download::read_state_record(const std::string& bytes, std::int64_t probed_size,
                                              download_state& state) {
  if (decode_download_state(bytes, state)) return "it is not a download record";
  if (!is_consistent(state)) return "its sizes, piece count and bitfield do not agree";
  if (state.file_size != probed_size) {
    return "it records a file of " + std::to_string(state.file_size) + " bytes, the server announces " +
           std::to_string(probed_size);
  }
  // A record of an earlier version names none, and resumes as it always did.
  if (!state.validator.empty() && state.validator != validator_) {
    return "the file on the server changed: its bytes are of version " + state.validator + ", the server now has " +
           (validator_.empty() ? std::string("one it names no version of") : validator_);
  }
  return {};
}

bool multi_download::discard_state_file(std::string why) {
  if (const fileops::Failure kept = fileops::RemoveFile(settings_.state_file)) {
    why += "; it could not be removed: " + kept.text;
  }
  if (settings_.state_file_discarded) settings_.state_file_discarded(why);
  return false;
}

void multi_download::save_state_file() {
  download_state state;
  state.file_size = file_size_;
  state.final_url = final_url_.to_string();
  state.requested_url = requested_url_;
  state.validator = validator_;
  state.piece_size = piece_size_;
  const piece_bitmap bitmap = downloaded_.to_bitmap(piece_size_);
  state.piece_num = bitmap.size();
  state.bitfield = bitmap.bytes();
  std::string bytes = encode_download_state(state);
  // A tick without a new piece writes nothing.
  if (bytes == saved_state_) return;
  // A failed write keeps the last record, and the next tick tries again.
  if (!fileops::ReplaceWholeFile(settings_.state_file, bytes)) saved_state_ = std::move(bytes);
}

// ---- queries ---------------------------------------------------------------------------------

std::int64_t multi_download::downloaded_bytes() const {
  if (file_size_ >= 0) return downloaded_.covered_bytes();
  std::lock_guard lock(connections_mutex_);
  std::int64_t sum = 0;
  for (const record_ptr& record : connections_) sum += record->total_bytes;
  return sum;
}

std::wstring multi_download::file_name() const {
  std::lock_guard lock(file_name_mutex_);
  return file_name_;
}

download_failure multi_download::failure() const {
  std::lock_guard lock(failure_mutex_);
  return failure_;
}

}  // namespace httpdl
