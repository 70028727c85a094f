#pragma once
// The setup step (window size, database path, AppState, start of the initialisation) and the
// asynchronous start-up initialisation (store, global proxy, local API settings, the
// "app_launch" usage event, then the local API server). While another program holds the store's
// lock, the initialisation waits for it and goes on once it opens; a store that cannot be
// opened for any other reason is left as it is, and the window is told why and where
// (base::DataFileStatus).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/app_handle.h"
#include "app/base/setting_texts.h"

namespace veydrin::platform {
class WebApp;
}

namespace veydrin::shell {

// What the local API server is started with.
struct ApiStart {
  std::string bind_host;
  std::uint16_t port = 9123;
  std::string access_token;
  bool tls = true;
  std::filesystem::path data_dir;
};

struct StartupHooks {
  // Applies the global proxy mode to the environment overlay (accounts and proxies).
  std::function<void(std::string_view mode, std::string_view url)> configure_proxy_env;
  // Starts the local API server (its own task; it lives as long as the process).
  std::function<void(const base::AppHandle&, ApiStart)> start_api_server;
  // Prepares what the screens show of a large store, once the store is open, in the background.
  std::function<void(const base::AppHandle&)> prepare_views;
  std::chrono::milliseconds telemetry_limit{2000};
  // Between two tries to open a store that another program holds locked (each try itself waits
  // for the lock up to SQLite's busy time-out).
  std::chrono::milliseconds lock_retry_pause{250};
  // Where the four "DEBUG: API" lines go.
  std::function<void(std::string_view)> print = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  };
};

// The hooks of this build: the proxy environment and the local API server join here.
StartupHooks default_startup_hooks();

// Runs on the main thread once the window exists (window may be null in tests).
void setup_step(platform::WebApp* window, base::AppHandle& app,
                const std::function<std::filesystem::path()>& resolve_db, StartupHooks hooks);

// The initialisation itself; blocking (store work), run on the blocking pool by setup_step. When
// the store is locked it returns at once and goes on later from a timer of the runtime.
void startup_init(base::AppHandle& app, const std::filesystem::path& db_path, StartupHooks hooks);

// `get_data_file_status`: how the start-up's opening of the store stands.
base::DataFileStatus get_data_file_status_body(const base::AppHandle& app);

// Settings rules.
using base::default_api_tls_enabled;
using base::parse_bool_setting;
std::optional<std::uint16_t> parse_port_setting(std::string_view text);
bool valid_access_token(std::string_view trimmed);
std::string new_access_token();

// The database file of this run (the store's resolution, logged).
std::filesystem::path resolve_db_path();

}  // namespace veydrin::shell
