// The live Kubernetes and GPU views on the real local API server, with fake kubectl and GPU tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/known_folders.h"
#include "platform/tool_process.h"
#include "tests/app/api/api_test_server.h"
#include "tests/support/fake_tools.h"

namespace vt = veydrin::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class LocalToolRoutesTest : public ::testing::Test {
 protected:
  explicit LocalToolRoutesTest(std::vector<std::string> tools = {"kubectl", "nvidia-smi", "rocm-smi"})
      : fake(tools), server(options(fake)) {
    veydrin::platform::KnownFolders folders;
    folders.home = home.path();
    veydrin::platform::override_known_folders(folders);
  }
  ~LocalToolRoutesTest() override { veydrin::platform::override_known_folders(std::nullopt); }

  static vt::ApiTestServer::Options options(const vt::FakeTools& tools) {
    vt::ApiTestServer::Options o;
    o.local_tools = {veydrin::platform::tool_runner(tools.envp()), std::chrono::milliseconds(5000),
                     std::chrono::milliseconds(5000)};
    return o;
  }
  veydrin::net::Response get(const std::string& path) { return server.send("GET", path); }

  vt::TempDir home;
  vt::FakeTools fake;
  vt::ApiTestServer server;
};

TEST_F(LocalToolRoutesTest, ContextsAnswerInKeyOrder) {
  std::ofstream(home / "kc") << "current-context: b\ncontexts:\n- {name: a, context: {cluster: gke_p_z_a, user: u, "
                                "namespace: ns}}\n- {name: b, context: {cluster: c, user: u}}\n";
  auto answer = get("/v1/k8s/contexts?path=" + (home / "kc").string() + "&context=a");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.body,
            R"({"active_context":{"cluster":"gke_p_z_a","name":"a","namespace":"ns","user":"u"},)"
            R"("contexts":[{"cluster":"gke_p_z_a","name":"a","namespace":"ns","user":"u"},)"
            R"({"cluster":"c","name":"b","namespace":null,"user":"u"}],"current_context":"b",)"
            R"("kubeconfig_path":")" +
                (home / "kc").string() +
                R"(","readiness":{"active_context_source":"preferred","provider_hint":"gke","status":"ready",)"
                R"("warnings":[]}})");
  // "~/" is taken literally here, and an empty path stays empty.
  answer = get("/v1/k8s/contexts?path=~/kc");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, R"j({"error":"failed to read kubeconfig '~/kc': No such file or directory (os error 2)"})j");
  answer = get("/v1/k8s/contexts?path=");
  EXPECT_EQ(answer.body, R"j({"error":"failed to read kubeconfig '': No such file or directory (os error 2)"})j");
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(LocalToolRoutesTest, ListingsRunKubectlWithTheResolvedPath) {
  auto answer = get("/v1/k8s/pods?path=~/clusters/a.yaml&context=%20prod%20");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_THAT(answer.body, StartsWith(R"([{"namespace":"shop","name":"web-1","node_name":"node-a","phase":"Running",)"
                                      R"("requested_cpu_millicores":1000,"requested_memory_mib":1152},)"));
  answer = get("/v1/k8s/nodes");
  EXPECT_THAT(answer.body, HasSubstr(R"({"name":"node-a","provider_id":"aws:///eu-west-1a/i-0abc",)"
                                     R"("instance_type":"m5.2xlarge","allocatable_cpu_millicores":8000,)"
                                     R"("allocatable_memory_mib":32768,"requested_cpu_millicores":2000,)"
                                     R"("requested_memory_mib":1664})"));
  for (const char* route :
       {"/v1/k8s/workloads", "/v1/k8s/services", "/v1/k8s/persistent-volumes", "/v1/k8s/persistent-volume-claims"}) {
    EXPECT_EQ(get(route).status, 200) << route;
  }
  const std::string home_path = home.path().string();
  EXPECT_EQ(
      fake.calls(),
      (std::vector<std::string>{
          "kubectl [--kubeconfig] [" + home_path + "/clusters/a.yaml] [--context] [prod] [get] [pods] [-A] [-o] [json]",
          "kubectl [--kubeconfig] [" + home_path + "/.kube/config] [get] [pods] [-A] [-o] [json]",
          "kubectl [--kubeconfig] [" + home_path + "/.kube/config] [get] [nodes] [-o] [json]",
          "kubectl [--kubeconfig] [" + home_path +
              "/.kube/config] [get] [deployments,statefulsets,daemonsets] [-A] [-o] [json]",
          "kubectl [--kubeconfig] [" + home_path + "/.kube/config] [get] [services] [-A] [-o] [json]",
          "kubectl [--kubeconfig] [" + home_path + "/.kube/config] [get] [pv] [-o] [json]",
          "kubectl [--kubeconfig] [" + home_path + "/.kube/config] [get] [pvc] [-A] [-o] [json]",
      }));
}

TEST_F(LocalToolRoutesTest, RefusalsAndFailures) {
  auto answer = get("/v1/k8s/pods?path=a&path=b");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, "Failed to deserialize query string: duplicate field `path`");
  answer = get("/v1/ai/recommendations?include_recommendations=yes");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body,
            "Failed to deserialize query string: `include_recommendations`: provided string was not "
            "`true` or `false`");
  // A kubeconfig path over the scan request's limit is refused before any job or kubectl runs.
  answer = server.send(
      "POST", "/v1/k8s/scans", R"({"path":")" + std::string(300, 'p') + R"("})",
      {{"Authorization", "Bearer " + std::string(vt::api_test_token)}, {"Content-Type", "application/json"}});
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, R"({"error":"kubeconfig_path exceeds max length 256"})");
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(LocalToolRoutesTest, GpuSummaryRowsAndTotals) {
  const auto answer = get("/v1/k8s/gpu-summary?context=%20prod%20");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(
      answer.body,
      R"({"kubeconfig_path":")" + home.path().string() +
          R"(/.kube/config","context":" prod ","nodes":[)"
          R"({"node":"Node-0","allocatable_gpus":0.0,"requested_gpus":0.0,"limits_gpus":0.0,"request_ratio_pct":0.0},)"
          R"({"node":"gpu-1","allocatable_gpus":6.0,"requested_gpus":3.5,"limits_gpus":3.0,)"
          R"("request_ratio_pct":58.333333333333336},)"
          R"({"node":"node-a","allocatable_gpus":0.0,"requested_gpus":0.0,"limits_gpus":0.0,"request_ratio_pct":0.0}],)"
          R"("totals":{"node":"TOTAL","allocatable_gpus":6.0,"requested_gpus":3.5,"limits_gpus":3.0,)"
          R"("request_ratio_pct":58.333333333333336}})");
  EXPECT_THAT(fake.calls()[0], HasSubstr("[--context] [prod] [get] [nodes]"));
}

TEST_F(LocalToolRoutesTest, GpuSummaryClampsTheRatio) {
  const auto& fixtures = fake.fixtures();
  std::ofstream(fixtures / "nodes.json")
      << R"({"items":[{"metadata":{"name":"a"},"status":{"allocatable":{"nvidia.com/gpu":"1m"}}},)"
         R"({"metadata":{"name":"b"},"status":{"allocatable":{"nvidia.com/gpu":"2"}}}]})";
  std::ofstream(fixtures / "pods.json")
      << R"({"items":[{"spec":{"nodeName":"a","containers":[{"resources":{"requests":{"nvidia.com/gpu":"10"}}}]}},)"
         R"({"spec":{"nodeName":"b","containers":[{"resources":{"requests":{"nvidia.com/gpu":"3"}}}]}}]})";
  const auto answer = get("/v1/k8s/gpu-summary");
  EXPECT_THAT(answer.body, HasSubstr(R"({"node":"a","allocatable_gpus":0.001,"requested_gpus":10.0,"limits_gpus":0.0,)"
                                     R"("request_ratio_pct":999.0})"));
  EXPECT_THAT(answer.body, HasSubstr(R"("request_ratio_pct":150.0})"));
}

TEST_F(LocalToolRoutesTest, GpuHostViews) {
  auto answer = get("/v1/ai/devices");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_THAT(answer.body, StartsWith(R"([{"device_id":"0","name":"NVIDIA A100-SXM4-40GB","utilization_gpu_pct":5.0,)"
                                      R"("memory_used_mib":1024,"memory_total_mib":40960,"power_draw_w":250.5,)"
                                      R"("temperature_c":33.0},)"));
  answer = get("/v1/ai/findings");
  // The T4's utilisation and power are "[N/A]" and "[Not Supported]": no finding rests on them.
  EXPECT_EQ(answer.body,
            R"([{"id":"ai/0/idle","provider":"ai-runtime","region":"local","resource_type":"AI Idle GPU",)"
            R"("details":"GPU '0' (NVIDIA A100-SXM4-40GB) utilization is 5.0%, below 20% threshold.",)"
            R"("estimated_monthly_cost":630.0,"action_type":"RIGHTSIZE"},)"
            R"({"id":"ai/0/power-inefficient","provider":"ai-runtime","region":"local",)"
            R"("resource_type":"AI Power Inefficiency","details":"GPU '0' (NVIDIA A100-SXM4-40GB) draws 250.5W at )"
            R"(only 5.0% utilization.","estimated_monthly_cost":324.0,"action_type":"RIGHTSIZE"}])");
  answer = get("/v1/ai/recommendations");
  EXPECT_THAT(answer.body, StartsWith(R"({"ai_utilization_score":{"basis":"100 - weighted finding pressure",)"
                                      R"("score":76},"devices":[{"device_id":"0","memory_total_mib":40960,)"
                                      R"("memory_used_mib":1024,"name":"NVIDIA A100-SXM4-40GB","power_draw_w":250.5,)"
                                      R"("temperature_c":33.0,"utilization_gpu_pct":5.0},)"));
  EXPECT_THAT(answer.body, HasSubstr(R"("findings":[{"action_type":"RIGHTSIZE","details":)"));
  EXPECT_THAT(answer.body, HasSubstr(R"("probe":"nvidia-smi","recommendations":[{"confidence":0.82,)"
                                     R"("expected_monthly_savings":429.3,"id":"ai/reclaim-idle-gpu",)"));
  answer = get("/v1/ai/recommendations?include_recommendations=false");
  EXPECT_THAT(answer.body, ::testing::EndsWith(R"("probe":"nvidia-smi","recommendations":[]})"));
  EXPECT_THAT(answer.body, HasSubstr(R"("score":76})"));
}

class NoGpuToolRoutesTest : public LocalToolRoutesTest {
 protected:
  NoGpuToolRoutesTest() : LocalToolRoutesTest({}) {}
};

TEST_F(NoGpuToolRoutesTest, EveryRouteAnswersTheCombinedProbeError) {
  const std::string error =
      R"j({"error":"GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: failed to execute nvidia-smi: No )j"
      R"j(such file or directory (os error 2); rocm-smi: failed to execute rocm-smi: No such file or directory (os )j"
      R"j(error 2)"})j";
  for (const char* route : {"/v1/ai/devices", "/v1/ai/findings", "/v1/ai/recommendations",
                            "/v1/ai/recommendations?include_recommendations=false"}) {
    const auto answer = get(route);
    EXPECT_EQ(answer.status, 400) << route;
    EXPECT_EQ(answer.body, error) << route;
  }
  const auto answer = get("/v1/k8s/nodes");
  EXPECT_EQ(answer.body, R"j({"error":"failed to execute kubectl: No such file or directory (os error 2)"})j");
}

}  // namespace
