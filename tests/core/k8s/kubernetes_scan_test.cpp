#include "core/k8s/kubernetes_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/support/fake_tools.h"
#include "tests/support/temp_dir.h"

namespace vk = veydrin::k8s;
using veydrin::process::ToolRun;

namespace {

// A kubectl that answers from the recorded fixtures and fails its `fail_at`-th call.
struct ScriptedKubectl {
  int fail_at = 0;
  std::vector<std::string> kinds;
  std::map<std::string, std::string> answers;  // by kind, in place of the recorded fixture

  vk::Kubectl kubectl() {
    return {[this](const std::string& program, const std::vector<std::string>& args, std::chrono::milliseconds) {
      EXPECT_EQ(program, "kubectl");
      const auto get = std::find(args.begin(), args.end(), "get");
      kinds.push_back(*(get + 1));
      ToolRun run;
      run.status = ToolRun::Status::exited;
      if (static_cast<int>(kinds.size()) == fail_at) {
        run.exit_code = 1;
        run.err = "error: the server doesn't have a resource type\n";
        return run;
      }
      run.exit_code = 0;
      if (auto answer = answers.find(kinds.back()); answer != answers.end()) {
        run.out = answer->second;
        return run;
      }
      const std::string file = kinds.back() == "deployments,statefulsets,daemonsets" ? "workloads" : kinds.back();
      std::ifstream in(veydrin::testing::FakeTools::recorded_fixtures() / (file + ".json"));
      run.out.assign(std::istreambuf_iterator<char>(in), {});
      return run;
    }};
  }
};

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(KubernetesScan, StepsInOrderAndStopsAtTheFailingCall) {
  veydrin::testing::TempDir dir;
  const auto config = dir / "config";
  std::ofstream(config) << "contexts:\n- {name: prod, context: {cluster: c, user: u}}\n";

  ScriptedKubectl good;
  const auto result = vk::scan_kubernetes_via_kubectl(good.kubectl(), config, std::nullopt);
  EXPECT_TRUE(result.unjudged.empty());
  const auto& findings = result.found;
  EXPECT_EQ(good.kinds,
            (std::vector<std::string>{"pods", "nodes", "pv", "deployments,statefulsets,daemonsets", "services"}));
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  // node-a requests 2000 of 8000 millicores, gpu-1 4000 of 32000; Node-0 is small and untyped.
  EXPECT_EQ(ids, (std::vector<std::string>{"prod/node-a", "prod/gpu-1", "prod/pv/pv-old",
                                           "prod/workload/shop/Deployment/api", "prod/service/shop/edge"}));

  ScriptedKubectl third;
  third.fail_at = 3;
  EXPECT_EQ(error_of([&] { vk::scan_kubernetes_via_kubectl(third.kubectl(), config, "prod"); }),
            "kubectl get pv failed: error: the server doesn't have a resource type");
  EXPECT_EQ(third.kinds.size(), 3u);

  ScriptedKubectl unused;
  std::ofstream(dir / "empty") << "contexts: []\n";
  EXPECT_EQ(error_of([&] { vk::scan_kubernetes_via_kubectl(unused.kubectl(), dir / "empty", std::nullopt); }),
            "kubeconfig has no usable context");
  EXPECT_EQ(error_of([&] { vk::scan_kubernetes_via_kubectl(unused.kubectl(), dir / "missing", std::nullopt); }),
            "failed to read kubeconfig '" + (dir / "missing").string() + "': No such file or directory (os error 2)");
  EXPECT_TRUE(unused.kinds.empty());
}

// A volume nothing in it shows used sends kubectl for the claims of every namespace and the
// VolumeAttachments; one attached to a node is only for review.
TEST(KubernetesScan, ReadsClaimsAndAttachmentsOnlyForAVolumeThatWouldBeDeleted) {
  veydrin::testing::TempDir dir;
  const auto config = dir / "config";
  std::ofstream(config) << "contexts:\n- {name: prod, context: {cluster: c, user: u}}\n";
  ScriptedKubectl kubectl;
  kubectl.answers["pv"] =
      R"({"apiVersion":"v1","kind":"List","items":[{"apiVersion":"v1","kind":"PersistentVolume",)"
      R"("metadata":{"name":"pv-failed"},"spec":{"capacity":{"storage":"10Gi"}},"status":{"phase":"Failed"}}]})";
  kubectl.answers["pvc"] = R"({"apiVersion":"v1","kind":"List","items":[]})";
  kubectl.answers["volumeattachments"] =
      R"({"apiVersion":"v1","kind":"List","items":[{"apiVersion":"storage.k8s.io/v1","kind":"VolumeAttachment",)"
      R"("metadata":{"name":"csi-1"},"spec":{"attacher":"pd.csi.storage.gke.io","nodeName":"node-a",)"
      R"("source":{"persistentVolumeName":"pv-failed"}},"status":{"attached":true}}]})";
  const auto result = vk::scan_kubernetes_via_kubectl(kubectl.kubectl(), config, std::nullopt);
  EXPECT_EQ(kubectl.kinds, (std::vector<std::string>{"pods", "nodes", "pv", "deployments,statefulsets,daemonsets",
                                                     "services", "pvc", "volumeattachments"}));
  const auto volume =
      std::find_if(result.found.begin(), result.found.end(), [](const auto& f) { return f.id == "prod/pv/pv-failed"; });
  ASSERT_NE(volume, result.found.end());
  EXPECT_EQ(volume->action_type, "REVIEW");
  EXPECT_TRUE(result.unjudged.empty());
}
