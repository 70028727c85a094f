// The `run_scan` command through the real dispatcher and command table, with a routine of the
// test's own in place of the scan.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "app/jobs/scan_entry.h"
#include "app/shell/dispatcher.h"
#include "tests/app/shell/fake_reply.h"

namespace {

using namespace veydrin;
using veydrin::testing::FakeReply;

struct RunScanCommand : ::testing::Test {
  void TearDown() override { jobs::install_scan_routine({}); }

  FakeReply::Answer call(std::string payload) {
    shell::ipc::Dispatcher dispatcher(app);
    auto reply = std::make_shared<FakeReply>();
    EXPECT_TRUE(dispatcher.dispatch({"run_scan", false, std::move(payload), reply}));
    return reply->wait();
  }

  base::Runtime runtime{1, 2};
  base::AppHandle app{runtime};
  std::atomic<int> calls{0};
  jobs::ScanOptions seen;
};

TEST_F(RunScanCommand, RefusedBeforeTheRoutineRuns) {
  jobs::install_scan_routine([&](const base::AppHandle&, const jobs::ScanOptions&) {
    ++calls;
    return std::vector<WastedResource>{};
  });
  const char* refused[] = {
      R"({"includeKubernetes":false,"includeAiRuntime":false})",
      R"({"selectedAccounts":"acct-1","demoMode":false,"includeKubernetes":false,"includeAiRuntime":false})",
      R"({"selectedAccounts":["a",2],"demoMode":false,"includeKubernetes":false,"includeAiRuntime":false})",
      R"({"demoMode":"true","includeKubernetes":false,"includeAiRuntime":false})",
  };
  for (const char* payload : refused) {
    auto answer = call(payload);
    EXPECT_FALSE(answer.ok) << payload;
    EXPECT_TRUE(answer.json.starts_with("\"invalid args `")) << answer.json;
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(RunScanCommand, HandsTheEightValuesOnAndAnswersTheFindings) {
  jobs::install_scan_routine([&](const base::AppHandle& handle, const jobs::ScanOptions& options) {
    EXPECT_EQ(&handle, &app);
    seen = options;
    return std::vector<WastedResource>{{"vol-1", "AWS", "eu-west-1", "EBS Volume", "unattached", 4.5, "DELETE"}};
  });
  auto answer =
      call(R"({"awsProfile":" dev ","awsRegion":null,"selectedAccounts":[],"demoMode":false,)"
           R"("includeKubernetes":true,"kubeconfigPath":"/k/config","kubeContext":"ctx","includeAiRuntime":true})");
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json, R"([{"id":"vol-1","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume",)"
                         R"("details":"unattached","estimated_monthly_cost":4.5,"action_type":"DELETE"}])");
  EXPECT_EQ(seen, (jobs::ScanOptions{" dev ", std::nullopt, std::vector<std::string>{}, false, true, "/k/config", "ctx",
                                     true}));

  answer = call(R"({"demoMode":true,"includeKubernetes":false,"includeAiRuntime":false})");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(seen, (jobs::ScanOptions{.demo_mode = true}));
  EXPECT_EQ(seen.selected_accounts, std::nullopt);
}

TEST_F(RunScanCommand, TheRoutineErrorPassesUnchanged) {
  const std::string error =
      "No scan check succeeded (attempted 3, failed 3). Credential failures: AWS (dev): \"bad\" | +1 more";
  jobs::install_scan_routine([&](const base::AppHandle&, const jobs::ScanOptions&) -> std::vector<WastedResource> {
    throw std::runtime_error(error);
  });
  auto answer = call(R"({"demoMode":false,"includeKubernetes":false,"includeAiRuntime":false})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json,
            R"("No scan check succeeded (attempted 3, failed 3). Credential failures: AWS (dev): \"bad\" | +1 more")");

  jobs::install_scan_routine({});
  EXPECT_EQ(call(R"({"demoMode":true,"includeKubernetes":false,"includeAiRuntime":false})").json,
            R"("run_scan is not available in this build yet")");
}

}  // namespace
