// The Kubernetes and GPU-host phase through the real scan routine, with a real SQLite file, a
// temp kubeconfig and the fake tools.
#include <gmock/gmock.h>

#include "app/store/scan_results.h"
#include "platform/tool_process.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/fake_tools.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

class LocalInspectionsTest : public ScanFixture {
 protected:
  LocalInspectionsTest() {
    std::ofstream(home() / "kubeconfig")
        << "current-context: prod\ncontexts:\n- {name: prod, context: {cluster: c, user: u}}\n";
  }
  std::filesystem::path home() const { return platform::known_folders().home; }
  ScanEndpoints endpoints() {
    tools_ = {platform::tool_runner(fake.envp()), std::chrono::milliseconds(5000), std::chrono::milliseconds(5000)};
    ScanEndpoints e;
    e.local_tools = &tools_;
    return e;
  }
  ScanRequest request() const {
    ScanRequest r;
    r.include_kubernetes = true;
    r.kubeconfig_path = "~/kubeconfig";
    r.include_ai_runtime = true;
    return r;
  }

  static std::vector<std::string> ids_of(const std::vector<WastedResource>& findings) {
    std::vector<std::string> ids;
    for (const auto& f : findings) ids.push_back(f.id);
    return ids;
  }
  // What the recorded cluster and GPUs give.
  const std::vector<std::string> kRecordedFindings = {"prod/node-a",
                                                      "prod/gpu-1",
                                                      "prod/pv/pv-old",
                                                      "prod/workload/shop/Deployment/api",
                                                      "prod/service/shop/edge",
                                                      "ai/0/idle",
                                                      "ai/0/power-inefficient"};

  testing::FakeTools fake;
  base::LocalTools tools_;
};

TEST_F(LocalInspectionsTest, FindingsAreStoredAndAttributed) {
  const auto findings = scan(request(), endpoints());
  EXPECT_EQ(ids_of(findings), kRecordedFindings);
  EXPECT_EQ(store::get_scan_results(pool()), findings);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Kubernetes: Scanning cluster context...",
                                                  "AI Runtime: Probing local GPU devices...",
                                                  "Scan complete. Preparing results..."}));
  const auto meta = json::parse(*store::get_scan_history(pool())[0].scan_meta);
  EXPECT_EQ(meta.at("resource_attribution").at("kubernetes|cluster|K8s Orphan PV|prod/pv/pv-old|REVIEW"),
            (json::Value{{"account_id", "kubernetes:local"}, {"account_name", "Kubernetes (active context)"}}));
  EXPECT_EQ(meta.at("resource_attribution").at("ai-runtime|local|AI Idle GPU|ai/0/idle|RIGHTSIZE"),
            (json::Value{{"account_id", "ai-runtime:local"}, {"account_name", "AI Runtime (local)"}}));
  EXPECT_EQ(meta.at("kubernetes").at("kubeconfig_path"), (home() / "kubeconfig").string());
  EXPECT_THAT(log_text(), HasSubstr("kubernetes scan completed: kubeconfig=" + (home() / "kubeconfig").string() +
                                    " context=auto findings=5"));
  EXPECT_THAT(log_text(), HasSubstr("ai runtime scan completed: probe=nvidia-smi devices=2 findings=2"));
  EXPECT_EQ(fake.calls().size(), 6u);
}

TEST_F(LocalInspectionsTest, FailuresAreRecordedAndTheScanGoesOn) {
  fake.set_mode("kubectl", "fail-on-2");
  fake.set_mode("nvidia-smi", "fail");
  fake.set_mode("rocm-smi", "empty");
  auto r = request();
  r.kube_context = "";
  const auto error = scan_error(r, endpoints());
  EXPECT_THAT(error, HasSubstr("Attempted checks: 2, failed checks: 2. Credential validation failures: Kubernetes "
                               "(local kubeconfig): kubectl get nodes failed: error: kubectl line 0"));
  EXPECT_THAT(error, HasSubstr("AI Runtime (local GPU): GPU probe failed for both nvidia-smi and rocm-smi."));
  EXPECT_EQ(messages(), (std::vector<std::string>{"Kubernetes: Scanning cluster context ''...",
                                                  "Kubernetes: Native scan failed. Continuing cloud scans...",
                                                  "AI Runtime: Probing local GPU devices..."}));
  const auto events = audit("TELEMETRY", "app_scan_error");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_THAT(events[0], HasSubstr(R"("account":"","api":"kubectl:get")"));
  EXPECT_THAT(events[1], HasSubstr(R"("account":"local","api":"nvidia-smi")"));
  // kubectl stopped at the failing call: pods, then nodes.
  EXPECT_EQ(fake.calls().size(), 4u);
}

// Figures the tools could not give leave their items unjudged, never idle: a node that has just
// registered and reports no status.allocatable yet (Kubernetes Node API: an optional member),
// and a GPU whose utilization nvidia-smi prints as "[N/A]" (the recorded fixture's Tesla T4).
// Each check fails with its record, and the findings the others allowed are kept.
TEST_F(LocalInspectionsTest, ItemsWhoseFiguresCannotBeReadFailTheirCheckAndKeepTheJudgedFindings) {
  std::ifstream in(fake.fixtures() / "nodes.json");
  std::string nodes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::string last = "\n  ]\n}";
  ASSERT_NE(nodes.rfind(last), std::string::npos);
  nodes.replace(nodes.rfind(last), last.size(),
                ",\n    {\"apiVersion\": \"v1\", \"kind\": \"Node\", \"metadata\": {\"name\": \"node-new\", "
                "\"labels\": {\"node.kubernetes.io/instance-type\": \"m5.4xlarge\"}}, \"status\": "
                "{\"conditions\": [{\"type\": \"Ready\", \"status\": \"True\"}]}}" +
                    last);
  std::ofstream(fake.fixtures() / "nodes.json") << nodes;
  const auto findings = scan(request(), endpoints());
  EXPECT_EQ(ids_of(findings), kRecordedFindings);
  const auto history = store::get_scan_history(pool());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].status, "completed");
  EXPECT_THAT(*history[0].scan_meta,
              HasSubstr(R"j("scan_checks_attempted":2,"scan_checks_failed":2,"scan_checks_succeeded":0,)j"));
  EXPECT_THAT(
      *history[0].scan_meta,
      HasSubstr(
          R"j("scan_check_failures":[{"account":"auto","check":"k8s_native","count":1,"provider":"kubernetes",)j"
          R"j("text":"1 resource(s) could not be checked: node 'node-new' allocatable: not given or )j"
          R"j(not a readable quantity"},{"account":"local","check":"gpu_runtime","count":1,"provider":"ai-runtime",)j"
          R"j("text":"1 resource(s) could not be checked: GPU '1' utilization: nvidia-smi gave no )j"
          R"j(reading"}])j"));
}

// A host without GPU tools: the probe is one failed check, and the other check's findings and
// the completed scan stand.
TEST_F(LocalInspectionsTest, AFailedGpuProbeLeavesTheOtherChecksOutcome) {
  fake.set_mode("nvidia-smi", "fail");
  fake.set_mode("rocm-smi", "fail");
  const auto findings = scan(request(), endpoints());
  EXPECT_EQ(findings.size(), 5u) << "the Kubernetes findings";
  EXPECT_EQ(store::get_scan_results(pool()), findings);
  const auto history = store::get_scan_history(pool());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].status, "completed");
  EXPECT_THAT(*history[0].scan_meta,
              HasSubstr(R"j("scan_checks_attempted":2,"scan_checks_failed":1,"scan_checks_succeeded":1,)j"));
  const auto events = audit("TELEMETRY", "app_scan_error");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_THAT(events[0], HasSubstr(R"("api":"nvidia-smi")"));
}

}  // namespace
}  // namespace veydrin::scan
