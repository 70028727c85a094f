#include "app/shell/update_download.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <regex>

#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/shell/update_progress.h"
#include "app/store/settings.h"
#include "core/json/value.h"
#include "tests/app/shell/commands/drip_server.h"
#include "tests/app/shell/shell_test_env.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace {

using namespace veydrin;
using veydrin::testing::DripServer;
using veydrin::testing::FakeHttpServer;
using veydrin::testing::FakeResponse;
using namespace std::chrono_literals;

std::string body_of(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
  return body;
}

class UpdateDownload : public ::testing::Test {
 protected:
  UpdateDownload() {
    db_ = test_ / "data" / "vdn_pro.db";
    app_.manage(base::AppState{db_});
    options_ = shell::UpdateDownloadOptions::defaults();
    // Poll 200 ms, failover 1.4 s, abort 4 s: a loaded machine's pause between two chunks does
    // not count as a stalled route. The tests of stalls shrink the clock further (fast_clock).
    options_.timings.second = 100ms;
    options_.timings.probe_window = 50;
    options_.timings.connect = 50;
    options_.client.extra_ca_file = server_.ca_file().string();
    options_.start_program = [this](const std::string& program, const std::vector<std::string>& args) {
      std::lock_guard lock(mutex_);
      started_.push_back(program);
      for (const auto& a : args) started_.back() += " " + a;
      return start_error_;
    };
    options_.open_file = [this](const std::filesystem::path& path) {
      std::lock_guard lock(mutex_);
      started_.push_back("open " + path.string());
      return open_error_;
    };
    options_.request_exit = [this] { exit_requested_ = true; };
  }

  // Poll 40 ms, failover 280 ms, abort 800 ms: for the tests that wait for a stall or a timeout.
  void fast_clock() { options_.timings.second = 20ms; }

  void setting(std::string_view key, std::string_view value) { store::save_setting(base::open_store(db_), key, value); }

  // The command's error text, or "" on success.
  std::string run(const std::string& url, std::optional<std::vector<std::string>> more = std::nullopt,
                  std::optional<std::string> choice = std::nullopt) {
    try {
      shell::download_and_install_update(app_, options_, url, more, choice);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  std::vector<json::Value> details() {
    std::lock_guard lock(mutex_);
    std::vector<json::Value> out;
    for (const auto& [event, payload] : events_)
      if (event == "update-progress-detail") out.push_back(json::parse(payload));
    return out;
  }
  std::vector<std::string> stages() {
    std::vector<std::string> out;
    for (const auto& d : details()) {
      const std::string stage = d["stage"];
      if (out.empty() || out.back() != stage || stage != "downloading") out.push_back(stage);
    }
    return out;
  }
  std::vector<double> percentages() {
    std::lock_guard lock(mutex_);
    std::vector<double> out;
    for (const auto& [event, payload] : events_)
      if (event == "update-progress") out.push_back(json::parse(payload).get<double>());
    return out;
  }
  std::vector<std::filesystem::path> downloads() {
    std::vector<std::filesystem::path> out;
    const auto folder = platform::known_folders().downloads;
    if (std::filesystem::exists(folder))
      for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path());
    return out;
  }
  std::vector<std::string> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

  veydrin::testing::ShellTestEnv test_;
  FakeHttpServer server_{FakeHttpServer::Options{.tls = true}};
  std::filesystem::path db_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
  base::Runtime runtime_{1, 1};
  base::AppHandle app_{runtime_, [this](std::string event, std::string payload) {
                         std::lock_guard lock(mutex_);
                         events_.emplace_back(std::move(event), std::move(payload));
                       }};
  shell::UpdateDownloadOptions options_;
  std::vector<std::string> started_;
  std::optional<std::string> start_error_;
  std::optional<std::string> open_error_;
  std::atomic<bool> exit_requested_{false};
};

TEST(UpdateCandidates, NormalizedAndNamed) {
  EXPECT_EQ(shell::normalize_update_candidates("   ", std::nullopt), std::vector<std::string>{});
  EXPECT_EQ(shell::normalize_update_candidates(" https://a/x.exe ",
                                               std::vector<std::string>{"https://a/x.exe", "", " https://b/x.exe"}),
            (std::vector<std::string>{"https://a/x.exe", "https://b/x.exe"}));

  veydrin::testing::ShellTestEnv test;
  const auto downloads = platform::known_folders().downloads;
  struct Case {
    std::string url, pattern;
  } cases[] = {
      {"https://h/dl/setup.exe?x=1", R"(setup-\d+\.exe)"},
      {"https://h/dl/", R"(update-\d+\.exe)"},
      {"https://h/app.1.2.msi", R"(app\.1\.2-\d+\.msi)"},
      {"https://h/noext", R"(noext-\d+)"},
      {"https://h/..\\..\\evil:name.exe", R"(evil_name-\d+\.exe)"},
      {"https://h/a%20b|c*.exe", R"(a%20b_c_-\d+\.exe)"},
      {"https://h/%20?q", R"(%20-\d+)"},
  };
  for (const auto& c : cases) {
    const auto path = shell::make_update_file_path(c.url);
    EXPECT_EQ(path.parent_path(), downloads) << c.url;
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(c.pattern))) << c.url << " -> " << path;
  }
}

TEST_F(UpdateDownload, KnownLengthIsDownloadedButNeverStartedUnverified) {
  const std::string body = body_of(200'000);
  server_.on("GET", "/dl/setup.exe", FakeResponse::text(200, body, "application/octet-stream"));
  const std::string url = server_.base_url() + "/dl/setup.exe?x=1";

  const std::string error = run("  " + url + "  ");
  EXPECT_TRUE(error.starts_with("The installer's signature was not accepted, so it was not started: path=")) << error;
  EXPECT_NE(error.find("reason=no code-signature verification"), std::string::npos) << error;
  EXPECT_TRUE(started().empty());
  EXPECT_FALSE(exit_requested_);
  EXPECT_TRUE(downloads().empty()) << "the refused installer is deleted";

  const auto all = stages();
  EXPECT_EQ(all, (std::vector<std::string>{"selecting_route", "route_policy_start", "candidate_start",
                                           "downloading_start", "downloading", "downloaded", "download_complete"}));
  const auto d = details();
  EXPECT_EQ(d[1]["message"], "Using network route: direct");
  EXPECT_EQ(d[2]["message"], "Trying download endpoint (1/1)...");
  EXPECT_EQ(d[2]["url"], url);
  EXPECT_EQ(d[3]["total_bytes"], 200'000);
  EXPECT_EQ(d[3]["message"], "Downloading installer...");
  EXPECT_EQ(d[d.size() - 2]["downloaded_bytes"], 200'000);
  EXPECT_EQ(d.back()["progress"], 100.0);
  const auto p = percentages();
  EXPECT_EQ(p.front(), 0.0);
  EXPECT_EQ(p.back(), 100.0);
  EXPECT_TRUE(std::is_sorted(p.begin() + 2, p.end() - 1));
  // One address: nothing is probed, the download asks for no range.
  ASSERT_EQ(server_.request_count(), 1u);
  EXPECT_FALSE(server_.requests()[0].header("Range"));
}

TEST_F(UpdateDownload, VerifiedInstallerIsStarted) {
  options_.verify_installer = [](const std::filesystem::path&) { return std::optional<std::string>(); };
  server_.on("GET", "*", FakeResponse::text(200, "MZ-binary"));
  EXPECT_EQ(run(server_.base_url() + "/pkg/tool.exe"), "");
  ASSERT_EQ(started().size(), 1u);
  EXPECT_TRUE(std::regex_match(started()[0], std::regex(".*/Downloads/tool-\\d+\\.exe")));
  EXPECT_TRUE(exit_requested_);

  exit_requested_ = false;
  started_.clear();
  start_error_ = "not found";
  open_error_ = "no opener";
  const std::string error = run(server_.base_url() + "/pkg/App.MSI");
  EXPECT_TRUE(std::regex_match(started()[0], std::regex("msiexec /i .*/App-\\d+\\.MSI"))) << started()[0];
  EXPECT_EQ(error,
            "Failed to launch installer. msiexec launch failed: not found; fallback shell open failed: no opener");
  EXPECT_FALSE(exit_requested_);
}

TEST_F(UpdateDownload, ChunkedWithoutLengthAsksHeadAndUsesTheUnsizedScale) {
  const std::string body = body_of(50'000);
  FakeResponse chunked = FakeResponse::text(200, body);
  chunked.chunked = true;
  chunked.chunk_size = 10'000;
  server_.on("GET", "/u.exe", chunked);
  server_.on("HEAD", "/u.exe", FakeResponse::text(200, ""));
  options_.verify_installer = [](const std::filesystem::path& path) {
    EXPECT_EQ(std::filesystem::file_size(path), 50'000u);
    return std::optional<std::string>();
  };
  EXPECT_EQ(run(server_.base_url() + "/u.exe"), "");
  const auto d = details();
  const auto start = std::find_if(d.begin(), d.end(), [](const auto& x) { return x["stage"] == "downloading_start"; });
  ASSERT_NE(start, d.end());
  EXPECT_EQ((*start)["message"], "Downloading installer (total size not provided by server)...");
  EXPECT_TRUE((*start)["total_bytes"].is_null());
  for (const auto& x : d)
    if (x["stage"] == "downloading") {
      EXPECT_TRUE(x["total_bytes"].is_null());
      EXPECT_DOUBLE_EQ(x["progress"].get<double>(),
                       shell::compute_update_progress(x["downloaded_bytes"].get<std::uint64_t>(), 0));
    }
  const auto methods = server_.requests();
  ASSERT_EQ(methods.size(), 2u);
  EXPECT_EQ(methods[1].method, "HEAD");
}

TEST_F(UpdateDownload, ProbesRankAnsweringAddressesFirst) {
  server_.on("GET", "/good.exe", FakeResponse::text(200, body_of(100'000)));
  const std::string bad = server_.base_url() + "/missing.exe";
  const std::string good = server_.base_url() + "/good.exe";
  options_.verify_installer = [](const std::filesystem::path&) { return std::optional<std::string>(); };
  EXPECT_EQ(run(bad, std::vector<std::string>{good, bad}), "");
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);  // two probes, one download
  EXPECT_EQ(requests[0].path, "/missing.exe");
  EXPECT_EQ(requests[0].header("Range"), "bytes=0-262143");
  EXPECT_EQ(requests[1].header("Range"), "bytes=0-262143");
  EXPECT_EQ(requests[2].path, "/good.exe");
  EXPECT_FALSE(requests[2].header("Range"));
  const auto d = details();
  const auto first = std::find_if(d.begin(), d.end(), [](const auto& x) { return x["stage"] == "candidate_start"; });
  EXPECT_EQ((*first)["url"], good);
  EXPECT_EQ((*first)["message"], "Trying download endpoint (1/2)...");
}

TEST_F(UpdateDownload, FailuresOnEveryRouteAreJoined) {
  setting("proxy_mode", "system");
  server_.on("GET", "/empty.exe", FakeResponse::text(200, ""));
  const std::string empty = server_.base_url() + "/empty.exe";
  const std::string missing = server_.base_url() + "/missing.exe";
  // Logs and error texts name the address without its query or fragment, which may hold tokens.
  const std::string error = run(empty, std::vector<std::string>{missing + "?token=SECRET#SECRET"});
  const std::string route =
      empty + " => Downloaded 0 bytes | " + missing + " => Download failed with HTTP 404 Not Found";
  EXPECT_EQ(error, "Update download failed on all endpoints: system => " + route + " || direct fallback => " + route);
  const std::string log = veydrin::testing::read_text(base::active_log_path());
  EXPECT_NE(log.find("update download start: endpoint=" + missing + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("SECRET"), std::string::npos);
  EXPECT_TRUE(downloads().empty());
  const auto all = stages();
  EXPECT_EQ(std::count(all.begin(), all.end(), "candidate_failed"), 4);
  const auto d = details();
  const auto retry = std::find_if(d.begin(), d.end(), [](const auto& x) { return x["stage"] == "route_policy_retry"; });
  ASSERT_NE(retry, d.end());
  EXPECT_EQ((*retry)["message"], "Download failed via system. Retrying with direct fallback...");
  const auto failed = std::find_if(d.begin(), d.end(), [](const auto& x) { return x["stage"] == "candidate_failed"; });
  EXPECT_EQ((*failed)["message"], "Endpoint failed: Downloaded 0 bytes");
  // A 404 never starts a file or a download event.
  EXPECT_EQ(std::count(all.begin(), all.end(), "downloading_start"), 2);
}

TEST_F(UpdateDownload, StalledFinalAddressAborts) {
  fast_clock();
  options_.https_only = false;
  DripServer stalled("Content-Length: 100000\r\n", {{0ms, body_of(5'000)}}, true);
  const std::string error = run(stalled.url("/s.exe"), std::nullopt, "__direct__");
  EXPECT_TRUE(std::regex_match(error, std::regex("Update download failed on all endpoints: direct => .* => download "
                                                 "stalled for 4\\ds on final endpoint")))
      << error;
  EXPECT_TRUE(downloads().empty());
  std::vector<std::string> messages;
  for (const auto& d : details())
    if (d["stage"] == "downloading_stalled") messages.push_back(d["message"]);
  ASSERT_GE(messages.size(), 2u);
  // The first notice comes at the first look after the failover mark (14 s); a loaded machine may
  // look later, but always before the abort mark.
  EXPECT_TRUE(
      std::regex_match(messages.front(), std::regex("No data for [1-3]\\ds\\. Waiting for endpoint response\\.\\.\\.")))
      << messages.front();
  EXPECT_TRUE(std::regex_match(messages.back(), std::regex("Download stalled for 4\\ds on the final endpoint\\.")))
      << messages.back();
}

TEST_F(UpdateDownload, StallSwitchesToTheNextAddress) {
  fast_clock();
  options_.https_only = false;
  options_.verify_installer = [](const std::filesystem::path&) { return std::optional<std::string>(); };
  // Fast at first, so it ranks first; then silent.
  DripServer stalled("Content-Length: 500000\r\n", {{0ms, body_of(70'000)}}, true);
  DripServer slow("Content-Length: 2000\r\n", {{100ms, body_of(1'000)}, {0ms, body_of(1'000)}}, false);
  EXPECT_EQ(run(stalled.url("/a.exe"), std::vector<std::string>{slow.url("/b.exe")}), "");
  const auto d = details();
  const auto stall =
      std::find_if(d.begin(), d.end(), [](const auto& x) { return x["stage"] == "downloading_stalled"; });
  ASSERT_NE(stall, d.end());
  EXPECT_TRUE(std::regex_match((*stall)["message"].get<std::string>(),
                               std::regex("Download stalled for 1\\ds\\. Switching endpoint\\.\\.\\.")));
  const auto failed = std::find_if(d.begin(), d.end(), [](const auto& x) { return x["stage"] == "candidate_failed"; });
  ASSERT_NE(failed, d.end());
  EXPECT_TRUE(std::regex_match((*failed)["message"].get<std::string>(),
                               std::regex("Endpoint failed: download stalled for 1\\ds \\(switching endpoint\\)")));
  EXPECT_EQ(started().size(), 1u);
  EXPECT_EQ(downloads().size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(downloads()[0]), 2000u);
}

TEST_F(UpdateDownload, SlowButMovingDownloadIsNotCut) {
  options_.https_only = false;
  options_.verify_installer = [](const std::filesystem::path&) { return std::optional<std::string>(); };
  // Gaps of 5 units, well past the 40-unit abort in total.
  options_.timings.second = 40ms;
  std::vector<DripServer::Piece> pieces;
  for (int i = 0; i < 9; ++i) pieces.push_back({200ms, body_of(100)});
  DripServer slow("Content-Length: 900\r\n", pieces, false);
  EXPECT_EQ(run(slow.url("/slow.exe")), "");
  for (const auto& d : details()) EXPECT_NE(d["stage"], "downloading_stalled");
  EXPECT_EQ(started().size(), 1u);
}

TEST_F(UpdateDownload, SilentServerEndsTheAttempt) {
  fast_clock();
  FakeResponse silent;
  silent.stall = true;
  server_.on("GET", "/silent.exe", silent);
  const std::string url = server_.base_url() + "/silent.exe";
  const std::string error = run(url);
  EXPECT_TRUE(std::regex_match(error, std::regex("Update download failed on all endpoints: direct => .* => Request "
                                                 "failed: no response for \\d+s")))
      << error;
  EXPECT_TRUE(downloads().empty());
}

TEST_F(UpdateDownload, CancelStopsWithinAPollAndSkipsTheFallback) {
  setting("proxy_mode", "system");
  options_.https_only = false;
  options_.timings.stall_abort = 100'000;  // only the cancel can end it
  DripServer stalled("Content-Length: 100000\r\n", {{0ms, body_of(1'000)}}, true);
  auto done = std::async(std::launch::async, [&] { return run(stalled.url("/c.exe")); });
  for (int i = 0; i < 3000 && stages().size() < 5; ++i) std::this_thread::sleep_for(10ms);
  shell::cancel_update_download_body(app_);
  ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(done.get(), "Update download canceled by user.");
  EXPECT_TRUE(downloads().empty());
  EXPECT_EQ(stalled.gets(), 1);
  const auto all = stages();
  EXPECT_EQ(std::count(all.begin(), all.end(), "route_policy_retry"), 0);
  const auto d = details();
  std::vector<std::string> cancel_messages;
  for (const auto& x : d)
    if (x["stage"] == "canceled" || x["stage"] == "cancel_requested") cancel_messages.push_back(x["message"]);
  EXPECT_EQ(cancel_messages, (std::vector<std::string>{"Cancel requested. Stopping download...", "Download canceled.",
                                                       "Download canceled by user."}));
  EXPECT_EQ(d.back()["downloaded_bytes"], 0);
  shell::reset_update_cancel();
}

TEST_F(UpdateDownload, ProxyRouteThenDirectFallback) {
  veydrin::testing::FakeProxy proxy({});
  setting("proxy_mode", "custom");
  setting("proxy_url", proxy.url());
  options_.verify_installer = [](const std::filesystem::path&) { return std::optional<std::string>(); };
  server_.on("GET", "/p.exe", FakeResponse::text(200, body_of(10'000)));
  EXPECT_EQ(run(server_.base_url() + "/p.exe"), "");
  EXPECT_EQ(details()[1]["message"], "Using network route: custom / " + proxy.url());
  EXPECT_EQ(proxy.destinations(), std::vector<std::string>{"127.0.0.1:" + std::to_string(server_.port())});

  // A dead proxy: the direct fall-back fetches the file.
  events_.clear();
  setting("proxy_url", "http://127.0.0.1:" + std::to_string(veydrin::testing::closed_local_port()));
  EXPECT_EQ(run(server_.base_url() + "/p.exe"), "");
  const auto all = stages();
  EXPECT_NE(std::find(all.begin(), all.end(), "route_policy_retry"), all.end());
  EXPECT_EQ(started().size(), 2u);
}

TEST_F(UpdateDownload, HttpsOnlyForAddressesAndRedirects) {
  FakeResponse to_http = FakeResponse::text(302, "");
  to_http.headers.push_back({"Location", "http://127.0.0.1:" + std::to_string(server_.port()) + "/x.exe"});
  server_.on("GET", "/to-http", to_http);
  FakeResponse to_path = FakeResponse::text(302, "");
  to_path.headers.push_back({"Location", "/x.exe"});
  server_.on("GET", "/to-path", to_path);
  server_.on("GET", "/x.exe", FakeResponse::text(200, "binary"));
  options_.verify_installer = [](const std::filesystem::path&) { return std::optional<std::string>(); };

  const std::string plain = "http://127.0.0.1:" + std::to_string(server_.port()) + "/x.exe";
  EXPECT_EQ(run(plain), "Update download failed on all endpoints: direct => " + plain +
                            " => Request failed: only https addresses are accepted for updates");
  const std::string redirect = server_.base_url() + "/to-http";
  EXPECT_EQ(run(redirect), "Update download failed on all endpoints: direct => " + redirect +
                               " => Request failed: only https addresses are accepted for updates");
  EXPECT_EQ(run(server_.base_url() + "/to-path"), "");
  EXPECT_EQ(started().size(), 1u);
}

TEST_F(UpdateDownload, NoAddress) {
  EXPECT_EQ(run("   ", std::vector<std::string>{" ", ""}), "No update download URL provided");
  EXPECT_TRUE(details().empty());
}

}  // namespace
