#include "app/shell/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/store/audit_log.h"
#include "app/store/settings.h"
#include "app/store/sqlite.h"
#include "core/json/value.h"
#include "tests/app/shell/shell_test_env.h"
#include "tests/support/child_process.h"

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

// A damaged data file: the start-up stops as before, tells the window that the file cannot be
// opened, why and where (what get_data_file_status answers), and leaves the file byte for byte.
TEST_F(StartupTest, ADamagedDataFileIsNamedForTheWindowAndKept) {
  app.manage(base::AppState{db});
  EXPECT_EQ(json::to_json(shell::get_data_file_status_body(app)), R"({"state":"opening","path":""})");
  fs::create_directories(db.parent_path());
  const std::string damaged(8192, 'x');
  std::ofstream(db, std::ios::binary) << damaged;
  std::vector<std::string> heard;
  app.set_emitter([&](std::string event, std::string payload) { heard.push_back(event + " " + payload); });
  shell::startup_init(app, db, hooks());
  const std::string status = R"({"state":"unavailable","path":")" + db.string() +
                             R"(","reason":"error returned from database: (code: 26) file is not a database"})";
  EXPECT_EQ(json::to_json(shell::get_data_file_status_body(app)), status);
  EXPECT_EQ(heard, std::vector<std::string>{"data-file-status " + status});
  EXPECT_EQ(veydrin::testing::read_text(db), damaged);
  EXPECT_THAT(read_log(), HasSubstr("startup async init failed: error returned from database: (code: 26) file is not "
                                    "a database"));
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
  EXPECT_EQ(json::to_json(shell::get_data_file_status_body(app)), R"({"state":"open","path":")" + db.string() + "\"}");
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

// One GET of the local API on 127.0.0.1: the status line, or empty when nothing answers.
std::string status_line_of(std::uint16_t port, std::string_view path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request =
        "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 5000) == 1) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) answer.assign(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  ::close(fd);
  return answer.substr(0, answer.find("\r\n"));
}

// Another program holds the store locked for about 8 s when the program starts: the start-up
// says it waits, tries again until the lock is let go, and then goes on, so the local API comes
// up; the window heard "waiting", then "open".
TEST(StartupUnderALock, WaitsForTheStoreAndStartsTheApiOnceTheLockIsLetGo) {
  veydrin::testing::ShellTestEnv test;
  const fs::path db = test / "data" / "vdn_pro.db";
  const fs::path log = test / "log.txt";
  env::process_environment().set("VDN_LOG_PATH", log.string());
  fs::create_directories(db.parent_path());
  const auto port = static_cast<std::uint16_t>(veydrin::testing::free_loopback_port());
  {
    const store::StorePool pool = base::open_store(db);
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"api_bind_host", "127.0.0.1"},
                                     {"api_port", std::to_string(port)},
                                     {"api_tls_enabled", "0"},
                                     {"api_access_token", "abcdefghijklmnopqrstuvwxyz"}})
      store::save_setting(pool, key, value);
  }
  // The other program, forked before this one starts any thread: it takes the file for itself
  // (exclusive locking keeps even readers out of a file in WAL mode) and lets go as it ends.
  int locked[2];
  ASSERT_EQ(::pipe(locked), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(locked[0]);
    sqlite3* other = nullptr;
    if (sqlite3_open(db.c_str(), &other) != SQLITE_OK ||
        sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM audit_logs; COMMIT;",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
      ::_exit(1);
    const char one = 1;
    if (::write(locked[1], &one, 1) != 1) ::_exit(1);
    ::sleep(8);
    ::_exit(0);
  }
  ::close(locked[1]);
  char byte = 0;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1) << "the other program could not lock the store";
  ::close(locked[0]);

  base::Runtime runtime{1, 2};
  base::AppHandle app{runtime};
  app.manage(base::AppState{db});
  std::mutex heard_mutex;
  std::vector<std::string> heard;
  app.set_emitter([&](std::string, std::string payload) {
    std::lock_guard lock(heard_mutex);
    heard.push_back(json::parse(payload)["state"].get<std::string>());
  });
  shell::StartupHooks hooks = shell::default_startup_hooks();
  hooks.print = [](std::string_view) {};
  hooks.prepare_views = {};
  shell::startup_init(app, db, hooks);
  EXPECT_THAT(veydrin::testing::read_text(log),
              HasSubstr("startup async db locked by another program; waiting to open it: error returned from "
                        "database: (code: 5) database is locked"));
  std::string answer;
  for (int i = 0; i < 600 && answer.empty(); ++i) {
    answer = status_line_of(port, "/status");
    if (answer.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(answer, "HTTP/1.1 200 OK");
  int status = 0;
  EXPECT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_THAT(veydrin::testing::read_text(log), HasSubstr("startup async db opened once its lock was let go"));
  EXPECT_EQ(app.state()->data_file->get().state, "open");
  runtime.stop();  // the server and its runner hold the app handle
  EXPECT_EQ(heard, (std::vector<std::string>{"waiting", "open"}));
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
