#include "app/shell/update_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "app/accounts/proxy_environment.h"
#include "app/accounts/proxy_route.h"
#include "app/accounts/proxy_url.h"
#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/shell/update_progress.h"
#include "core/env/environment.h"
#include "core/json/number_format.h"
#include "core/net/body_stream.h"
#include "core/net/status_text.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"
#include "platform/installer_trust.h"
#include "platform/known_folders.h"
#include "platform/opener.h"

namespace veydrin::shell {

namespace {

using Clock = std::chrono::steady_clock;
using net::BodyStream;

constexpr std::uint64_t probe_enough_bytes = 65'536;

// An attempt's error text, kept apart from programming errors.
struct AttemptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string os_text(int code) { return std::generic_category().message(code); }

std::uint64_t content_length(const net::Headers& headers) {
  const auto value = net::find_header(headers, "Content-Length");
  if (!value || value->empty() || value->find_first_not_of("0123456789") != std::string::npos) return 0;
  return text::parse_uint64(*value).value_or(0);
}

// Update addresses and their redirects are https only unless a test allows plain http.
net::RedirectPolicy redirect_policy(const UpdateDownloadOptions& options) {
  net::RedirectPolicy policy;
  if (options.https_only) policy.https_only_refusal = "only https addresses are accepted for updates";
  return policy;
}

net::Request get_request(const std::string& url, const net::Route& route, const UpdateTimings& t,
                         std::chrono::milliseconds total) {
  net::Request request;
  request.url = url;
  request.route = route;
  request.limits.connect = t.second * t.connect;
  request.limits.total = total;
  return request;
}

void remove_file(const std::filesystem::path& path) { ::unlink(path.c_str()); }

class OutputFile {
 public:
  // Created exclusively and never through a link, since the Downloads folder is shared with
  // other programs; a name already taken (the same file fetched twice within one second)
  // gets "-1", "-2", ... before its extension.
  explicit OutputFile(std::filesystem::path path) {
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int n = 1;; ++n) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd_ >= 0 || errno != EEXIST || n > 99) break;
      path.replace_filename(stem + "-" + std::to_string(n) + extension);
    }
    if (fd_ < 0) throw AttemptError{os_text(errno)};
    path_ = std::move(path);
  }
  const std::filesystem::path& path() const { return path_; }
  ~OutputFile() {
    close();
    if (!kept_) remove_file(path_);
  }
  void write(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::system_error(errno, std::generic_category());
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void keep() {
    ::fsync(fd_);  // a failed flush is no reason to drop a complete file
    close();
    kept_ = true;
  }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  std::filesystem::path path_;
  int fd_ = -1;
  bool kept_ = false;
};

std::string stall_message(int seconds, bool has_next, const UpdateTimings& t) {
  const std::string s = std::to_string(seconds);
  if (has_next) return "Download stalled for " + s + "s. Switching endpoint...";
  if (seconds >= t.stall_abort) return "Download stalled for " + s + "s on the final endpoint.";
  return "No data for " + s + "s. Waiting for endpoint response...";
}

// Scheme, host and path of a download address, for logs and error texts: its query and user
// info may carry tokens.
std::string shown_url(std::string_view url) {
  const auto scheme_end = url.find("://");
  const std::size_t host_at = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  std::string_view rest = url.substr(host_at);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string out(url.substr(0, host_at));
  out.append(authority);
  if (slash != std::string_view::npos) out.append(rest.substr(slash));
  return out;
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", \"" : "\"") + shown_url(items[i]) + "\"";
  return out + "]";
}

}  // namespace

UpdateDownloadOptions UpdateDownloadOptions::defaults() {
  UpdateDownloadOptions options;
  options.verify_installer = platform::verify_installer_trust;
  options.start_program = [](const std::string& program, const std::vector<std::string>& args) {
    return platform::spawn_detached(program, args, env::child_envp());
  };
  options.open_file = [](const std::filesystem::path& path) {
    return platform::open_with_desktop(path.string(), env::child_envp());
  };
  return options;
}

std::vector<std::string> normalize_update_candidates(std::string_view url,
                                                     const std::optional<std::vector<std::string>>& more) {
  std::vector<std::string> out;
  auto add = [&](std::string_view candidate) {
    const std::string_view trimmed = text::trim(candidate);
    if (trimmed.empty() || std::find(out.begin(), out.end(), trimmed) != out.end()) return;
    out.emplace_back(trimmed);
  };
  add(url);
  if (more)
    for (const auto& candidate : *more) add(candidate);
  return out;
}

std::filesystem::path make_update_file_path(std::string_view url) {
  const auto folder = platform::known_folders().downloads;
  if (folder.empty()) throw AttemptError{"Failed to get Downloads dir"};
  std::string_view part = url.substr(url.rfind('/') == std::string_view::npos ? 0 : url.rfind('/') + 1);
  part = part.substr(0, part.find('?'));
  if (const auto slash = part.rfind('\\'); slash != std::string_view::npos) part.remove_prefix(slash + 1);
  std::string name;
  for (char c : part)
    name.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
                           std::string_view("<>:\"|?*").find(c) != std::string_view::npos
                       ? '_'
                       : c);
  if (text::is_blank(name)) name = "update.exe";
  const std::string stamp = std::to_string(base::now_unix_ts());
  const auto dot = name.rfind('.');
  const std::string final_name =
      dot == std::string::npos ? name + "-" + stamp : name.substr(0, dot) + "-" + stamp + name.substr(dot);
  return folder / final_name;
}

ProbeOutcome probe_update_candidate(const net::HttpClient& client, const net::Route& route, const std::string& url,
                                    const UpdateDownloadOptions& options) {
  const UpdateTimings& t = options.timings;
  const auto start = Clock::now();
  const auto deadline = start + t.second * t.probe_window;
  auto left = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()); };
  net::Request request = get_request(url, route, t, t.second * (t.probe_window + 1));
  request.headers.push_back({"Range", "bytes=0-262143"});
  BodyStream::Opened opened;
  try {
    opened = BodyStream::open(client, request, redirect_policy(options), [&](BodyStream& s) {
      BodyStream::Event e = s.next(left());
      if (e.kind == BodyStream::Event::Kind::none) throw AttemptError{"probe timeout while connecting"};
      return e;
    });
  } catch (const std::exception& e) {
    if (std::string_view(e.what()) == "probe timeout while connecting") return std::string(e.what());
    return "probe request failed: " + std::string(e.what());
  }
  const long status = opened.head.status;
  if (status < 200 || status > 299) return "probe returned HTTP " + net::status_text(status);
  std::uint64_t bytes = 0;
  while (bytes < probe_enough_bytes && Clock::now() < deadline) {
    BodyStream::Event e = opened.stream->next(left());
    if (e.kind == BodyStream::Event::Kind::none) return std::string("probe timeout while reading");
    if (e.kind == BodyStream::Event::Kind::error) return "probe stream read failed: " + e.data;
    if (e.kind == BodyStream::Event::Kind::end) break;
    bytes += e.data.size();
  }
  if (bytes == 0) return std::string("probe returned empty body");
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  if (elapsed <= std::numeric_limits<double>::epsilon()) return static_cast<double>(bytes);
  return static_cast<double>(bytes) / elapsed;
}

std::vector<std::string> select_update_download_order(const net::HttpClient& client, const net::Route& route,
                                                      const std::vector<std::string>& candidates,
                                                      const UpdateDownloadOptions& options) {
  if (candidates.size() < 2) return candidates;
  std::vector<std::pair<std::string, double>> answered;
  std::vector<std::string> failed;
  for (const auto& url : candidates) {
    const ProbeOutcome outcome = probe_update_candidate(client, route, url, options);
    if (const double* speed = std::get_if<double>(&outcome)) {
      std::printf("Update probe success: %s speed=%sB/s\n", shown_url(url).c_str(),
                  json::format_fixed(*speed, 0).c_str());
      answered.emplace_back(url, *speed);
    } else {
      std::printf("Update probe failed: %s error=%s\n", shown_url(url).c_str(), std::get<std::string>(outcome).c_str());
      failed.push_back(url);
    }
  }
  std::fflush(stdout);
  // A comparison involving NaN is false both ways, so such values keep their place.
  std::stable_sort(answered.begin(), answered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> order;
  for (auto& [url, speed] : answered) order.push_back(url);
  for (auto& url : failed)
    if (std::find(order.begin(), order.end(), url) == order.end()) order.push_back(url);
  return order;
}

std::filesystem::path download_update_from_url(const base::AppHandle& app, const net::HttpClient& client,
                                               const net::Route& route, const std::string& url, bool has_next,
                                               const UpdateDownloadOptions& options) {
  const UpdateTimings& t = options.timings;
  const auto units_since = [&](Clock::time_point since) { return static_cast<int>((Clock::now() - since) / t.second); };
  // Without a head, the connection's own time comes first; then the stall rules apply.
  const int give_up_after = t.connect + (has_next ? t.stall_failover : t.stall_abort);
  base::log_startup_event("update download start: endpoint=" + shown_url(url));

  // The whole-request limit must not cut a slow but moving download: the stall rules below
  // end hung transfers, so the client's own limit is only a far backstop.
  const net::Request request = get_request(url, route, t, std::chrono::hours(24));
  const auto sent_at = Clock::now();
  BodyStream::Opened opened;
  try {
    opened = BodyStream::open(client, request, redirect_policy(options), [&](BodyStream& s) {
      // The answer's head is awaited under the same cancel and stall rules as its body.
      while (true) {
        if (is_update_cancel_requested()) throw AttemptError{make_update_canceled_error()};
        BodyStream::Event e = s.next(t.second * t.poll);
        if (e.kind != BodyStream::Event::Kind::none) return e;
        if (const int s_ = units_since(sent_at); s_ >= give_up_after)
          throw AttemptError{"no response for " + std::to_string(s_) + "s"};
      }
    });
  } catch (const std::exception& e) {
    if (is_update_canceled_error(e.what())) throw;
    throw AttemptError{"Request failed: " + std::string(e.what())};
  }
  const BodyStream::Event& head = opened.head;
  if (head.status < 200 || head.status > 299) {
    base::log_startup_event("update download http failure: endpoint=" + shown_url(url) +
                            " status=" + net::status_text(head.status));
    throw AttemptError{"Download failed with HTTP " + net::status_text(head.status)};
  }

  std::uint64_t total = content_length(head.headers);
  if (total == 0) {
    net::Request size_request = get_request(url, route, t, t.second * t.stall_failover);
    size_request.method = "HEAD";
    try {
      if (!options.https_only || net::is_https_url(url)) total = content_length(client.send(size_request).headers);
    } catch (...) {
      // Without a size the progress follows the unsized scale.
    }
  }
  const std::optional<std::uint64_t> size = total > 0 ? std::optional(total) : std::nullopt;
  emit_update_progress_detail(
      app, "downloading_start", 0.0, 0, size, url,
      size ? "Downloading installer..." : "Downloading installer (total size not provided by server)...");

  const std::filesystem::path target = make_update_file_path(url);
  std::error_code ignored;
  std::filesystem::create_directories(target.parent_path(), ignored);
  OutputFile file(target);
  std::uint64_t downloaded = 0;
  auto last_data = Clock::now();
  while (true) {
    if (is_update_cancel_requested()) {
      emit_update_progress_detail(app, "canceled", compute_update_progress(downloaded, total), downloaded, size, url,
                                  "Download canceled.");
      throw AttemptError{make_update_canceled_error()};
    }
    BodyStream::Event e = opened.stream->next(t.second * t.poll);
    switch (e.kind) {
      case BodyStream::Event::Kind::chunk: {
        last_data = Clock::now();
        try {
          file.write(e.data);
        } catch (const std::system_error& error) {
          base::log_startup_event("update download write error: endpoint=" + shown_url(url) +
                                  " error=" + error.code().message());
          throw AttemptError{error.code().message()};
        }
        downloaded += e.data.size();
        const double p = compute_update_progress(downloaded, total);
        emit_update_progress(app, p);
        emit_update_progress_detail(app, "downloading", p, downloaded, size, url, "Downloading installer...");
        break;
      }
      case BodyStream::Event::Kind::error:
        base::log_startup_event("update download stream error: endpoint=" + shown_url(url) + " error=" + e.data);
        throw AttemptError{e.data};
      case BodyStream::Event::Kind::end:
        if (downloaded == 0) {
          base::log_startup_event("update download failed: endpoint=" + shown_url(url) + " downloaded=0");
          throw AttemptError{"Downloaded 0 bytes"};
        }
        file.keep();
        emit_update_progress_detail(app, "downloaded", 100.0, downloaded, size, url,
                                    "Download complete. Launching installer...");
        base::log_startup_event("update download completed: endpoint=" + shown_url(url) +
                                " bytes=" + std::to_string(downloaded));
        return file.path();
      case BodyStream::Event::Kind::head:
      case BodyStream::Event::Kind::none: {
        const int s = units_since(last_data);
        if (s < t.stall_failover) break;
        emit_update_progress_detail(app, "downloading_stalled", compute_update_progress(downloaded, total), downloaded,
                                    size, url, stall_message(s, has_next, t));
        if (has_next) {
          base::log_startup_event("update download stalled: endpoint=" + shown_url(url) +
                                  " action=failover stalled_for=" + std::to_string(s) + "s");
          throw AttemptError{"download stalled for " + std::to_string(s) + "s (switching endpoint)"};
        }
        if (s >= t.stall_abort) {
          base::log_startup_event("update download stalled: endpoint=" + shown_url(url) +
                                  " action=abort stalled_for=" + std::to_string(s) + "s");
          throw AttemptError{"download stalled for " + std::to_string(s) + "s on final endpoint"};
        }
        break;
      }
    }
  }
}

namespace {

struct RouteChoice {
  std::string label;
  std::string mode;
  std::string url;
  net::Route route;
};

enum class RouteEnd { file, failed, canceled };

void install_update(const std::filesystem::path& path, const UpdateDownloadOptions& options) {
  const std::string path_text = path.string();
  const auto refusal = options.verify_installer ? options.verify_installer(path)
                                                : std::optional<std::string>("no installer verifier is configured");
  if (refusal) {
    base::log_startup_event("update installer refused: path=" + path_text + " reason=" + *refusal);
    remove_file(path);
    throw std::runtime_error("The installer's signature was not accepted, so it was not started: path=" + path_text +
                             " reason=" + *refusal);
  }
  base::log_startup_event("launching installer: " + path_text);
  std::string lowered = path_text;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::optional<std::string> failure;
  if (lowered.ends_with(".msi")) {
    if (auto e = options.start_program("msiexec", {"/i", path_text})) failure = "msiexec launch failed: " + *e;
  } else if (auto e = options.start_program(path_text, {})) {
    failure = "direct launch failed: " + *e;
  }
  if (failure) {
    base::log_startup_event("installer primary launch failed, attempting explorer fallback: " + *failure);
    if (auto e = options.open_file(path))
      throw std::runtime_error("Failed to launch installer. " + *failure + "; fallback shell open failed: " + *e);
  }
  if (options.request_exit) options.request_exit();
}

}  // namespace

void download_and_install_update(const base::AppHandle& app, const UpdateDownloadOptions& options,
                                 const std::string& url, const std::optional<std::vector<std::string>>& candidate_urls,
                                 const std::optional<std::string>& proxy_choice) {
  reset_update_cancel();
  std::vector<RouteChoice> routes;
  {
    const store::StorePool pool = base::open_store(app.state()->db_path);
    const accounts::ProxyRoute primary = accounts::resolve_proxy_runtime(pool, proxy_choice);
    std::string label = "system";
    if (primary.mode == "custom" && !text::is_blank(primary.url))
      label = "custom / " + accounts::mask_proxy_url(primary.url);
    if (primary.mode == "none") label = "direct";
    routes.push_back({label, primary.mode, primary.url, accounts::to_net_route(primary)});
    if (primary.mode != "none") routes.push_back({"direct fallback", "none", "", net::Route::direct()});
  }

  const std::vector<std::string> candidates = normalize_update_candidates(url, candidate_urls);
  if (candidates.empty()) {
    base::log_startup_event("update download aborted: no candidate URL provided");
    throw std::runtime_error("No update download URL provided");
  }
  base::log_startup_event("update install command started: candidates=" + std::to_string(candidates.size()) +
                          " selected_route=" + routes.front().label);
  emit_update_progress(app, 0.0);
  emit_update_progress_detail(app, "selecting_route", 0.0, 0, std::nullopt, std::nullopt,
                              "Selecting the fastest download route...");

  std::vector<std::string> command_errors;
  std::optional<std::filesystem::path> file;
  for (std::size_t r = 0; r < routes.size() && !file; ++r) {
    const RouteChoice& route = routes[r];
    base::log_startup_event("update route start: " + route.label);
    std::optional<net::HttpClient> client;
    {
      // The route is applied under the proxy lock so it takes its turn with every other proxy
      // change; the transfer itself names its route explicitly and runs without the lock.
      const accounts::ProxyEnvGuard guard =
          accounts::apply_proxy_env_with_guard(env::process_environment(), route.mode, route.url);
      emit_update_progress_detail(app, "route_policy_start", 0.0, 0, std::nullopt, std::nullopt,
                                  "Using network route: " + route.label);
      try {
        client.emplace(options.client);
      } catch (const std::exception& e) {
        base::log_startup_event("update route client init failed: route=" + route.label + " error=" + e.what());
        command_errors.push_back(route.label + " => failed to initialize client: " + e.what());
        continue;
      }
    }
    const std::vector<std::string> order = select_update_download_order(*client, route.route, candidates, options);
    base::log_startup_event("update route candidate order [" + route.label + "]: " + quoted_list(order));
    std::vector<std::string> route_errors;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::string& endpoint = order[i];
      emit_update_progress(app, 0.0);
      emit_update_progress_detail(
          app, "candidate_start", 0.0, 0, std::nullopt, endpoint,
          "Trying download endpoint (" + std::to_string(i + 1) + "/" + std::to_string(order.size()) + ")...");
      std::string error;
      try {
        file = download_update_from_url(app, *client, route.route, endpoint, i + 1 < order.size(), options);
      } catch (const std::exception& e) {
        error = e.what();
      }
      if (file) {
        base::log_startup_event("update candidate succeeded: route=" + route.label +
                                " endpoint=" + shown_url(endpoint));
        break;
      }
      if (is_update_canceled_error(error) || is_update_cancel_requested()) {
        base::log_startup_event("update download canceled: route=" + route.label + " endpoint=" + shown_url(endpoint));
        emit_update_progress_detail(app, "canceled", 0.0, 0, std::nullopt, endpoint, "Download canceled by user.");
        throw std::runtime_error(std::string(update_canceled_text));
      }
      base::log_startup_event("update candidate failed: route=" + route.label + " endpoint=" + shown_url(endpoint) +
                              " error=" + error);
      emit_update_progress_detail(app, "candidate_failed", 0.0, 0, std::nullopt, endpoint, "Endpoint failed: " + error);
      route_errors.push_back(shown_url(endpoint) + " => " + error);
    }
    if (file) break;
    if (!route_errors.empty()) {
      std::string joined;
      for (const auto& e : route_errors) joined += (joined.empty() ? "" : " | ") + e;
      command_errors.push_back(route.label + " => " + joined);
    }
    if (r + 1 < routes.size())
      emit_update_progress_detail(
          app, "route_policy_retry", 0.0, 0, std::nullopt, std::nullopt,
          "Download failed via " + route.label + ". Retrying with " + routes[r + 1].label + "...");
  }

  if (!file) {
    if (is_update_cancel_requested()) {
      base::log_startup_event("update download canceled after route attempts");
      throw std::runtime_error(std::string(update_canceled_text));
    }
    std::string joined;
    for (const auto& e : command_errors) joined += (joined.empty() ? "" : " || ") + e;
    base::log_startup_event("update download failed on all endpoints: " + joined);
    throw std::runtime_error("Update download failed on all endpoints: " + joined);
  }
  emit_update_progress(app, 100.0);
  emit_update_progress_detail(app, "download_complete", 100.0, 0, std::nullopt, std::nullopt,
                              "Download complete. Launching installer...");
  install_update(*file, options);
}

void download_and_install_update_body(const base::AppHandle& app, std::string url,
                                      std::optional<std::vector<std::string>> candidate_urls,
                                      std::optional<std::string> proxy_choice) {
  download_and_install_update(app, UpdateDownloadOptions::defaults(), url, candidate_urls, proxy_choice);
}

}  // namespace veydrin::shell
