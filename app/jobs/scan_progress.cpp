#include "app/jobs/scan_progress.h"

#include <algorithm>

namespace veydrin::jobs {

ScanProgressEmitter::ScanProgressEmitter(const base::AppHandle& app, std::uint64_t total)
    : app_(app), counter_(std::make_shared<std::atomic<std::uint64_t>>(0)), total_(total ? total : 1) {}

void ScanProgressEmitter::emit(std::string_view event, ScanProgress payload) const {
  if (event == scan_progress_event) {
    payload.current = counter_->fetch_add(1) + 1;
    payload.total = payload.current < total_ ? total_ : payload.current + 1;
  }
  app_.emit(std::string(event), json::to_json(payload));
}

void ScanProgressEmitter::emit_complete(std::string_view message) const noexcept {
  try {
    std::uint64_t final_step = std::max(counter_->load(), total_);
    if (final_step == 0) final_step = 1;
    counter_->exchange(final_step);
    app_.emit(std::string(scan_progress_event),
              json::to_json(ScanProgress{final_step, final_step, std::string(message)}));
  } catch (...) {
    // The completion is a courtesy to the page; the scan's result does not depend on it.
  }
}

}  // namespace veydrin::jobs
