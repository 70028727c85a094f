#include "app/api/schedule_runner.h"

#include <boost/asio/steady_timer.hpp>
#include <iostream>
#include <memory>

#include "app/api/schedule_store.h"
#include "app/base/app_handle.h"
#include "app/base/startup_log.h"
#include "app/jobs/scan_job_requests.h"
#include "app/jobs/scan_jobs.h"
#include "app/store/unix_time.h"

namespace veydrin::api {

namespace {

// Passes run on the pool for blocking work (they write the store); the timer waits on the loop.
class ScheduleRunner : public std::enable_shared_from_this<ScheduleRunner> {
 public:
  ScheduleRunner(LocalApiState state, std::chrono::milliseconds period)
      : state_(std::move(state)), period_(period), timer_(state_.app_handle->runtime().io()) {}

  void pass() {
    state_.app_handle->runtime().spawn_blocking([self = shared_from_this()] {
      try {
        run_schedule_pass(self->state_);
      } catch (...) {
        base::log_startup_event("schedule runner pass failed: " + base::current_exception_text());
      }
      self->wait();
    });
  }

 private:
  void wait() {
    timer_.expires_after(period_);
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
      if (!ec) self->pass();
    });
  }

  LocalApiState state_;
  std::chrono::milliseconds period_;
  boost::asio::steady_timer timer_;
};

void persist_or_report(const LocalApiState& state, std::string_view when) {
  if (auto error = persist_schedules_to_db(state)) {
    std::cerr << "Failed to persist schedules " << when << " run: " << *error << std::endl;
  }
}

struct Firing {
  std::string id;
  jobs::ApiScanRequest scan;
  std::optional<std::string> job_id;
  std::string refusal;
};

// Fires the schedules among `ids` that are still due, as one batch: all are marked and moved on
// under one write lock and stored once before any job is queued, then every outcome is recorded
// under one lock and stored once. A pass over many due schedules thus writes the table twice,
// not twice per schedule.
void fire_due_schedules(const LocalApiState& state, const std::vector<std::string>& ids) {
  std::vector<Firing> firings;
  state.schedules->write([&](ScheduleMap& schedules) {
    for (const std::string& id : ids) {
      // Due again under the write lock: a handler may have changed the table since the pass looked.
      const std::int64_t firing = store::unix_now();
      const auto it = schedules.find(id);
      if (it == schedules.end()) continue;
      ApiSchedule& schedule = it->second;
      if (!schedule.enabled || !schedule.next_run_at || *schedule.next_run_at > firing) continue;
      schedule.last_run_at = firing;
      schedule.updated_at = firing;
      schedule.last_error.reset();
      if (schedule.interval_minutes && *schedule.interval_minutes > 0) {
        schedule.next_run_at = next_slot_after(*schedule.next_run_at, *schedule.interval_minutes, firing);
      } else {
        schedule.next_run_at.reset();
        schedule.enabled = false;
      }
      firings.push_back({id, schedule.scan, std::nullopt, {}});
    }
  });
  if (firings.empty()) return;
  // Stored before the jobs are queued, so a crash in between cannot fire the same slot twice.
  persist_or_report(state, "before");

  for (Firing& firing : firings) {
    try {
      firing.job_id =
          jobs::enqueue_scan_job(*state.app_handle, state.scan_jobs, firing.scan, "schedule:" + firing.id).scan_id;
    } catch (...) {
      firing.refusal = jobs::normalize_enqueue_error_message(base::current_exception_text());
    }
  }
  state.schedules->write([&](ScheduleMap& schedules) {
    const std::int64_t now = store::unix_now();
    for (const Firing& firing : firings) {
      const auto it = schedules.find(firing.id);
      if (it == schedules.end()) continue;  // deleted meanwhile: its job runs, nothing is recorded
      ApiSchedule& schedule = it->second;
      if (firing.job_id) {
        schedule.last_scan_id = firing.job_id;
        schedule.last_error.reset();
      } else {
        schedule.last_error = firing.refusal;
      }
      schedule.updated_at = now;
    }
  });
  persist_or_report(state, "after");
}

}  // namespace

void start_schedule_runner(const LocalApiState& state, std::chrono::milliseconds period) {
  std::make_shared<ScheduleRunner>(state, period)->pass();
}

void run_schedule_pass(const LocalApiState& state) {
  const std::int64_t now = store::unix_now();
  const std::vector<std::string> due = state.schedules->read([&](const ScheduleMap& schedules) {
    std::vector<std::string> ids;
    for (const auto& [id, schedule] : schedules) {
      if (schedule.enabled && schedule.next_run_at && *schedule.next_run_at <= now) ids.push_back(id);
    }
    return ids;
  });
  fire_due_schedules(state, due);
}

void run_due_schedule(const LocalApiState& state, const std::string& id) { fire_due_schedules(state, {id}); }

}  // namespace veydrin::api
