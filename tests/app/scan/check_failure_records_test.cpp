// What a scan keeps of checks that could not judge everything or could not run: a stub provider
// whose volume check leaves one volume unjudged and whose address check throws, and an account
// whose credentials are refused.
#include <gmock/gmock.h>

#include "app/store/scan_results.h"
#include "core/net/error.h"
#include "core/net/http_client.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/child_process.h"

// A namespace of its own: its stub provider shares names with other scan tests built beside it.
namespace veydrin::scan::failure_records {
namespace {

using ::testing::HasSubstr;

// An account whose credentials read "refuse-all" has every listing refused.
struct StubScanner {
  bool refuse_all = false;
};

StubScanner build_stub(const ScannerInputs& inputs) { return {inputs.credentials == "refuse-all"}; }

CheckResult half_judged_volumes(const StubScanner& scanner) {
  if (scanner.refuse_all) throw net::Error(net::ErrorKind::service, "Hetzner API /v1/volumes failed (403)", 403);
  return {{{"vol-1", "Hetzner", "fsn1", "Volume", "Unattached volume", 4.5, "DELETE"}},
          {{1, "Hetzner API /v1/volumes/2 failed (403)", "vol-2 attachments"}}};
}

CheckResult refused_addresses(const StubScanner&) { throw std::runtime_error("listing refused"); }

constexpr Step<StubScanner> kSteps[] = {
    {"hetzner_volume_orphan", {"Hetzner {}: Checking volumes...", true, "volume", "volumes:list"}, half_judged_volumes},
    {"hetzner_ip_unused", {"Hetzner {}: Checking IPs...", true, "ip", "floating_ips:list"}, refused_addresses},
};

const ProviderScanTable& stub_providers() {
  static const ProviderScanTable table = {{"hetzner", provider_scan<StubScanner>(&build_stub, kSteps)}};
  return table;
}

// "ok" passes; "refused" calls a closed port.
const accounts::ProbeTable& stub_probes() {
  static const accounts::ProbeTable table = {
      {"hetzner", [](const accounts::CredentialFields& fields, const accounts::ProbeContext&) -> std::string {
         if (fields.get("token") == "refused") {
           net::Request request;
           request.url = "http://127.0.0.1:" + std::to_string(testing::free_loopback_port()) + "/";
           net::HttpClient().send(request);
         }
         return "";
       }}};
  return table;
}

class CheckFailureRecordsTest : public ScanFixture {
 protected:
  CheckFailureRecordsTest() {
    endpoints_.probes = &stub_probes();
    endpoints_.providers = &stub_providers();
  }
  ScanEndpoints endpoints_;
};

TEST_F(CheckFailureRecordsTest, UnjudgedAndFailedChecksAreCountedRecordedAndTheJudgedFindingsKept) {
  save_account("acc-1", "hetzner", "prod", "ok");
  save_account("acc-2", "hetzner", "stage", "refused");
  const jobs::ScanOutcome outcome = run_scan(app_, {}, endpoints_);

  ASSERT_EQ(outcome.findings.size(), 1u);
  EXPECT_EQ(outcome.findings[0].id, "vol-1");
  const std::vector<jobs::CheckFailure> expected = {
      {"hetzner", "prod", "hetzner_volume_orphan",
       "1 resource(s) could not be checked: vol-2 attachments: Hetzner API /v1/volumes/2 failed (403)", 1},
      {"hetzner", "prod", "hetzner_ip_unused", "could not be checked: listing refused", std::nullopt},
  };
  // The refused account leaves a record of its own, beside prod's two.
  std::vector<jobs::CheckFailure> prod, stage;
  for (const auto& failure : outcome.check_failures) (failure.account == "prod" ? prod : stage).push_back(failure);
  EXPECT_EQ(prod, expected);
  ASSERT_EQ(stage.size(), 1u);
  EXPECT_EQ(stage[0].check, "credentials");
  EXPECT_THAT(stage[0].text, ::testing::StartsWith("could not be checked: Hetzner Auth Failed: "));
  EXPECT_EQ(stage[0].count, std::nullopt);

  // The stored summary: counters and records, the count written as null where it is unknown.
  const std::string meta = scan_meta();
  EXPECT_THAT(meta, HasSubstr(R"j("scan_checks_attempted":4,"scan_checks_failed":3,"scan_checks_succeeded":1,)j"));
  EXPECT_THAT(meta,
              HasSubstr(R"j({"account":"prod","check":"hetzner_volume_orphan","count":1,"provider":"hetzner",)j"
                        R"j("text":"1 resource(s) could not be checked: vol-2 attachments: Hetzner API )j"
                        R"j(/v1/volumes/2 failed (403)"},{"account":"prod","check":"hetzner_ip_unused",)j"
                        R"j("count":null,"provider":"hetzner","text":"could not be checked: listing refused"})j"));
  EXPECT_EQ(jobs::scan_meta_check_failures(meta).size(), 3u);
  // prod answered one check in part: it was read. stage's login was refused.
  EXPECT_THAT(meta, ::testing::EndsWith(R"j("unread_accounts":["HETZNER (stage)"]})j"));

  // Both checks were announced, and each failed one left its usage event (stored on the side, in
  // either order).
  EXPECT_THAT(messages(),
              ::testing::IsSupersetOf({"Hetzner prod: Checking volumes...", "Hetzner prod: Checking IPs..."}));
  const auto errors = audit("TELEMETRY", "app_scan_error");
  ASSERT_EQ(errors.size(), 2u);
  const std::string both = errors[0] + errors[1];
  for (const char* part :
       {R"j("api":"volumes:list")j", "1 resource(s) could not be checked", R"j("api":"floating_ips:list")j"})
    EXPECT_THAT(both, HasSubstr(part));
  EXPECT_EQ(audit("TELEMETRY", "app_scan_auth_error").size(), 1u);
  EXPECT_THAT(log_text(), HasSubstr("scan completed: findings=1 total_savings=4.50 attempted_checks=4 "
                                    "succeeded_checks=1 failed_checks=3"));
}

// An account whose login passed but whose every check was refused was not read either; a refusal
// thrown with its status keeps it on the record.
TEST_F(CheckFailureRecordsTest, AnAccountWhoseEveryCheckFailedIsUnread) {
  save_account("acc-1", "hetzner", "prod", "ok");
  save_account("acc-2", "hetzner", "locked", "refuse-all");
  const jobs::ScanOutcome outcome = run_scan(app_, {}, endpoints_);
  const auto meta = json::parse(scan_meta());
  EXPECT_EQ(meta["unread_accounts"], json::parse(R"j(["HETZNER (locked)"])j"));
  std::optional<std::uint16_t> volume_status;
  for (const auto& failure : outcome.check_failures)
    if (failure.account == "locked" && failure.check == "hetzner_volume_orphan") volume_status = failure.status;
  EXPECT_EQ(volume_status, 403);
}

}  // namespace
}  // namespace veydrin::scan::failure_records
