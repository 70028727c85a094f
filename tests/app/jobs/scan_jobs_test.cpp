#include "app/jobs/scan_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <latch>
#include <semaphore>
#include <thread>

#include "app/base/runtime.h"
#include "app/jobs/scan_entry.h"
#include "app/jobs/scan_job_requests.h"

namespace veydrin::jobs {
namespace {

using Texts = std::vector<std::string>;

TEST(ScanRequestChecks, FirstFailingCheckInOrder) {
  const std::string accent = "\xC3\xA9";
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += accent;
  Texts sixty_four(64, "acct"), sixty_five(65, "");
  struct Case {
    const char* what;
    ApiScanRequest request;
    std::optional<std::string> error;
  } cases[] = {
      {"empty request", {}, std::nullopt},
      {"blanks around a region", {.aws_region = "  us-east-1 "}, std::nullopt},
      {"blank texts pass", {.aws_profile = "   ", .kube_context = ""}, std::nullopt},
      {"accent", {.aws_region = "eu-" + accent}, "aws_region contains unsupported characters; use plain ASCII text"},
      {"length before characters", {.aws_region = accents}, "aws_region exceeds max length 256"},
      {"tab inside",
       {.kubeconfig_path = "a\tb"},
       "kubeconfig_path contains unsupported characters; use plain ASCII text"},
      {"order of the texts",
       {.aws_profile = std::string(257, 'p'), .aws_region = accent},
       "aws_profile exceeds max length 256"},
      {"64 accounts", {.selected_accounts = sixty_four}, std::nullopt},
      {"65 accounts before any entry", {.selected_accounts = sixty_five}, "selected_accounts exceeds limit 64"},
      {"blank id", {.selected_accounts = Texts{"a", "  "}}, "selected_accounts contains an empty id"},
      {"long id",
       {.selected_accounts = Texts{std::string(129, 'x'), " "}},
       "selected_accounts[*] exceeds max length 128"},
      {"128 after trimming", {.selected_accounts = Texts{" " + std::string(128, 'x') + " "}}, std::nullopt},
      {"six addresses", {.report_emails = Texts(6, "a@b.co")}, "report_emails exceeds limit 5"},
      {"no at sign",
       {.report_emails = Texts{"ok@x.io", "  nobody.example "}},
       "invalid report_emails item: nobody.example"},
      {"empty list", {.report_emails = Texts{}}, std::nullopt},
      {"accounts before addresses",
       {.selected_accounts = Texts{""}, .report_emails = Texts{"x"}},
       "selected_accounts contains an empty id"},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_scan_request(c.request), c.error) << c.what;
}

TEST(ScanRequestChecks, AddressShapes) {
  for (const char* good : {"a@b.c", "first.last+tag@mail.example.org", "\"odd\"@x.io"})
    EXPECT_FALSE(validate_scan_request({.report_emails = Texts{good}})) << good;
  for (const char* bad : {"@b.c", "a@", "a@b", "a@.b.c", "a@b.c.", "a@@b.c", "a b@c.d", "a@b@c.d", "a@b.c\u00a0x"})
    EXPECT_TRUE(validate_scan_request({.report_emails = Texts{bad}})) << bad;
}

TEST(ScanRequestChecks, EnqueueErrorMessages) {
  EXPECT_EQ(
      normalize_enqueue_error_message("rate_limited:Too many scan jobs are in progress. Please retry in a moment."),
      "Too many scan jobs are in progress. Please retry in a moment.");
  EXPECT_EQ(normalize_enqueue_error_message("rate_limited:"), "");
  EXPECT_EQ(normalize_enqueue_error_message(" Rate_limited: x "), "Rate_limited: x");
  EXPECT_EQ(normalize_enqueue_error_message("  short "), "short");
}

TEST(ScanRequestRecord, ReadAndWrittenForms) {
  EXPECT_EQ(json::to_json(ApiScanRequest{}),
            R"({"aws_profile":null,"aws_region":null,"selected_accounts":null,"demo_mode":null,"report_emails":null,)"
            R"("include_kubernetes":null,"kubeconfig_path":null,"kube_context":null,"include_ai_runtime":null})");
  EXPECT_EQ(json::from_text<ApiScanRequest>(R"({"aws_profile":null,"extra":1,"demo_mode":true})"),
            (ApiScanRequest{.demo_mode = true}));
  EXPECT_THROW(json::from_text<ApiScanRequest>(R"({"aws_profile":5})"), json::Error);
  EXPECT_THROW(json::from_text<ApiScanRequest>(R"({"aws_profile":"a","aws_profile":"b"})"), json::Error);
}

ApiScanJob job(std::string id, std::string_view status, std::int64_t created,
               std::optional<std::int64_t> finished = {}) {
  return {.id = std::move(id), .status = std::string(status), .created_at = created, .finished_at = finished};
}

TEST(JobAdmission, ActiveLimitAndEvictionOfTheOldestFinished) {
  ScanJobMap jobs;
  for (int i = 0; i < 6; ++i)
    jobs["a" + std::to_string(i)] = job("a" + std::to_string(i), i % 2 ? "queued" : "running", 1);
  EXPECT_EQ(prepare_job_queue_for_new_scan(jobs),
            "rate_limited:Too many scan jobs are in progress. Please retry in a moment.");
  jobs.erase("a0");
  EXPECT_EQ(prepare_job_queue_for_new_scan(jobs), std::nullopt);

  // 250 kept: exactly one finished job goes, the one that finished first (creation time when
  // it has no finish time).
  for (int i = 0; i < 240; ++i) jobs["c" + std::to_string(i)] = job("c" + std::to_string(i), "completed", 10, 500 + i);
  jobs["f"] = job("f", "failed", 400);
  jobs["x"] = job("x", "canceled", 5, 450);
  jobs["w"] = job("w", "weird", 1);
  while (jobs.size() < 250) jobs["r" + std::to_string(jobs.size())] = job("r", "completed", 10, 900);
  ASSERT_EQ(jobs.size(), 250u);
  EXPECT_EQ(prepare_job_queue_for_new_scan(jobs), std::nullopt);
  EXPECT_EQ(jobs.size(), 249u);
  EXPECT_FALSE(jobs.contains("f"));
  EXPECT_EQ(prepare_job_queue_for_new_scan(jobs), std::nullopt);
  EXPECT_EQ(jobs.size(), 249u);

  ScanJobMap full;
  for (int i = 0; i < 250; ++i) full["q" + std::to_string(i)] = job("q", i < 5 ? "queued" : "weird", 1);
  EXPECT_EQ(prepare_job_queue_for_new_scan(full), "rate_limited:Scan queue is temporarily full. Please retry shortly.");
  EXPECT_EQ(full.size(), 250u);
}

// A scan routine that waits for the test's go and records what the job table said meanwhile.
struct ScanJobs : ::testing::Test {
  void SetUp() override {
    install_scan_routine([this](const base::AppHandle&, const ScanOptions& options) {
      {
        std::lock_guard lock(mutex);
        const auto jobs = table->list();
        const bool one_running =
            std::count_if(jobs.begin(), jobs.end(), [](const ApiScanJob& j) { return j.status == "running"; }) == 1;
        trace.push_back(std::string("scan ") + (one_running ? "running" : "?") + (options.demo_mode ? " demo" : ""));
      }
      if (hold) gate.acquire();
      if (options.aws_profile == "broken") throw std::runtime_error("No scan check succeeded");
      std::vector<WastedResource> findings{{"v1", "AWS", "r", "t", "d", 1.25}, {"v2", "AWS", "r", "t", "d", 2.5}};
      if (options.aws_profile != "partial") return ScanOutcome(std::move(findings));
      return ScanOutcome(std::move(findings),
                         {{"aws", "partial", "aws_ec2_idle", "1 resource(s) could not be checked: i-1: denied", 1},
                          {"aws", "partial", "aws_eip_unused", "could not be checked: timed out", std::nullopt}});
    });
    install_scan_job_notifier({});
  }
  void TearDown() override {
    EXPECT_TRUE(table->wait_for_tasks(std::chrono::seconds(10)));
    install_scan_routine({});
    install_scan_job_notifier({});
  }
  std::string status_of(const std::string& id) {
    auto found = table->find(id);
    return found ? found->status : "<none>";
  }
  ApiScanJob run(const ApiScanRequest& request) {
    last_id = enqueue_scan_job(app, table, request, "api:manual").scan_id;
    EXPECT_TRUE(table->wait_for_tasks(std::chrono::seconds(10)));
    return *table->find(last_id);
  }
  void record_notifications(std::optional<std::string> email_error) {
    install_scan_job_notifier(
        {[this, email_error](const base::AppHandle&, const Texts& to, const std::string& id,
                             const std::vector<WastedResource>& findings) {
           std::lock_guard lock(mutex);
           trace.push_back("email " + status_of(id) + " " + to.front() + " " + std::to_string(findings.size()));
           return email_error;
         },
         [this](const base::AppHandle&, const ScanJobOutcome& o) {
           std::lock_guard lock(mutex);
           trace.push_back("webhook " + o.status + " " + status_of(o.scan_id) + " " +
                           std::to_string(o.resources_found.value_or(0)) + " " + o.error.value_or("-"));
         }});
  }

  base::Runtime runtime{1, 10};
  base::AppHandle app{runtime};
  std::shared_ptr<ScanJobTable> table = std::make_shared<ScanJobTable>();
  std::mutex mutex;
  Texts trace;
  std::string last_id;
  std::atomic<bool> hold{false};
  std::counting_semaphore<16> gate{0};
};

TEST_F(ScanJobs, StatusesAndReportEmailStatuses) {
  record_notifications(std::nullopt);
  ApiScanJob done = run({.selected_accounts = Texts{}, .report_emails = Texts{"ops@example.com"}});
  EXPECT_EQ(done.status, "completed");
  EXPECT_EQ(done.trigger_source, "api:manual");
  EXPECT_EQ(done.selected_accounts, Texts{});
  EXPECT_EQ(done.resources_found, 2u);
  EXPECT_EQ(done.estimated_monthly_savings, 3.75);
  EXPECT_EQ(done.report_email_status, "sent");
  EXPECT_EQ(done.error, std::nullopt);
  ASSERT_TRUE(done.started_at && done.finished_at);
  EXPECT_LE(done.created_at, *done.started_at);
  EXPECT_LE(*done.started_at, *done.finished_at);
  // The scan and the e-mail see the job running; the webhooks see it final.
  EXPECT_EQ(trace, (Texts{"scan running", "email running ops@example.com 2", "webhook completed completed 2 -"}));

  trace.clear();
  ApiScanJob failed = run({.aws_profile = "broken", .report_emails = Texts{"ops@example.com"}});
  EXPECT_EQ(failed.status, "failed");
  EXPECT_EQ(failed.error, "No scan check succeeded");
  EXPECT_EQ(failed.report_email_status, std::nullopt);
  EXPECT_EQ(failed.resources_found, std::nullopt);
  EXPECT_EQ(trace, (Texts{"scan running", "webhook failed failed 0 No scan check succeeded"}));

  struct Case {
    ApiScanRequest request;
    std::optional<std::string> email_error;
    std::optional<std::string> status;
  } cases[] = {
      {{}, std::nullopt, std::nullopt},
      {{.report_emails = Texts{}}, std::nullopt, "skipped: empty report_emails"},
      {{.demo_mode = true, .report_emails = Texts{"a@b.co"}}, std::nullopt, "skipped: demo_mode enabled"},
      {{.report_emails = Texts{"a@b.co"}},
       "No valid report recipients provided",
       "failed: No valid report recipients provided"},
  };
  for (const auto& c : cases) {
    record_notifications(c.email_error);
    EXPECT_EQ(run(c.request).report_email_status, c.status);
  }
  // Until notifications are part of the build, a requested e-mail is never reported as sent.
  install_scan_job_notifier({});
  EXPECT_EQ(run({.report_emails = Texts{"a@b.co"}}).report_email_status,
            "failed: report e-mail is not available in this build yet");
}

// A completed job gives the scan's failure records beside its findings; a job without a finished
// scan has none to give.
TEST_F(ScanJobs, ACompletedJobGivesTheFailureRecordsOfItsScan) {
  const ApiScanJob partial = run({.aws_profile = "partial"});
  EXPECT_EQ(partial.resources_found, 2u);
  const std::string text = json::to_json(partial);
  EXPECT_NE(text.find(R"("check_failures":[{"provider":"aws","account":"partial","check":"aws_ec2_idle",)"
                      R"("text":"1 resource(s) could not be checked: i-1: denied","count":1},{"provider":"aws",)"
                      R"("account":"partial","check":"aws_eip_unused","text":"could not be checked: timed out",)"
                      R"("count":null}]})"),
            std::string::npos)
      << text;
  EXPECT_EQ(run({}).check_failures, std::vector<CheckFailure>{});
  EXPECT_EQ(run({.aws_profile = "broken"}).check_failures, std::nullopt);
}

TEST_F(ScanJobs, SeventhActiveJobIsRefused) {
  hold = true;
  for (int i = 0; i < 6; ++i) enqueue_scan_job(app, table, {}, "api:manual");
  try {
    enqueue_scan_job(app, table, {}, "api:mcp");
    ADD_FAILURE() << "admitted";
  } catch (const EnqueueError& e) {
    EXPECT_STREQ(e.what(), "rate_limited:Too many scan jobs are in progress. Please retry in a moment.");
  }
  EXPECT_EQ(table->list().size(), 6u);
  EXPECT_THROW(enqueue_scan_job(app, table, {.selected_accounts = Texts{" "}}, "api:manual"), EnqueueError);
  gate.release(6);
  ASSERT_TRUE(table->wait_for_tasks(std::chrono::seconds(10)));
  // Room again once they have finished.
  hold = false;
  EXPECT_NO_THROW(enqueue_scan_job(app, table, {}, "api:manual"));
}

TEST_F(ScanJobs, CanceledBeforeItsTaskStartsStaysCanceled) {
  // The one scan thread is held, so the job waits in the queue while it is canceled.
  base::Runtime busy{base::Runtime::Sizes{.workers = 1, .blocking = 1, .scans = 1, .checks = 1}};
  base::AppHandle busy_app{busy};
  std::promise<void> release;
  busy.spawn_scan([future = release.get_future().share()] { future.wait(); });
  record_notifications(std::nullopt);
  const auto accepted = enqueue_scan_job(busy_app, table, {.report_emails = Texts{"a@b.co"}}, "schedule:s1");
  EXPECT_EQ(accepted.status, "queued");
  EXPECT_EQ(accepted.message, "Scan job accepted");
  table->write([&](ScanJobMap& jobs) {
    auto& j = jobs.at(accepted.scan_id);
    j.status = "canceled";
    j.finished_at = 7;
    j.error = "Canceled via API.";
  });
  release.set_value();
  ASSERT_TRUE(table->wait_for_tasks(std::chrono::seconds(10)));
  const ApiScanJob j = *table->find(accepted.scan_id);
  EXPECT_EQ(j.status, "canceled");
  EXPECT_EQ(j.finished_at, 7);
  EXPECT_EQ(j.error, "Canceled via API.");
  EXPECT_EQ(j.started_at, std::nullopt);
  EXPECT_TRUE(trace.empty());
}

TEST_F(ScanJobs, EightThreadsAtOnceNeverAdmitMoreThanSix) {
  hold = true;
  std::latch start(8);
  std::atomic<int> admitted{0}, refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      start.arrive_and_wait();
      try {
        enqueue_scan_job(app, table, {}, "api:manual");
        ++admitted;
      } catch (const EnqueueError& e) {
        if (std::string_view(e.what()).starts_with("rate_limited:")) ++refused;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(admitted, 6);
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(table->list().size(), 6u);
  gate.release(6);
}

}  // namespace
}  // namespace veydrin::jobs
