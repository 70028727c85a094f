// Oracle Cloud accounts scanned through the real pre-checks, steps and builders into a real SQLite
// file, against a fake cloud on 127.0.0.1 that checks every request signature.
// The fake answers as oci-go-sdk's models describe (core 20160918, loadbalancer 20170115, objectstorage).
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "core/providers/oracle/oracle_scanner.h"
#include "tests/app/scan/fake_cloud_fixture.h"
#include "tests/support/cloud_signature_verifiers.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::scan {
namespace {

using testing::FakeRequest;
using ::testing::HasSubstr;
using testing::json_answer;

class OracleStepsTest : public FakeCloudStepsTest {
 protected:
  OracleStepsTest() { route("oracle", {"iaas", "identity", "objectstorage"}); }
};

TEST_F(OracleStepsTest, AnOracleAccountCountsAFailingStepAndGoesOn) {
  auto key = testing::RsaTestKey::create();
  testing::FakeOracleUser user{"ten/usr/fp", key.public_pem};
  cloud.on("GET", "*", testing::oracle_signed(user, [](const FakeRequest& r) {
             if (r.path == "/20160918/instances")
               return json_answer(R"([{"id":"i1","displayName":"db","lifecycleState":"STOPPED"}])");
             if (r.path == "/20170115/loadBalancers") return json_answer(R"({"code":"InternalError"})", 500);
             if (r.path == "/n/") return json_answer(R"("ns")");
             return json_answer("[]");
           }));
  save_account("or-1", "oracle", "prod",
               json::dump(json::Value{{"tenancy_id", "ten"},
                                      {"user_id", "usr"},
                                      {"user_ocid", "ignored"},
                                      {"fingerprint", "fp"},
                                      {"private_key", key.pkcs8_pem}}));
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], (WastedResource{"i1", "Oracle", "us-ashburn-1", "Compute Instance", "Stopped: db", 0.0,
                                         "DELETE", "or-1", "Oracle Cloud (prod)"}));
  EXPECT_EQ(step_messages(), (std::vector<std::string>{
                                 "Oracle prod: Scanning Compute...", "Oracle prod: Checking Boot Volumes...",
                                 "Oracle prod: Checking Block Volumes...", "Oracle prod: Checking Load Balancers...",
                                 "Oracle prod: Checking Reserved IPs...", "Oracle prod: Scanning Object Storage..."}));
  EXPECT_THAT(scan_meta(), HasSubstr(R"j("scan_checks_attempted":7,"scan_checks_failed":1,)j"));
  EXPECT_THAT(log_text(), HasSubstr("OCI Error: {\"code\":\"InternalError\"}"));
  EXPECT_TRUE(audit("TELEMETRY", "app_scan_error").empty());
}

}  // namespace
}  // namespace veydrin::scan
