#pragma once
// The "scan-progress" events of one scan. The emitter numbers the steps itself from one atomic
// counter, so the numbers only grow and never pass the total, even when the step estimate is
// wrong: while the estimate holds the page sees 1/N .. (N-1)/N, then N/(N+1), (N+1)/(N+2), ...
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "app/base/app_handle.h"
#include "core/json/codec.h"

namespace veydrin::jobs {

inline constexpr std::string_view scan_progress_event = "scan-progress";

struct ScanProgress {
  std::uint64_t current = 0;
  std::uint64_t total = 0;
  std::string message;

  bool operator==(const ScanProgress&) const = default;
};

class ScanProgressEmitter {
 public:
  // A total of 0 counts as 1.
  ScanProgressEmitter(const base::AppHandle& app, std::uint64_t total);

  // Sends one event. For "scan-progress" the step number and total are set here and the
  // message kept; any other event goes out unchanged and leaves the numbering alone. Delivery
  // failures are thrown to the caller, which may drop them.
  void emit(std::string_view event, ScanProgress payload) const;
  // The final event: current = total = the larger of the steps taken and the estimate.
  // Never throws.
  void emit_complete(std::string_view message) const noexcept;

 private:
  const base::AppHandle& app_;
  std::shared_ptr<std::atomic<std::uint64_t>> counter_;
  std::uint64_t total_;
};

constexpr auto json_record(json::Type<ScanProgress>) {
  using T = ScanProgress;
  return json::record("ScanProgress", std::tuple{
                                          json::required("current", &T::current),
                                          json::required("total", &T::total),
                                          json::required("message", &T::message),
                                      });
}

}  // namespace veydrin::jobs
