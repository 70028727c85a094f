// The tool runner against the fake kubectl and GPU tools: argument vectors, output capture,
// failures and time-outs, through the callers that build the messages.
#include "platform/tool_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <thread>

#include "core/ai_runtime/gpu_probe.h"
#include "core/k8s/kubectl_runner.h"
#include "tests/support/fake_tools.h"
#include "tests/support/temp_dir.h"

namespace vk = veydrin::k8s;
namespace vp = veydrin::platform;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

vk::Kubectl kubectl_of(const veydrin::testing::FakeTools& fake,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  return {vp::tool_runner(fake.envp()), limit};
}

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(ToolProcess, KubectlArgumentVectors) {
  veydrin::testing::FakeTools fake;
  veydrin::testing::TempDir dir;
  const auto marker = dir / "marker";
  const std::string odd_path =
      (dir / "my \"kube\" config; touch ").string() + marker.string() + " $(touch " + marker.string() + ")";
  const auto kubectl = kubectl_of(fake);
  vk::run_kubectl_json(kubectl, "/k/config", "  prod  ", "pods", true);
  vk::run_kubectl_json(kubectl, "/k/config", "   ", "nodes", false);
  vk::run_kubectl_json(kubectl, "/k/config", "", "pv", false);
  vk::run_kubectl_json(kubectl, "/k/config", std::nullopt, "deployments,statefulsets,daemonsets", true);
  vk::run_kubectl_json(kubectl, odd_path, "a'b", "services", true);
  EXPECT_EQ(fake.calls(),
            (std::vector<std::string>{
                "kubectl [--kubeconfig] [/k/config] [--context] [prod] [get] [pods] [-A] [-o] [json]",
                "kubectl [--kubeconfig] [/k/config] [get] [nodes] [-o] [json]",
                "kubectl [--kubeconfig] [/k/config] [get] [pv] [-o] [json]",
                "kubectl [--kubeconfig] [/k/config] [get] [deployments,statefulsets,daemonsets] [-A] [-o] [json]",
                "kubectl [--kubeconfig] [" + odd_path + "] [--context] [a'b] [get] [services] [-A] [-o] [json]",
            }));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ToolProcess, KubectlOutcomes) {
  const auto run = [](const std::string& mode, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    veydrin::testing::FakeTools fake;
    fake.set_mode("kubectl", mode);
    std::string out;
    std::string error =
        error_of([&] { out = vk::run_kubectl_json(kubectl_of(fake, limit), "/k", std::nullopt, "pods", true); });
    return std::pair{out, error};
  };
  const auto [warned, no_error] = run("warn");
  EXPECT_EQ(no_error, "no error");
  EXPECT_THAT(warned, StartsWith("{\n  \"apiVersion\": \"v1\""));
  EXPECT_THAT(warned, ::testing::Not(HasSubstr("Warning")));

  const auto [bad, none] = run("badutf8");
  EXPECT_EQ(bad, "{\"items\":[{\"metadata\":{\"name\":\"caf\xEF\xBF\xBD\",\"namespace\":\"n\xEF\xBF\xBDs\"}}]}\n");

  const auto failed = run("fail").second;
  EXPECT_THAT(failed, StartsWith("kubectl get pods failed: error: kubectl line 0 of a long failure report detail 0 "
                                 "error: kubectl line 1"));
  EXPECT_THAT(failed, ::testing::EndsWith("..."));
  EXPECT_EQ(failed.size(), std::string("kubectl get pods failed: ").size() + 503);
  EXPECT_EQ(run("fail-word").second, "kubectl get pods failed: " + std::string(500, 'x') + "...");

  veydrin::testing::FakeTools absent(std::vector<std::string>{});
  EXPECT_EQ(error_of([&] { vk::run_kubectl_json(kubectl_of(absent), "/k", std::nullopt, "pods", true); }),
            "failed to execute kubectl: No such file or directory (os error 2)");
}

TEST(ToolProcess, TimeOutLeavesNoProcess) {
  veydrin::testing::FakeTools fake;
  fake.set_mode("kubectl", "sleep");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of([&] {
              vk::run_kubectl_json(kubectl_of(fake, std::chrono::milliseconds(400)), "/k", std::nullopt,
                                   "deployments,statefulsets,daemonsets", true);
            }),
            "kubectl get deployments,statefulsets,daemonsets timed out after 30 seconds");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  const int pid = fake.sleeping_pid();
  ASSERT_GT(pid, 0);
  // The tool and the child it started are gone with their group. The child's new parent reaps
  // it, which may take a moment.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::kill(-pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(::kill(-pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(ToolProcess, ProgramLookupSkipsRelativeAndEmptyEntries) {
  veydrin::testing::TempDir dir;
  EXPECT_EQ(vp::find_program("sh", "::relative:bin:/nonexistent:/bin"), "/bin/sh");
  EXPECT_EQ(vp::find_program("sh", "bin:.:"), std::nullopt);
  EXPECT_EQ(vp::find_program("/bin/sh", "/bin"), std::nullopt);
}

TEST(ToolProcess, GpuProbeThroughTheFakes) {
  namespace ai = veydrin::ai_runtime;
  veydrin::testing::FakeTools fake;
  auto result = ai::probe_ai_devices({vp::tool_runner(fake.envp())});
  EXPECT_EQ(result.probe, "nvidia-smi");
  ASSERT_EQ(result.devices.size(), 2u);
  EXPECT_FALSE(result.devices[1].known.power);
  EXPECT_EQ(fake.calls(),
            std::vector<std::string>{"nvidia-smi [--query-gpu=index,name,utilization.gpu,memory.used,memory.total,"
                                     "power.draw,temperature.gpu] [--format=csv,noheader,nounits]"});

  veydrin::testing::FakeTools amd;
  amd.set_mode("nvidia-smi", "fail");
  result = ai::probe_ai_devices({vp::tool_runner(amd.envp())});
  EXPECT_EQ(result.probe, "rocm-smi");
  EXPECT_EQ(result.devices[0].device_id, "card0");
  EXPECT_EQ(amd.calls().back(), "rocm-smi [--showuse] [--showmemuse] [--showtemp] [--showpower] [--json]");

  veydrin::testing::FakeTools nothing(std::vector<std::string>{});
  EXPECT_EQ(error_of([&] { ai::probe_ai_devices({vp::tool_runner(nothing.envp())}); }),
            "GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: failed to execute nvidia-smi: No such file "
            "or directory (os error 2); rocm-smi: failed to execute rocm-smi: No such file or directory (os error 2)");
  EXPECT_EQ(error_of([&] { ai::probe_ai_devices({vp::tool_runner({"PATH="})}); }),
            "GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: failed to execute nvidia-smi: No such file "
            "or directory (os error 2); rocm-smi: failed to execute rocm-smi: No such file or directory (os error 2)");
}
