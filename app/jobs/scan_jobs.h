#pragma once
// Scan jobs: scans that the local API, its automation tools and the schedules request. A job is
// admitted against the limits (at most 6 queued or running, at most 250 kept), recorded as
// "queued" and run by a task of its own; callers follow it in the in-memory job table. The
// table's lock is held only for admission with insertion and for each status change, never
// while a scan, a report e-mail or a webhook runs. Jobs are never stored in the database.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/base/app_handle.h"
#include "app/jobs/scan_job_records.h"
#include "core/model/wasted_resource.h"

namespace veydrin::jobs {

inline constexpr std::size_t max_active_scan_jobs = 6;
inline constexpr std::size_t max_kept_scan_jobs = 250;
inline constexpr std::string_view rate_limited_prefix = "rate_limited:";

using ScanJobMap = std::unordered_map<std::string, ApiScanJob>;

// Admission of one more job on the locked map: refuses with 6 or more active jobs; with 250 or
// more kept, removes finished jobs ("completed", "failed", and "canceled", which would otherwise
// hold their places for ever), oldest finish (else creation) first, until fewer than 250 remain.
// Gives the refusal text, which begins "rate_limited:", or nothing.
std::optional<std::string> prepare_job_queue_for_new_scan(ScanJobMap& jobs);

// The job table of the local API state: one per program, shared by every handler and task.
class ScanJobTable {
 public:
  std::optional<ApiScanJob> find(std::string_view id) const;
  std::vector<ApiScanJob> list() const;
  // Runs `look` on the map under the read lock, so a caller can write what it needs without
  // copying the jobs; keep it short. A look that takes a second argument is also given the
  // map's generation: a number that no other state of this or any other table has had, so an
  // answer made from the map can be kept for as long as the generation stays.
  template <class Look>
  auto read(Look&& look) const {
    std::shared_lock lock(mutex_);
    if constexpr (std::is_invocable_v<Look, const ScanJobMap&, std::uint64_t>) {
      return look(std::as_const(jobs_), generation_);
    } else {
      return look(std::as_const(jobs_));
    }
  }
  // Runs `change` on the map under the write lock; keep it short.
  template <class Change>
  auto write(Change&& change) {
    std::unique_lock lock(mutex_);
    generation_ = next_generation();
    return change(jobs_);
  }

  // Waits until every job task started from this table has ended; false on time-out. For tests
  // and an orderly shutdown.
  bool wait_for_tasks(std::chrono::milliseconds timeout) const;

 private:
  friend struct ScanJobTasks;
  mutable std::shared_mutex mutex_;
  ScanJobMap jobs_;
  static std::uint64_t next_generation();
  std::uint64_t generation_ = next_generation();
  mutable std::mutex tasks_mutex_;
  mutable std::condition_variable tasks_idle_;
  std::size_t running_tasks_ = 0;
};

// A refused submission: a failed check ("selected_accounts exceeds limit 64") or admission
// ("rate_limited:…").
class EnqueueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Checks, admits, records the job as "queued", starts its task and answers at once. The task
// runs on the runtime of `app`, which must outlive it.
ApiScanAccepted enqueue_scan_job(const base::AppHandle& app, const std::shared_ptr<ScanJobTable>& table,
                                 const ApiScanRequest& request, std::optional<std::string> trigger_source);

// The job's task: "running", the scan, then "completed" with the report e-mail status or
// "failed" with the scan's error, then the webhooks. A job canceled meanwhile is left alone.
void run_scan_job(const base::AppHandle& app, ScanJobTable& table, const std::string& job_id,
                  const ApiScanRequest& request);

// What a finished job tells its webhooks.
struct ScanJobOutcome {
  std::string scan_id;
  std::string status;  // "completed" or "failed"
  std::optional<std::uint64_t> resources_found;
  std::optional<double> estimated_monthly_savings;
  std::optional<std::string> error;
};

// The notifications a finished job sends, installed by the notifications part of the program.
// Until then a requested report e-mail fails with "report e-mail is not available in this build
// yet" and no webhook goes out.
struct ScanJobNotifier {
  // Requests the report e-mail; nothing on success, else the error text.
  std::function<std::optional<std::string>(const base::AppHandle&, const std::vector<std::string>& recipients,
                                           const std::string& scan_id, const std::vector<WastedResource>& findings)>
      send_report_email;
  std::function<void(const base::AppHandle&, const ScanJobOutcome&)> dispatch_webhooks;
};
// Members left empty keep the unavailable behaviour.
void install_scan_job_notifier(ScanJobNotifier notifier);

}  // namespace veydrin::jobs
