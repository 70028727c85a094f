#include "app/jobs/scan_jobs.h"

#include <algorithm>
#include <atomic>

#include "app/base/runtime.h"
#include "app/base/startup_log.h"
#include "app/jobs/scan_entry.h"
#include "app/jobs/scan_job_requests.h"
#include "app/store/uuid.h"

namespace veydrin::jobs {

namespace {

bool is_active(const ApiScanJob& job) { return job.status == job_status::queued || job.status == job_status::running; }

bool is_finished(const ApiScanJob& job) {
  return job.status == job_status::completed || job.status == job_status::failed || job.status == job_status::canceled;
}

std::string rate_limited(std::string_view message) { return std::string(rate_limited_prefix) + std::string(message); }

struct InstalledNotifier {
  std::mutex mutex;
  ScanJobNotifier notifier;
};

InstalledNotifier& installed_notifier() {
  static InstalledNotifier instance;
  return instance;
}

ScanJobNotifier current_notifier() {
  auto& slot = installed_notifier();
  std::lock_guard lock(slot.mutex);
  return slot.notifier;
}

// The report e-mail step of a completed job; absent when the request asked for no e-mail.
std::optional<std::string> report_email_status(const base::AppHandle& app, const ScanJobNotifier& notifier,
                                               const ApiScanRequest& request, const std::string& job_id,
                                               const std::vector<WastedResource>& findings) {
  if (!request.report_emails) return std::nullopt;
  if (request.report_emails->empty()) return "skipped: empty report_emails";
  if (request.demo_mode.value_or(false)) return "skipped: demo_mode enabled";
  std::optional<std::string> error = "report e-mail is not available in this build yet";
  if (notifier.send_report_email) {
    try {
      error = notifier.send_report_email(app, *request.report_emails, job_id, findings);
    } catch (...) {
      error = base::current_exception_text();
    }
  }
  return error ? "failed: " + *error : std::string("sent");
}

void send_webhooks(const base::AppHandle& app, const ScanJobNotifier& notifier, const ScanJobOutcome& outcome) {
  if (!notifier.dispatch_webhooks) return;
  try {
    notifier.dispatch_webhooks(app, outcome);
  } catch (...) {
    // Delivery failures are not reported back: the job is already final.
  }
}

ScanOptions scan_options(const ApiScanRequest& r) {
  return {r.aws_profile,
          r.aws_region,
          r.selected_accounts,
          r.demo_mode.value_or(false),
          r.include_kubernetes.value_or(false),
          r.kubeconfig_path,
          r.kube_context,
          r.include_ai_runtime.value_or(false)};
}

}  // namespace

// Counts the job tasks in flight of one table.
struct ScanJobTasks {
  static void started(ScanJobTable& table) {
    std::lock_guard lock(table.tasks_mutex_);
    ++table.running_tasks_;
  }
  static void ended(ScanJobTable& table) {
    std::lock_guard lock(table.tasks_mutex_);
    if (--table.running_tasks_ == 0) table.tasks_idle_.notify_all();
  }
};

std::optional<std::string> prepare_job_queue_for_new_scan(ScanJobMap& jobs) {
  const auto active =
      std::count_if(jobs.begin(), jobs.end(), [](const auto& entry) { return is_active(entry.second); });
  if (static_cast<std::size_t>(active) >= max_active_scan_jobs)
    return rate_limited("Too many scan jobs are in progress. Please retry in a moment.");
  if (jobs.size() < max_kept_scan_jobs) return std::nullopt;

  std::vector<std::pair<std::int64_t, std::string>> evictable;
  for (const auto& [id, job] : jobs)
    if (is_finished(job)) evictable.emplace_back(job.finished_at.value_or(job.created_at), id);
  std::stable_sort(evictable.begin(), evictable.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [when, id] : evictable) {
    if (jobs.size() < max_kept_scan_jobs) break;
    jobs.erase(id);
  }
  if (jobs.size() < max_kept_scan_jobs) return std::nullopt;
  return rate_limited("Scan queue is temporarily full. Please retry shortly.");
}

std::uint64_t ScanJobTable::next_generation() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::optional<ApiScanJob> ScanJobTable::find(std::string_view id) const {
  std::shared_lock lock(mutex_);
  auto it = jobs_.find(std::string(id));
  if (it == jobs_.end()) return std::nullopt;
  return it->second;
}

std::vector<ApiScanJob> ScanJobTable::list() const {
  std::shared_lock lock(mutex_);
  std::vector<ApiScanJob> out;
  out.reserve(jobs_.size());
  for (const auto& [id, job] : jobs_) out.push_back(job);
  return out;
}

bool ScanJobTable::wait_for_tasks(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(tasks_mutex_);
  return tasks_idle_.wait_for(lock, timeout, [&] { return running_tasks_ == 0; });
}

ApiScanAccepted enqueue_scan_job(const base::AppHandle& app, const std::shared_ptr<ScanJobTable>& table,
                                 const ApiScanRequest& request, std::optional<std::string> trigger_source) {
  if (auto error = validate_scan_request(request)) throw EnqueueError(*error);
  ApiScanJob job;
  job.id = store::new_uuid_v4();
  job.status = job_status::queued;
  job.trigger_source = std::move(trigger_source);
  job.created_at = base::now_unix_ts();
  job.selected_accounts = request.selected_accounts;
  const std::string id = job.id;

  table->write([&](ScanJobMap& jobs) {
    if (auto refusal = prepare_job_queue_for_new_scan(jobs)) throw EnqueueError(*refusal);
    jobs.insert_or_assign(id, std::move(job));
  });

  ScanJobTasks::started(*table);
  auto task = [&app, table, id, request] {
    run_scan_job(app, *table, id, request);
    ScanJobTasks::ended(*table);
  };
  try {
    app.runtime().spawn_scan(std::move(task), [table](std::string error) {
      base::log_startup_event("scan job task failed: " + error);
      ScanJobTasks::ended(*table);
    });
  } catch (...) {
    ScanJobTasks::ended(*table);
    throw;
  }
  return {id, std::string(job_status::queued), "Scan job accepted"};
}

void run_scan_job(const base::AppHandle& app, ScanJobTable& table, const std::string& job_id,
                  const ApiScanRequest& request) {
  const bool canceled = table.write([&](ScanJobMap& jobs) {
    auto it = jobs.find(job_id);
    if (it == jobs.end()) return false;
    if (it->second.status == job_status::canceled) return true;
    it->second.status = job_status::running;
    it->second.started_at = base::now_unix_ts();
    return false;
  });
  if (canceled) return;

  ScanOutcome scanned;
  std::optional<std::string> scan_error;
  try {
    scanned = run_scan(app, scan_options(request));
  } catch (...) {
    scan_error = base::current_exception_text();
  }

  const ScanJobNotifier notifier = current_notifier();
  ScanJobOutcome outcome{job_id, {}, std::nullopt, std::nullopt, std::nullopt};
  if (scan_error) {
    table.write([&](ScanJobMap& jobs) {
      auto it = jobs.find(job_id);
      if (it == jobs.end()) return;
      it->second.status = job_status::failed;
      it->second.finished_at = base::now_unix_ts();
      it->second.error = *scan_error;
    });
    outcome.status = job_status::failed;
    outcome.error = std::move(scan_error);
  } else {
    const std::vector<WastedResource>& findings = scanned.findings;
    double savings = 0;
    for (const auto& f : findings) savings += f.estimated_monthly_cost;
    const std::uint64_t count = findings.size();
    // The job still reads "running" while the e-mail request is in flight.
    std::optional<std::string> email_status = report_email_status(app, notifier, request, job_id, findings);
    table.write([&](ScanJobMap& jobs) {
      auto it = jobs.find(job_id);
      if (it == jobs.end()) return;
      it->second.status = job_status::completed;
      it->second.finished_at = base::now_unix_ts();
      it->second.resources_found = count;
      it->second.estimated_monthly_savings = savings;
      it->second.report_email_status = std::move(email_status);
      it->second.check_failures = std::move(scanned.check_failures);
    });
    outcome.status = job_status::completed;
    outcome.resources_found = count;
    outcome.estimated_monthly_savings = savings;
  }
  send_webhooks(app, notifier, outcome);
}

void install_scan_job_notifier(ScanJobNotifier notifier) {
  auto& slot = installed_notifier();
  std::lock_guard lock(slot.mutex);
  slot.notifier = std::move(notifier);
}

}  // namespace veydrin::jobs
