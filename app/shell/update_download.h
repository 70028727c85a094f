#pragma once
// Downloading and starting the installer of a new version. Up to two network routes (the
// user's proxy choice, then a direct fall-back), each with its addresses ranked by a short speed
// probe; the file is streamed into the Downloads folder with progress events, stalls move on to
// the next address, the cancel flag stops it within one poll, a failed attempt leaves no partial
// file, and nothing is started that the platform's installer trust check has not accepted.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/base/app_handle.h"
#include "core/net/http_client.h"

namespace veydrin::shell {

// Every time limit is a whole number of `second`s, so tests shrink the clock without changing
// the rules.
struct UpdateTimings {
  std::chrono::milliseconds second{1000};
  int poll = 2;             // longest wait for the next chunk
  int stall_failover = 14;  // without data: move on when another address follows
  int stall_abort = 40;     // without data on the route's final address: give up
  int probe_window = 6;     // a probe's whole time
  int connect = 15;         // connect limit of every request
};

struct UpdateDownloadOptions {
  UpdateTimings timings;
  net::ClientOptions client;  // tests add their CA
  bool https_only = true;     // addresses and redirects
  // Nothing when the file may be started, else the reason it may not.
  std::function<std::optional<std::string>(const std::filesystem::path&)> verify_installer;
  // Starts a program without waiting; the start error's text on failure.
  std::function<std::optional<std::string>(const std::string& program, const std::vector<std::string>& args)>
      start_program;
  // Opens a file with the desktop (the fall-back start).
  std::function<std::optional<std::string>(const std::filesystem::path&)> open_file;
  // Asks the application to end once the installer runs.
  std::function<void()> request_exit;

  // The platform's verifier, process start, opener and no exit hook.
  static UpdateDownloadOptions defaults();
};

std::vector<std::string> normalize_update_candidates(std::string_view url,
                                                     const std::optional<std::vector<std::string>>& more);
// "{stem}-{unix time}.{ext}" from the address's last path segment, in the Downloads folder.
std::filesystem::path make_update_file_path(std::string_view url);

using ProbeOutcome = std::variant<double, std::string>;  // bytes per second, or the probe's error
ProbeOutcome probe_update_candidate(const net::HttpClient& client, const net::Route& route, const std::string& url,
                                    const UpdateDownloadOptions& options);
// Fastest answering addresses first (stable), then those whose probe failed, in list order.
std::vector<std::string> select_update_download_order(const net::HttpClient& client, const net::Route& route,
                                                      const std::vector<std::string>& candidates,
                                                      const UpdateDownloadOptions& options);
// One address: the written file, or throws the attempt's error text.
std::filesystem::path download_update_from_url(const base::AppHandle& app, const net::HttpClient& client,
                                               const net::Route& route, const std::string& url, bool has_next,
                                               const UpdateDownloadOptions& options);

// The whole command with explicit options.
void download_and_install_update(const base::AppHandle& app, const UpdateDownloadOptions& options,
                                 const std::string& url, const std::optional<std::vector<std::string>>& candidate_urls,
                                 const std::optional<std::string>& proxy_choice);

// `download_and_install_update`.
void download_and_install_update_body(const base::AppHandle& app, std::string url,
                                      std::optional<std::vector<std::string>> candidate_urls,
                                      std::optional<std::string> proxy_choice);

}  // namespace veydrin::shell
