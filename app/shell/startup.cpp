#include "app/shell/startup.h"

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <random>

#include "app/accounts/proxy_environment.h"
#include "app/accounts/proxy_url.h"
#include "app/api/server.h"
#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/base/telemetry.h"
#include "app/shell/window_icon.h"
#include "app/store/db_location.h"
#include "app/store/settings.h"
#include "app/store/uuid.h"
#include "app/store_commands/findings_view_commands.h"
#include "core/env/environment.h"
#include "core/notify/notify_transport.h"
#include "core/text/utf8.h"
#include "platform/known_folders.h"
#include "platform/web_window.h"

namespace veydrin::shell {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

long long elapsed_ms(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

}  // namespace

std::optional<std::uint16_t> parse_port_setting(std::string_view text) {
  text = text::trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool valid_access_token(std::string_view trimmed) {
  if (trimmed.size() < 24 || trimmed.size() > 1024) return false;
  for (char32_t c : text::to_scalars(trimmed)) {
    if (text::is_white_space(c)) return false;
  }
  return true;
}

std::string new_access_token() {
  std::random_device device;
  std::string token = "vdn_";
  static const char digits[] = "0123456789abcdef";
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(device());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // variant
  for (unsigned char b : bytes) {
    token.push_back(digits[b >> 4]);
    token.push_back(digits[b & 15]);
  }
  return token;
}

fs::path resolve_db_path() {
  return store::resolve_app_db_path(
      store::db_folders(platform::known_folders()),
      [](std::string_view name) { return env::process_environment().get(name); },
      [](std::string_view line) { base::log_startup_event(line); });
}

StartupHooks default_startup_hooks() {
  StartupHooks hooks;
  hooks.configure_proxy_env = [](std::string_view mode, std::string_view url) {
    std::lock_guard lock(accounts::proxy_env_lock());
    accounts::configure_proxy_env(env::process_environment(), mode, std::string(url));
  };
  // The server's start resolves, reads and writes files: it runs on the pool for blocking work,
  // and its listener then serves on the runtime for the life of the process.
  hooks.start_api_server = [](const base::AppHandle& app, ApiStart start) {
    app.runtime().spawn_blocking([&app, start = std::move(start)] {
      api::start_api_server(app, api::ApiServerSettings{.bind_host = start.bind_host,
                                                        .access_token = start.access_token,
                                                        .data_dir = start.data_dir,
                                                        .port = start.port,
                                                        .api_enabled = true,
                                                        .tls = start.tls});
    });
  };
  // The results' view of the stored findings, so that the first open of the results need not
  // read and build it (at a million findings, seconds).
  hooks.prepare_views = [](const base::AppHandle& app) { store_commands::prepare_findings_view(app, true); };
  return hooks;
}

void setup_step(platform::WebApp* window, base::AppHandle& app, const std::function<fs::path()>& resolve_db,
                StartupHooks hooks) {
  base::log_startup_event("setup begin");
  const auto stopwatch = Clock::now();
  apply_main_window_icon(window);
  if (window && window->has_window("main")) window->set_min_size("main", 1280, 800);
  const fs::path db_path = resolve_db();
  base::log_startup_event("setup path resolved: db_path=" + db_path.string() +
                          " elapsed_ms=" + std::to_string(elapsed_ms(stopwatch)));
  app.manage(base::AppState{db_path});
  base::log_startup_event("setup app state managed elapsed_ms=" + std::to_string(elapsed_ms(stopwatch)));
  app.runtime().spawn_blocking([&app, db_path, hooks = std::move(hooks)] { startup_init(app, db_path, hooks); },
                               [](std::string text) { base::log_startup_event("startup async init failed: " + text); });
  base::log_startup_event("setup complete total_elapsed_ms=" + std::to_string(elapsed_ms(stopwatch)));
}

namespace {

// Reads a setting; a failed read gives `fallback`.
std::string read_setting(const store::StorePool& pool, std::string_view key, std::string_view fallback) {
  try {
    return store::get_setting(pool, key);
  } catch (...) {
    return std::string(fallback);
  }
}

void save_ignoring_failure(const store::StorePool& pool, std::string_view key, std::string_view value) {
  try {
    store::save_setting(pool, key, value);
  } catch (...) {
  }
}

// Records "app_launch" on the blocking pool and gives up waiting after the limit.
void start_launch_event(base::AppHandle& app, const store::StorePool& pool, std::chrono::milliseconds limit) {
  struct Race {
    std::atomic<bool> settled{false};
    Clock::time_point start = Clock::now();
    std::optional<boost::asio::steady_timer> timer;
  };
  auto race = std::make_shared<Race>();
  race->timer.emplace(app.runtime().io(), limit);
  race->timer->async_wait([race, limit](const boost::system::error_code& ec) {
    if (ec || race->settled.exchange(true)) return;
    base::log_startup_event("startup telemetry app_launch timeout after " + std::to_string(limit.count()) +
                            "ms (ignored)");
  });
  app.runtime().spawn_blocking([race, pool] {
    base::report_telemetry(pool, "app_launch", json::Value::object());
    if (race->settled.exchange(true)) return;
    base::log_startup_event("startup telemetry app_launch completed elapsed_ms=" +
                            std::to_string(elapsed_ms(race->start)));
    race->timer->cancel();
  });
}

// Tells the window how the opening of the data file stands (nothing while no state is
// registered: the initialisation run on its own, in tests).
void report_data_file(const base::AppHandle& app, base::DataFileStatus status) {
  const auto state = app.state_if_registered();
  if (!state) return;
  status.path = text::to_valid_utf8(status.path);
  if (status.reason) status.reason = text::to_valid_utf8(*status.reason);
  state->data_file->set(status);
  app.emit(std::string(base::data_file_status_event), json::to_json(status));
}

void start_with_store(base::AppHandle& app, const fs::path& db_path, const StartupHooks& hooks,
                      const store::StorePool& pool, Clock::time_point total) {
  base::log_startup_event("startup async db ready elapsed_ms=" + std::to_string(elapsed_ms(total)));

  const auto proxy_watch = Clock::now();
  const std::string mode = accounts::normalize_proxy_mode(read_setting(pool, "proxy_mode", "none"));
  const std::string url = read_setting(pool, "proxy_url", "");
  if (hooks.configure_proxy_env) hooks.configure_proxy_env(mode, url);
  base::log_startup_event("startup async proxy configured: mode=" + mode +
                          " has_url=" + (text::trim(url).empty() ? "false" : "true") +
                          " elapsed_ms=" + std::to_string(elapsed_ms(proxy_watch)));

  // A report route that would send the user's findings without TLS is never used: say so once.
  for (const std::string& refused : notify::report_routes_in_force().refused)
    base::log_startup_event("report e-mail route not used (only https routes carry the report): " +
                            base::escape_log_message(refused));

  const auto api_watch = Clock::now();
  std::string bind_host(text::trim(read_setting(pool, "api_bind_host", "0.0.0.0")));
  if (bind_host.empty()) {
    bind_host = "0.0.0.0";
    save_ignoring_failure(pool, "api_bind_host", bind_host);
  }
  const std::string port_text = read_setting(pool, "api_port", "9123");
  const std::uint16_t port = parse_port_setting(port_text).value_or(9123);
  const fs::path data_dir = db_path.has_parent_path()
                                ? db_path.parent_path()
                                : platform::known_folders().temp / "vey-drin" / "app-data-fallback";
  const std::string tls_text = read_setting(pool, "api_tls_enabled", "");
  bool tls;
  if (!text::trim(tls_text).empty()) {
    tls = parse_bool_setting(tls_text);
  } else {
    tls = default_api_tls_enabled(bind_host);
    save_ignoring_failure(pool, "api_tls_enabled", tls ? "1" : "0");
  }
  // A stored token that cannot be read (its key was replaced, the row is damaged) is kept for
  // the user to sort out: a new one would lock out every client that holds the old one, and
  // the API does not run without its token.
  std::string token;
  std::optional<std::string> token_unreadable;
  try {
    token = text::trim(store::get_setting(pool, "api_access_token"));
  } catch (const std::exception& e) {
    token_unreadable = e.what();
  }
  if (!token_unreadable && !valid_access_token(token)) {
    token = new_access_token();
    save_ignoring_failure(pool, "api_access_token", token);
  }
  base::log_startup_event("startup async api settings loaded: bind_host=" + bind_host +
                          " port=" + std::to_string(port) + " tls=" + (tls ? "true" : "false") + " token_len=" +
                          std::to_string(token.size()) + " elapsed_ms=" + std::to_string(elapsed_ms(api_watch)));
  if (token_unreadable)
    base::log_startup_event("startup async api access token unreadable (kept; local API not started): " +
                            *token_unreadable);
  if (hooks.print) {
    hooks.print("DEBUG: API Bind Host Setting: '" + bind_host + "'\n");
    hooks.print("DEBUG: API Port Setting: '" + port_text + "'\n");
    hooks.print(std::string("DEBUG: API Transport: ") + (tls ? "https(self-signed)" : "http") + "\n");
    hooks.print(token_unreadable ? std::string("DEBUG: API Access Token unreadable; local API not started\n")
                                 : "DEBUG: API Access Token loaded (" + std::to_string(token.size()) + " chars)\n");
  }

  start_launch_event(app, pool, hooks.telemetry_limit);
  if (hooks.prepare_views) hooks.prepare_views(app);
  base::log_startup_event("startup async init complete total_elapsed_ms=" + std::to_string(elapsed_ms(total)));
  if (hooks.start_api_server && !token_unreadable) {
    ApiStart start{bind_host, port, token, tls, data_dir};
    app.runtime().spawn([&app, start = std::move(start), hook = hooks.start_api_server] { hook(app, start); });
  }
}

// Opens the store, then goes on with the initialisation. While another program holds the file's
// lock the open is tried again after a pause, from a timer rather than a waiting thread, so that
// a lock that is never let go holds no thread and no end of the runtime; the local API starts as
// soon as the store opens. Any other failure ends the initialisation and leaves the file as it
// is: the window shows why and where.
void open_then_start(base::AppHandle& app, const fs::path& db_path, StartupHooks hooks, Clock::time_point total,
                     bool waited) {
  std::optional<store::StorePool> opened;
  std::string failure;
  try {
    opened.emplace(base::open_store(db_path));
  } catch (const store::Error& e) {
    failure = e.what();
    if (e.locked()) {
      if (!waited) {
        base::log_startup_event("startup async db locked by another program; waiting to open it: " + failure);
        report_data_file(app, {.state = "waiting", .path = db_path.string(), .reason = failure});
      }
      auto retry = std::make_shared<boost::asio::steady_timer>(app.runtime().io(), hooks.lock_retry_pause);
      retry->async_wait([retry, &app, db_path, hooks = std::move(hooks), total](const boost::system::error_code& ec) {
        if (ec) return;
        app.runtime().spawn_blocking(
            [&app, db_path, hooks, total] { open_then_start(app, db_path, hooks, total, true); },
            [](std::string text) { base::log_startup_event("startup async init failed: " + text); });
      });
      return;
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!opened) {
    base::log_startup_event("startup async init failed: " + failure);
    report_data_file(app, {.state = "unavailable", .path = db_path.string(), .reason = failure});
    return;
  }
  report_data_file(app, {.state = "open", .path = db_path.string()});
  if (waited) base::log_startup_event("startup async db opened once its lock was let go");
  start_with_store(app, db_path, hooks, *opened, total);
}

}  // namespace

void startup_init(base::AppHandle& app, const fs::path& db_path, StartupHooks hooks) {
  base::log_startup_event("startup async init begin");
  open_then_start(app, db_path, std::move(hooks), Clock::now(), false);
}

base::DataFileStatus get_data_file_status_body(const base::AppHandle& app) { return app.state()->data_file->get(); }

}  // namespace veydrin::shell
