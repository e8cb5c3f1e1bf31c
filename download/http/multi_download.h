#pragma once
// Downloads one URL into one file over several HTTP connections. A probe connection asks for
// "bytes=0-"; when the server answers with partial content the file is split into ranges that
// parallel connections fetch, one range per request. Progress lives in two range maps and is
// written once a second to a state file, so that a stopped or failed download resumes where it
// ended. All network work runs on the caller's io_context; the owner runs it until it has no
// more work.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/system/error_code.hpp>

#include "download/http/failure.h"
#include "download/http/header_options.h"
#include "download/http/http_stream.h"
#include "download/http/range_answer.h"
#include "download/http/range_map.h"
#include "download/http/state_file.h"
#include "download/http/storage.h"
#include "download/http/url.h"

namespace httpdl {

struct download_settings {
  int connections = 5;          // parallel connections; -1 means 5
  int piece_size = -1;          // bytes per piece; -1 means compute_piece_size(file size)
  int timeout_seconds = 11;     // a connection silent for longer than this is re-opened
  int pieces_per_request = 10;  // the largest range one request asks for, in pieces
  std::wstring state_file;      // empty: the file name followed by ".cfg"
  bool use_stored_url = true;   // resume from the state file's "final_url"
  std::wstring temp_file;       // the file the body is written to
  bool verify_certificate = true;
  std::function<std::unique_ptr<storage_interface>()> storage_factory;  // none: a file_storage
  httpdl::header_options header_options;                                // copied into every request
  proxy_config proxy;
  // Proxies tried in order when the one before cannot be reached (the list a configuration
  // script answers); the first that answers, even with a refusal, carries every connection.
  std::vector<proxy_config> further_proxies;
  std::string ca_file;  // further trusted roots (PEM) for every connection; empty: none
  // The largest file this download may become: a larger announced size fails the start, and a
  // body of unknown size that grows past it fails the transfer.
  std::int64_t largest_file = kMaxFileSize;
  // Told, on the thread running the io_context, why a state file was thrown away.
  std::function<void(const std::string& why)> state_file_discarded;
  // Told, on the thread running the io_context, when the first answer came and the transfer is
  // scheduled.
  std::function<void()> transfer_scheduled;
};

// Bytes of the current second and the smoothed speed; read by other threads.
struct download_stat {
  std::atomic<std::int64_t> bytes_this_second{0};
  std::atomic<int> speed{0};  // bytes per second
};

// Bytes asked for by one read. The benchmark builds the engine once with another size
// (-DHTTPDL_READ_SIZE=...) to show what the read size alone costs.
#ifndef HTTPDL_READ_SIZE
#define HTTPDL_READ_SIZE 2048
#endif
inline constexpr std::size_t kReadSize = HTTPDL_READ_SIZE;

// One connection and the range it fetches. Shared by the handlers working on it.
struct http_stream_object {
  std::shared_ptr<http_stream> stream;
  std::array<char, kReadSize> buffer{};
  range request_range;              // inclusive
  std::int64_t answered_last = -1;  // the last byte the answer being read announces
  std::int64_t bytes_in_range = 0;
  std::atomic<std::int64_t> total_bytes{0};    // over the connection's life; read by other threads
  boost::posix_time::ptime last_request_time;  // last completed open, request or read
  boost::system::error_code last_error;
  bool done = false;        // nothing more to do
  bool reconnect = false;   // re-open at the next timer tick
  bool open_ended = false;  // reading the probe's answer, which runs to the file's end
};

class multi_download {
 public:
  explicit multi_download(boost::asio::io_context& io);
  multi_download(const multi_download&) = delete;
  multi_download& operator=(const multi_download&) = delete;
  ~multi_download();

  // Schedules the probe of the URL on the io_context, and after it the transfer, or nothing
  // more when the state file already shows the file complete. A start that fails (an unusable
  // address, a probe refused or timed out, a body file that cannot be opened) leaves the
  // io_context without work and failure() saying why.
  void start(const std::string& url, const download_settings& settings);
  // Any thread: sets the abort flag and has the io_context close the timer and the streams.
  // The posted closing refers to this object, so it must outlive the io_context's handlers.
  void stop();
  // Closes the state file and the storage.
  void close();

  std::int64_t file_size() const { return file_size_.load(); }  // -1 while unknown
  std::int64_t downloaded_bytes() const;
  std::wstring file_name() const;
  int speed() const { return stat_.speed.load(); }
  // The download ended with every byte of the file stored.
  bool complete() const { return complete_.load(); }
  // Why the last run failed: the first fatal error of the start or of the transfer (a probe
  // refused, a failed write, every remaining range refused); empty when it did not fail.
  download_failure failure() const;

 private:
  using record_ptr = std::shared_ptr<http_stream_object>;
  using error_code = boost::system::error_code;

  // The steps of the start; those that can fail end the run and return false.
  bool begin_run(const std::string& url, const download_settings& settings);
  void open_probe();
  void on_probe_opened(const record_ptr& probe, const error_code& ec);
  bool adopt_probe_answer(const http_stream& probe, probe_verdict& verdict);
  bool resume_or_start_afresh();
  void finish_without_transfer(http_stream_object& probe);
  bool open_storage(bool resumed);
  void settle_settings(bool resumed);
  void start_probe_connection(const record_ptr& probe, const probe_verdict& verdict);
  void start_other_connections();
  void fail_start(download_failure failure);
  void start_afresh_for_change();

  std::shared_ptr<http_stream> new_stream();
  header_options range_request_options(const range& wanted, bool keep_alive) const;
  void configure_range_request(http_stream_object& record, bool keep_alive, int redirect_limit) const;
  void open_connection(std::size_t index, const range& wanted, const http_stream_object* replaced,
                       std::shared_ptr<http_stream> stream);
  bool take_next_range(range& out);
  bool is_live(std::size_t index, const record_ptr& record) const;

  void async_open(std::size_t index, const record_ptr& record);
  void async_read(std::size_t index, const record_ptr& record);
  void on_data(std::size_t index, const record_ptr& record, const error_code& ec, std::size_t bytes);
  std::size_t usable_bytes(const http_stream_object& record, std::size_t bytes) const;
  // Why a body that runs past the bytes it may have, `received` in all, fails the download.
  download_failure oversized_body(std::int64_t received) const;
  void on_opened(std::size_t index, const record_ptr& record, const error_code& ec);
  void on_range_answer(std::size_t index, const record_ptr& record, const error_code& ec);
  void request_next_range(std::size_t index, const record_ptr& record);

  // The jobs of the one-second timer.
  void arm_timer();
  void on_timer(const error_code& ec);
  void update_speed();
  void tend_probe(http_stream_object& probe);
  bool tend_connections();
  bool reopen_or_retire(std::size_t index, const record_ptr& record);

  void finish_record(http_stream_object& record);
  void end_when_all_done();
  void end_single_connection(bool complete, const error_code& ec);
  void end_download(bool complete);
  void note_failure(download_failure failure);
  void fail_download(download_failure failure);
  void close_streams();
  void release_files();

  bool load_state_file(std::int64_t probed_size);
  std::string read_state_record(const std::string& bytes, std::int64_t probed_size, download_state& state);
  void save_state_file();
  bool discard_state_file(std::string why);

  boost::asio::io_context& io_;
  boost::asio::steady_timer timer_;

  mutable std::mutex connections_mutex_;
  std::vector<record_ptr> connections_;

  parsed_url final_url_;
  std::string requested_url_;
  download_settings requested_settings_;  // as start() was given them, for a fresh start
  std::string validator_;                 // the probed file's version (ETag or Last-Modified)
  bool started_afresh_for_change_ = false;
  bool multi_connection_ = false;
  bool keep_alive_ = false;
  std::atomic<std::int64_t> file_size_{-1};
  mutable std::mutex file_name_mutex_;
  std::wstring file_name_;
  download_settings settings_;
  std::int64_t piece_size_ = 0;
  std::int64_t max_request_bytes_ = 0;
  download_stat stat_;

  std::unique_ptr<storage_interface> storage_;
  // The record as last written or read (task thread only): an unchanged one is not rewritten.
  std::string saved_state_;

  std::mutex allocation_mutex_;
  range_map allocated_;
  mutable range_map downloaded_;

  std::atomic<bool> abort_{true};
  std::atomic<bool> complete_{false};
  // Counts start() calls, so that a stop() posted for an earlier run leaves a later one alone.
  std::atomic<unsigned> generation_{0};
  std::atomic<unsigned> stop_requested_generation_{0};
  mutable std::mutex failure_mutex_;
  download_failure failure_;
  // The first error that ended a connection for good, which explains a download whose
  // connections all gave up (task thread only).
  error_code first_refusal_;
  // The probe while its answer head is awaited, the steps it had completed at the last tick,
  // and the step that outlived the time-out (task thread only).
  record_ptr probe_;
  std::uint64_t probe_steps_seen_ = 0;
  std::string probe_timed_out_;
  // How many of settings_.further_proxies the probe has tried this run.
  std::size_t further_proxies_tried_ = 0;
};

}  // namespace httpdl
