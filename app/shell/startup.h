#pragma once
// The setup step (window size, database path, AppState, start of the initialisation) and the
// asynchronous start-up initialisation (store, global proxy, local API settings, the
// "app_launch" usage event, then the local API server).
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

// The initialisation itself; blocking (store work), run on the blocking pool by setup_step.
void startup_init(base::AppHandle& app, const std::filesystem::path& db_path, StartupHooks hooks);

// Settings rules.
using base::default_api_tls_enabled;
using base::parse_bool_setting;
std::optional<std::uint16_t> parse_port_setting(std::string_view text);
bool valid_access_token(std::string_view trimmed);
std::string new_access_token();

// The database file of this run (the store's resolution, logged).
std::filesystem::path resolve_db_path();

}  // namespace veydrin::shell
