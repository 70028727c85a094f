// Saved accounts through the step seam: a stub provider registered in the test's own tables, its
// credential probe against listeners on 127.0.0.1.
#include <gmock/gmock.h>

#include <future>
#include <thread>

#include "app/accounts/proxy_environment.h"
#include "app/store/notification_channels.h"
#include "app/store/proxy_profiles.h"
#include "app/store/scan_results.h"
#include "app/store/settings.h"
#include "core/net/http_client.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/full_disk.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

// The proxy variable each stub step saw, in order.
std::mutex seen_mutex;
std::vector<std::string> seen_proxies;

struct StubScanner {
  std::string token;
};

StubScanner build_stub(const ScannerInputs& inputs) {
  if (inputs.credentials == "unreadable") throw std::runtime_error("the token is not a token");
  return {inputs.credentials};
}

CheckResult stub_volumes(const StubScanner& scanner) {
  {
    std::lock_guard lock(seen_mutex);
    seen_proxies.push_back(env::process_environment().get("HTTPS_PROXY").value_or("-"));
  }
  return {{{"vol-" + scanner.token, "Hetzner", "fsn1", "Volume", "Unattached volume", 4.5, "DELETE"}}};
}

CheckResult stub_refused_listing(const StubScanner&) { throw std::runtime_error("listing refused"); }

constexpr Step<StubScanner> kStubSteps[] = {
    {"hetzner_volume_orphan", {"Hetzner {}: Checking volumes..."}, stub_volumes},
    {"hetzner_ip_unused", {"Hetzner {}: Checking IPs..."}, stub_refused_listing},
};

const ProviderScanTable& stub_providers() {
  static const ProviderScanTable table = {
      {"hetzner", provider_scan<StubScanner>(&build_stub, kStubSteps)},
      {"vultr", {}},
  };
  return table;
}

// "ok" passes; "refused" calls a closed port; "silent:{url}" waits on a listener that never answers.
const accounts::ProbeTable& stub_probes() {
  static const accounts::ProbeTable table = {
      {"hetzner",
       [](const accounts::CredentialFields& fields, const accounts::ProbeContext& context) -> std::string {
         const std::string& token = fields.get("token");
         if (token == "refused" || token.starts_with("silent:")) {
           net::Request request;
           request.url = token == "refused" ? "http://127.0.0.1:" + std::to_string(testing::free_loopback_port()) + "/"
                                            : token.substr(7);
           request.limits.connect = context.limit(std::chrono::seconds(10));
           request.limits.total = context.limit(std::chrono::seconds(60));
           net::HttpClient().send(request);
         }
         return "";
       }},
  };
  return table;
}

class SavedAccountsTest : public ScanFixture {
 protected:
  SavedAccountsTest() {
    endpoints_.probes = &stub_probes();
    endpoints_.providers = &stub_providers();
    std::lock_guard lock(seen_mutex);
    seen_proxies.clear();
  }
  std::vector<WastedResource> scan_all() { return scan({}, endpoints_); }

  ScanEndpoints endpoints_;
};

TEST_F(SavedAccountsTest, StepsRunAnnouncedCountedAndAttributed) {
  save_account("acc-1", "hetzner", "prod", "ok");
  auto findings = scan_all();
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "vol-ok");
  // Estimate: four catalogued hetzner rules plus the account's two own steps.
  EXPECT_EQ(events(), (std::vector<ProgressEvent>{{1, 6, "Scanning hetzner account 'prod'..."},
                                                  {2, 6, "Hetzner prod: Validating credentials..."},
                                                  {3, 6, "Hetzner prod: Checking volumes..."},
                                                  {4, 6, "Hetzner prod: Checking IPs..."},
                                                  {6, 6, "Scan complete. Preparing results..."}}));
  EXPECT_THAT(log_text(), HasSubstr("scan check failed: listing refused"));
  auto history = store::get_scan_history(pool());
  ASSERT_EQ(history.size(), 1u);
  auto meta = json::parse(*history[0].scan_meta);
  EXPECT_EQ(meta["resource_attribution"]["Hetzner|fsn1|Volume|vol-ok|DELETE"],
            json::parse(R"j({"account_id":"acc-1","account_name":"Hetzner (prod)"})j"));
  EXPECT_EQ(meta["scanned_accounts"], json::parse(R"j(["HETZNER (prod)"])j"));
  EXPECT_EQ(meta["scan_checks_attempted"], 3);
  EXPECT_EQ(audit("SCAN", "System"),
            std::vector<std::string>{"Scan completed. Found 1 items, $4.50 potential savings."});
  auto complete = audit("TELEMETRY", "app_scan_complete");
  ASSERT_EQ(complete.size(), 1u);
  EXPECT_THAT(complete[0], HasSubstr(R"j("count":1)j"));
  EXPECT_THAT(complete[0], HasSubstr(R"j("providers":["Hetzner"])j"));
  auto performance = audit("TELEMETRY", "app_scan_performance");
  ASSERT_EQ(performance.size(), 1u);
  EXPECT_THAT(performance[0], HasSubstr(R"j("provider_count":1,"resource_count":1,"selected_subset":false)j"));
}

// The scan ends by telling the channels its accounts are routed to, in the display currency.
TEST_F(SavedAccountsTest, RoutedChannelsHearOfTheScanInTheDisplayCurrency) {
  testing::FakeHttpServer receiver;
  receiver.on("POST", "*", testing::FakeResponse::text(200, ""));
  save_account("acc-1", "hetzner", "prod", "ok");
  for (const char* id : {"ch-1", "ch-2"})
    store::save_notification_channel(pool(), {.id = id,
                                              .name = id,
                                              .method = "webhook",
                                              .config = R"({"url":")" + receiver.base_url() + "/" + id + "\"}",
                                              .is_active = true,
                                              .proxy_profile_id = "__direct__"});
  store::save_setting(pool(), "currency", "JPY");
  store::save_setting(pool(), "account_notification_assignments", R"({"acc-1":["ch-1"]})");
  scan_all();
  const auto sent = receiver.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/ch-1");
  EXPECT_THAT(sent[0].body, HasSubstr("*1* idle resources with a potential savings of *\u00A5675.00/mo*"));
  const auto rows = audit("SCAN_NOTIFICATION", "System");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_THAT(rows[0], HasSubstr("attempted=1 delivered=1 failed=0 skipped=1"));
}

// After a passed pre-check, an account whose provider has no steps yet, whose key no provider
// knows, or whose credentials cannot make a scanner counts one failed check: never skipped in
// silence, never a success.
TEST_F(SavedAccountsTest, AccountsWithoutAScannerCountOneFailedCheck) {
  accounts::ProbeTable probes = stub_probes();
  probes["vultr"] = [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); };
  endpoints_.probes = &probes;
  save_account("acc-1", "vultr", "edge", "ok");
  save_account("acc-2", "Azure", "capital", "a-token-long-enough");  // no provider has this key
  save_account("acc-3", "hetzner", "broken", "unreadable");
  save_account("acc-4", "hetzner", "prod", "ok");
  auto findings = scan_all();
  EXPECT_EQ(findings.size(), 1u);
  for (const char* line : {"scan check failed: Vultr (edge): scanning this provider is not available in this build yet",
                           "cloud connection test failed: provider=Azure silent=true proxy_mode=none proxy=- "
                           "error=\"Unknown provider: Azure\"",
                           "scan check failed: Hetzner (broken): the scanner cannot be built from the credentials: "
                           "the token is not a token"})
    EXPECT_THAT(log_text(), HasSubstr(line));
  auto meta = json::parse(*store::get_scan_history(pool())[0].scan_meta);
  // Four pre-checks (the unknown key's fails, so its account goes no further), two accounts without
  // a scanner, prod's two steps.
  EXPECT_EQ(meta["scan_checks_attempted"], 8);
  EXPECT_EQ(meta["scan_checks_failed"], 4);  // the unknown key, the two without a scanner, prod's refused listing
  // Each failure record is counted by its text: the credentials that make no scanner are auth;
  // the unknown key, the provider without steps and the refused listing name no category.
  EXPECT_EQ(meta["scan_error_buckets"], json::parse(R"j({"auth":1,"unknown":3})j")) << meta.dump();
}

TEST_F(SavedAccountsTest, RefusedPreChecksSkipTheirAccountsAndKeepSixEntries) {
  for (int i = 1; i <= 7; ++i) save_account("acc-" + std::to_string(i), "hetzner", "n" + std::to_string(i), "refused");
  auto error = scan_error({}, endpoints_);
  EXPECT_THAT(error, HasSubstr("Attempted checks: 7, failed checks: 7. Credential validation failures: Hetzner (n1): "
                               "Hetzner Auth Failed: "));
  EXPECT_THAT(error, HasSubstr(" | +3 more."));
  EXPECT_EQ(audit("TELEMETRY", "app_scan_auth_error").size(), 7u);
  auto texts = messages();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Hetzner n7: Credential validation failed. Skipping account."), 1);
  EXPECT_TRUE(seen_proxies.empty());
}

TEST_F(SavedAccountsTest, SilentPreCheckTimesOutAtTheFiveSecondFloor) {
  testing::FakeHttpServer silent;
  silent.on("GET", "/", testing::FakeResponse{.stall = true});
  save_account("acc-1", "hetzner", "slow", "silent:" + silent.base_url() + "/", 1);
  save_account("acc-2", "hetzner", "fast", "ok");
  auto started = std::chrono::steady_clock::now();
  auto findings = scan_all();
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "vol-ok");
  auto meta = json::parse(*store::get_scan_history(pool())[0].scan_meta);
  EXPECT_EQ(meta["scan_error_buckets"]["timeout"], 1);
  auto auth = audit("TELEMETRY", "app_scan_auth_error");
  ASSERT_EQ(auth.size(), 1u);
  EXPECT_THAT(auth[0], HasSubstr("Credential validation timed out after 5s"));
  silent.stop();
}

TEST_F(SavedAccountsTest, ProxyVariablesAreAppliedPerAccountAndRestored) {
  testing::FakeHttpServer proxy;  // a listener, so the proxy reachability check passes
  store::save_proxy_profile(pool(),
                            {"px-1", "office", "http", "127.0.0.1", proxy.port(), std::nullopt, std::nullopt, 0});
  auto& environment = env::process_environment();
  environment.set("HTTPS_PROXY", "http://before.invalid:1");
  save_account("acc-1", "hetzner", "proxied", "ok", std::nullopt, "px-1");
  save_account("acc-2", "hetzner", "direct", "ok", std::nullopt, "__direct__");
  scan_all();
  EXPECT_EQ(seen_proxies, (std::vector<std::string>{"http://127.0.0.1:" + std::to_string(proxy.port()), "-"}));
  EXPECT_EQ(environment.get("HTTPS_PROXY"), "http://before.invalid:1");
  environment.unset("HTTPS_PROXY");
}

TEST_F(SavedAccountsTest, LockWaitDoesNotUseUpThePreCheckLimit) {
  save_account("acc-1", "hetzner", "prod", "ok", 1);
  std::promise<void> held;
  std::thread other_scan([&] {
    std::unique_lock lock(accounts::proxy_env_lock());
    held.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
  });
  held.get_future().wait();
  auto findings = scan_all();
  other_scan.join();
  EXPECT_EQ(findings.size(), 1u);
  EXPECT_TRUE(audit("TELEMETRY", "app_scan_auth_error").empty());
}

// Two projects of one provider each hold a `vol-ok`. Ignoring project A's takes it out of the
// current findings and of later scans, while project B's stays and keeps being found; a mark
// without an account (as older stores hold them) still takes both.
TEST_F(SavedAccountsTest, IgnoringOneProjectsResourceLeavesTheOtherProjectsOfTheSameName) {
  save_account("proj-a", "hetzner", "A", "ok");
  save_account("proj-b", "hetzner", "B", "ok");
  const auto accounts_of = [](const std::vector<WastedResource>& findings) {
    std::vector<std::string> out;
    for (const WastedResource& f : findings) out.push_back(f.id + "@" + f.account_id.value_or("-"));
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> both{"vol-ok@proj-a", "vol-ok@proj-b"};
  ASSERT_EQ(accounts_of(scan_all()), both);
  store::mark_resource_handled(pool(), "vol-ok", "Hetzner", "Manual", "proj-a");
  EXPECT_EQ(accounts_of(store::get_scan_results(pool())), std::vector<std::string>{"vol-ok@proj-b"});
  EXPECT_EQ(accounts_of(scan_all()), std::vector<std::string>{"vol-ok@proj-b"});
  EXPECT_EQ(accounts_of(store::get_scan_results(pool())), std::vector<std::string>{"vol-ok@proj-b"});
  store::mark_resource_handled(pool(), "vol-ok", "Hetzner", "Manual", std::nullopt);
  EXPECT_TRUE(scan_all().empty());
}

// The disk fills up before a scan saves what it found: the scan fails and says that the disk is
// full, and where the data file is; what the last scan stored stays, and the next scan once
// there is room saves as ever.
TEST_F(SavedAccountsTest, AScanOnAFullDiskSaysSoAndTheNextOneSavesOnceThereIsRoom) {
  testing::FullDisk disk;
  save_account("acc-1", "hetzner", "prod", "ok");
  ASSERT_EQ(scan_all().size(), 1u);
  save_account("acc-2", "hetzner", "test", "second");
  disk.fill();
  const std::string error = scan_error({}, endpoints_);
  disk.make_room();
  EXPECT_THAT(error, HasSubstr("The scan's findings could not be saved: the disk that holds the data file ("));
  EXPECT_THAT(error, HasSubstr("vdn_pro.db) is full."));
  EXPECT_THAT(error, HasSubstr("database or disk is full"));
  EXPECT_THAT(error, ::testing::Not(HasSubstr("savepoint")));
  EXPECT_EQ(store::get_scan_results(pool()).size(), 1u);
  EXPECT_EQ(store::get_scan_history(pool()).size(), 1u);
  EXPECT_EQ(scan_all().size(), 2u);
  EXPECT_EQ(store::get_scan_results(pool()).size(), 2u);
  EXPECT_EQ(store::get_scan_history(pool()).size(), 2u);
}

}  // namespace
}  // namespace veydrin::scan
