#pragma once
// A scan's world in a temporary folder: the SQLite file, a home folder with its .aws files, the
// diagnostic log, and an app handle whose events are captured. The process environment overlay
// is the scan's environment; what the fixture changes in it is put back when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/base/runtime.h"
#include "app/base/store_access.h"
#include "app/jobs/check_results.h"
#include "app/jobs/scan_progress.h"
#include "app/scan/run_scan.h"
#include "app/store/audit_log.h"
#include "app/store/cloud_profiles.h"
#include "app/store/scan_results.h"
#include "app/store/settings.h"
#include "app/store/sqlite.h"
#include "core/env/environment.h"
#include "core/json/value.h"
#include "platform/known_folders.h"
#include "tests/support/printers.h"
#include "tests/support/temp_dir.h"

namespace veydrin::scan {

// The process-wide runtime's pools are joined once the tests have run, before the program's exit
// handlers (OpenSSL's clean-up among them): a connection test abandoned at its limit may still be
// running, and must not meet an OpenSSL that is already torn down.
struct StopProcessRuntime : ::testing::Environment {
  void TearDown() override { base::runtime().stop(); }
};
inline ::testing::Environment* const stop_process_runtime = ::testing::AddGlobalTestEnvironment(new StopProcessRuntime);

struct ProgressEvent {
  std::uint64_t current;
  std::uint64_t total;
  std::string message;
  bool operator==(const ProgressEvent&) const = default;
};

class ScanFixture : public ::testing::Test {
 protected:
  ScanFixture() : app_(base::runtime()) {
    auto& environment = env::process_environment();
    for (const char* name : {"VDN_LOG_PATH", "LOCALAPPDATA", "HOME"}) saved_.emplace_back(name, environment.get(name));
    environment.set("VDN_LOG_PATH", (dir_ / "vdn.log").string());
    environment.unset("LOCALAPPDATA");
    environment.set("HOME", (dir_ / "home").string());
    platform::KnownFolders folders;
    folders.home = dir_ / "home";
    folders.config = dir_ / "home" / ".config";
    folders.data = dir_ / "home" / ".local" / "share";
    folders.temp = dir_ / "tmp";
    std::filesystem::create_directories(folders.temp);
    std::filesystem::create_directories(folders.home / ".aws");
    platform::override_known_folders(folders);
    app_.manage(base::AppState{dir_ / "vdn_pro.db"});
    app_.set_emitter([this](std::string event, std::string payload) {
      std::lock_guard lock(mutex_);
      auto progress = json::from_text<jobs::ScanProgress>(payload);
      events_.push_back({progress.current, progress.total, progress.message});
      EXPECT_EQ(event, "scan-progress");
    });
    pool_.emplace(base::open_store(dir_ / "vdn_pro.db"));
  }
  ~ScanFixture() override {
    jobs::wait_for_scan_error_events();
    app_.set_emitter({});
    platform::override_known_folders(std::nullopt);
    auto& environment = env::process_environment();
    for (const auto& [name, value] : saved_) {
      if (value) {
        environment.set(name, *value);
      } else {
        environment.unset(name);
      }
    }
  }

  const store::StorePool& pool() const { return *pool_; }

  std::vector<WastedResource> scan(const ScanRequest& request, const ScanEndpoints& endpoints = {}) {
    return run_scan(app_, request, endpoints).findings;
  }
  // The scan's error text; fails the test when the scan succeeds.
  std::string scan_error(const ScanRequest& request, const ScanEndpoints& endpoints = {}) {
    try {
      run_scan(app_, request, endpoints);
    } catch (const std::exception& e) {
      return e.what();
    }
    ADD_FAILURE() << "the scan succeeded";
    return "";
  }

  std::vector<ProgressEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& event : events()) out.push_back(event.message);
    return out;
  }
  // The progress texts of the steps of accounts named "prod", the credential check left out.
  std::vector<std::string> step_messages() const {
    std::vector<std::string> out;
    for (const auto& m : messages())
      if (m.find(" prod: ") != std::string::npos && m.find("Validating") == std::string::npos) out.push_back(m);
    return out;
  }
  // The summary of the first stored scan.
  std::string scan_meta() const { return *store::get_scan_history(pool())[0].scan_meta; }
  // The newest scan's one failure record ({"provider","account","check","text"}), checking that the
  // scan attempted a credential check and one step, and that the step failed.
  json::Value failure_of_the_one_step() const {
    const auto meta = json::parse(scan_meta());
    EXPECT_EQ(meta["scan_checks_attempted"], 2);
    EXPECT_EQ(meta["scan_checks_failed"], 1);
    const auto& failures = meta["scan_check_failures"];
    EXPECT_EQ(failures.size(), 1u);
    return failures.size() == 1 ? failures[0] : json::Value::object();
  }
  std::string log_text() const {
    std::ifstream in(dir_ / "vdn.log", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Details of the audit rows of one action and target, oldest first.
  std::vector<std::string> audit(const std::string& action, const std::string& target) const {
    jobs::wait_for_scan_error_events();
    std::vector<std::string> out;
    auto rows = store::get_audit_logs(pool(), std::nullopt, std::nullopt, 1000, 0);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      if (it->action == action && it->target == target) out.push_back(it->details.value_or(""));
    return out;
  }

  void write_aws_file(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / "home" / ".aws" / name) << text;
  }
  void save_account(const std::string& id, const std::string& provider, const std::string& name,
                    const std::string& credentials, std::optional<std::int64_t> timeout = std::nullopt,
                    std::optional<std::string> proxy = std::nullopt) const {
    store::save_cloud_profile(pool(), {id, provider, name, credentials, 0, timeout, std::nullopt, proxy});
  }
  // Switches one rule of one account on or off.
  void set_rule(const std::string& account_id, const std::string& rule_id, bool enabled) const {
    auto connection = pool().acquire();
    store::sql::Statement(*connection,
                          "INSERT OR REPLACE INTO account_scan_config (account_id, rule_id, enabled) VALUES (?, ?, ?)")
        .bind_all(account_id, rule_id, enabled)
        .run();
  }
  void set_all_rules(const std::string& account_id, const std::string& provider, bool enabled) const {
    auto connection = pool().acquire();
    store::sql::Statement(*connection,
                          "INSERT OR REPLACE INTO account_scan_config (account_id, rule_id, enabled) "
                          "SELECT ?, id, ? FROM scan_rule_templates WHERE provider = ?")
        .bind_all(account_id, enabled, provider)
        .run();
  }

  testing::TempDir dir_;
  base::AppHandle app_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::optional<store::StorePool> pool_;
  mutable std::mutex mutex_;
  std::vector<ProgressEvent> events_;
};

}  // namespace veydrin::scan
