#include "app/shell/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/store/audit_log.h"
#include "app/store/settings.h"
#include "app/store/sqlite.h"
#include "tests/app/shell/shell_test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace veydrin;
using ::testing::HasSubstr;

struct StartupTest : ::testing::Test {
  veydrin::testing::ShellTestEnv test;
  fs::path db = test / "data" / "vdn_pro.db";
  fs::path log = test / "log.txt";
  base::Runtime runtime{1, 2};
  base::AppHandle app{runtime};
  std::vector<std::string> printed;
  std::optional<shell::ApiStart> api;
  std::vector<std::pair<std::string, std::string>> proxy;

  StartupTest() { env::process_environment().set("VDN_LOG_PATH", log.string()); }

  shell::StartupHooks hooks() {
    shell::StartupHooks h;
    h.print = [this](std::string_view line) { printed.emplace_back(line); };
    h.configure_proxy_env = [this](std::string_view mode, std::string_view url) {
      proxy.emplace_back(std::string(mode), std::string(url));
    };
    h.start_api_server = [this](const base::AppHandle&, shell::ApiStart start) { api = std::move(start); };
    return h;
  }

  void seed(std::initializer_list<std::pair<const char*, const char*>> settings) {
    const store::StorePool pool = base::open_store(db);
    for (const auto& [key, value] : settings) store::save_setting(pool, key, value);
  }

  std::string setting(const char* key) { return store::get_setting(base::open_store(db), key); }

  // Runs the initialisation and waits for the usage event and the API start.
  void run() {
    shell::startup_init(app, db, hooks());
    for (int i = 0; i < 500 && (!api || read_log().find("startup telemetry app_launch") == std::string::npos); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string read_log() { return veydrin::testing::read_text(log); }
};

TEST_F(StartupTest, FreshSettingsAreWrittenBack) {
  run();
  EXPECT_EQ(setting("api_bind_host"), "0.0.0.0");
  EXPECT_EQ(setting("api_tls_enabled"), "1");
  const std::string token = setting("api_access_token");
  EXPECT_EQ(token.size(), 36u);
  EXPECT_EQ(token.rfind("vdn_", 0), 0u);
  EXPECT_EQ(setting("api_port"), "");
  ASSERT_TRUE(api);
  EXPECT_EQ(api->bind_host, "0.0.0.0");
  EXPECT_EQ(api->port, 9123);
  EXPECT_TRUE(api->tls);
  EXPECT_EQ(api->access_token, token);
  EXPECT_EQ(api->data_dir, db.parent_path());
  EXPECT_THAT(printed,
              ::testing::ElementsAre("DEBUG: API Bind Host Setting: '0.0.0.0'\n", "DEBUG: API Port Setting: ''\n",
                                     "DEBUG: API Transport: https(self-signed)\n",
                                     "DEBUG: API Access Token loaded (36 chars)\n"));
  EXPECT_THAT(proxy, ::testing::ElementsAre(std::pair<std::string, std::string>{"none", ""}));

  const std::string text = read_log();
  for (const char* line :
       {"startup async init begin",
        "startup async db ready elapsed_ms=", "startup async proxy configured: mode=none has_url=false elapsed_ms=",
        "startup async api settings loaded: bind_host=0.0.0.0 port=9123 tls=true token_len=36",
        "startup async init complete total_elapsed_ms=", "startup telemetry app_launch completed elapsed_ms="}) {
    EXPECT_THAT(text, HasSubstr(line));
  }
  EXPECT_THAT(text, ::testing::Not(HasSubstr(token)));
  const auto rows = store::get_audit_logs(base::open_store(db), std::nullopt, std::nullopt, -1, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].target, "app_launch");
}

TEST_F(StartupTest, PartlyFilledSettings) {
  const std::string kept_token = "abcdefghijklmnopqrstuvwx";  // exactly 24 characters
  seed({{"api_bind_host", " 127.0.0.1 "},
        {"api_port", " +8080 "},
        {"api_access_token", kept_token.c_str()},
        {"proxy_mode", "CUSTOM"},
        {"proxy_url", "http://127.0.0.1:3128"}});
  run();
  ASSERT_TRUE(api);
  EXPECT_EQ(api->bind_host, "127.0.0.1");
  EXPECT_EQ(api->port, 8080);
  EXPECT_FALSE(api->tls);
  EXPECT_EQ(setting("api_tls_enabled"), "0");
  EXPECT_EQ(setting("api_bind_host"), " 127.0.0.1 ");
  EXPECT_EQ(setting("api_port"), " +8080 ");
  EXPECT_EQ(api->access_token, kept_token);
  EXPECT_EQ(setting("api_access_token"), kept_token);
  EXPECT_THAT(proxy, ::testing::ElementsAre(std::pair<std::string, std::string>{"custom", "http://127.0.0.1:3128"}));
  EXPECT_EQ(printed[1], "DEBUG: API Port Setting: ' +8080 '\n");
  EXPECT_EQ(printed[2], "DEBUG: API Transport: http\n");
}

TEST_F(StartupTest, BlankHostBadPortAndExplicitTls) {
  seed({{"api_bind_host", "   "},
        {"api_port", "65536"},
        {"api_tls_enabled", " YES "},
        {"api_access_token", "abcdefghijk mnopqrstuvwxyz"},
        {"proxy_mode", "sideways"}});
  run();
  ASSERT_TRUE(api);
  EXPECT_EQ(setting("api_bind_host"), "0.0.0.0");
  EXPECT_EQ(api->port, 9123);
  EXPECT_EQ(setting("api_port"), "65536");
  EXPECT_TRUE(api->tls);
  EXPECT_EQ(setting("api_tls_enabled"), " YES ");
  EXPECT_NE(api->access_token, "abcdefghijk mnopqrstuvwxyz");
  EXPECT_EQ(setting("api_access_token"), api->access_token);
  EXPECT_EQ(proxy.at(0).first, "none");
}

TEST_F(StartupTest, ATokenThatCannotBeDecryptedIsKeptAndTheApiStaysDown) {
  seed({{"api_bind_host", "127.0.0.1"}, {"api_access_token", "abcdefghijklmnopqrstuvwxyz"}});
  auto stored_token = [&] {
    store::sql::Connection raw = store::sql::Connection::open(db);
    store::sql::Statement select(raw, "SELECT value FROM settings WHERE key = 'api_access_token'");
    return select.step() ? select.get<std::string>("value") : std::string("<no row>");
  };
  const std::string before = stored_token();
  // Another key in place of the one the token was protected with.
  std::ofstream(db.parent_path() / "secret.key", std::ios::binary | std::ios::trunc) << std::string(32, 'k');
  for (int start = 0; start < 2; ++start) {
    printed.clear();
    shell::startup_init(app, db, hooks());
    for (int i = 0; i < 500 && read_log().find("startup telemetry app_launch") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(api);
    EXPECT_EQ(stored_token(), before);
    EXPECT_EQ(printed.back(), "DEBUG: API Access Token unreadable; local API not started\n");
  }
  EXPECT_THAT(read_log(), HasSubstr("startup async api access token unreadable (kept; local API not started): error "
                                    "occurred while decoding column \"value\": stored secret cannot be decrypted"));
}

TEST_F(StartupTest, StoreThatCannotOpenStopsTheInitialisation) {
  { std::ofstream(test / "blocker") << "file"; }
  db = test / "blocker" / "vdn_pro.db";
  shell::startup_init(app, db, hooks());
  const std::string text = read_log();
  EXPECT_THAT(text, HasSubstr("startup async init begin"));
  EXPECT_THAT(text, HasSubstr("startup async init failed: "));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("proxy configured")));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("api settings")));
  EXPECT_TRUE(printed.empty());
  EXPECT_FALSE(api);
  EXPECT_TRUE(proxy.empty());
}

TEST_F(StartupTest, SetupRegistersStateAndStartsTheInitialisation) {
  EXPECT_THROW(app.state(), std::runtime_error);
  shell::setup_step(
      nullptr, app, [this] { return db; }, hooks());
  EXPECT_EQ(app.state()->db_path, db);
  EXPECT_TRUE(app.state()->semaphore->try_acquire());
  app.state()->semaphore->release();
  for (int i = 0; i < 500 && !api; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(api);
  runtime.stop();
  const std::string text = read_log();
  EXPECT_LT(text.find("setup begin"), text.find("setup path resolved: db_path=" + db.string()));
  EXPECT_LT(text.find("setup app state managed"), text.find("setup complete total_elapsed_ms="));
}

TEST_F(StartupTest, SlowUsageEventIsAbandoned) {
  // Settled settings, so the initialisation itself writes nothing.
  seed({{"api_bind_host", "0.0.0.0"}, {"api_tls_enabled", "1"}, {"api_access_token", "abcdefghijklmnopqrstuvwxyz"}});
  // A writer that holds the database makes the usage event wait on SQLite's busy handler.
  auto blocker = store::sql::Connection::open(db);
  blocker.exec("BEGIN IMMEDIATE");
  auto h = hooks();
  h.telemetry_limit = std::chrono::milliseconds(50);
  shell::startup_init(app, db, h);
  for (int i = 0; i < 300 && read_log().find("app_launch timeout") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_THAT(read_log(), HasSubstr("startup telemetry app_launch timeout after 50ms (ignored)"));
  EXPECT_THAT(read_log(), HasSubstr("startup async init complete"));
  blocker.exec("COMMIT");
  runtime.stop();  // the abandoned work finishes on its own
  EXPECT_THAT(read_log(), ::testing::Not(HasSubstr("app_launch completed")));
}

TEST(StartupSettings, Rules) {
  for (const char* yes : {"1", "on", " On ", "YES", "true", "Enabled"})
    EXPECT_TRUE(shell::parse_bool_setting(yes)) << yes;
  for (const char* no : {"", "0", "2", "off", "no", "truthy"}) EXPECT_FALSE(shell::parse_bool_setting(no)) << no;
  EXPECT_EQ(shell::parse_port_setting("0"), 0);
  EXPECT_EQ(shell::parse_port_setting(" +65535 "), 65535);
  for (const char* bad : {"", "65536", "-1", "80a", "+", "++80", "8 0", "999999"}) {
    EXPECT_FALSE(shell::parse_port_setting(bad)) << bad;
  }
  EXPECT_FALSE(shell::default_api_tls_enabled(" LOCALHOST "));
  EXPECT_FALSE(shell::default_api_tls_enabled("::1"));
  EXPECT_TRUE(shell::default_api_tls_enabled("0.0.0.0"));
  EXPECT_FALSE(shell::valid_access_token(std::string(23, 'a')));
  EXPECT_TRUE(shell::valid_access_token(std::string(24, 'a')));
  EXPECT_TRUE(shell::valid_access_token(std::string(1024, 'a')));
  EXPECT_FALSE(shell::valid_access_token(std::string(1025, 'a')));
  EXPECT_FALSE(shell::valid_access_token("aaaaaaaaaaaa\taaaaaaaaaaaa"));
  const std::string token = shell::new_access_token();
  EXPECT_EQ(token.size(), 36u);
  EXPECT_EQ(token[4 + 12], '4');  // version 4
  EXPECT_NE(token, shell::new_access_token());
}

}  // namespace
