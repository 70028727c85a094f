#pragma once
// The schedule runner: one task on the program's runtime that fires due schedules. A pass runs
// at once, then one `period` after the end of each pass, so passes never overlap. A firing moves
// the schedule on (one-time ones end, repeating ones go to their next slot after the firing
// time, missed slots skipped) and the table is stored before the scan job is queued; then the
// job or the queue's refusal is recorded and the table stored again. The due schedules of one
// pass fire together, so a pass stores the table twice however many fire. Time is
// `store::unix_now`.
#include <chrono>
#include <string>

#include "app/api/local_api_state.h"

namespace veydrin::api {

inline constexpr std::chrono::milliseconds schedule_runner_period{15'000};

// Starts the runner on the runtime of the state's application; it runs as long as that runtime.
void start_schedule_runner(const LocalApiState& state, std::chrono::milliseconds period = schedule_runner_period);

// One pass: fires every enabled schedule whose next run is due.
void run_schedule_pass(const LocalApiState& state);

// Fires that schedule if it is still due and records the outcome; every failure is absorbed.
void run_due_schedule(const LocalApiState& state, const std::string& id);

}  // namespace veydrin::api
