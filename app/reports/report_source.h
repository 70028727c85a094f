#pragma once
// The data one report file is built from: a chosen scan history row, the latest one, or, when no
// scan was ever recorded, the current findings.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/store/store_pool.h"
#include "core/json/value.h"

namespace veydrin::reports {

// A request the report operations refuse, with the status and message the API answers.
class ReportRefusal : public std::runtime_error {
 public:
  ReportRefusal(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

struct ReportSource {
  std::optional<std::int64_t> scan_history_id;  // none for the current findings
  std::int64_t scanned_at = 0;
  double total_waste = 0;   // US dollars per month, as the row stored it
  std::string scan_status;  // the row's status, or "current"
  std::vector<json::Value> findings;
};

// `now` stands in for `scanned_at` of the current findings. Refuses (404) an id no row has; the
// store's errors are thrown.
ReportSource collect_report_source(const store::StorePool& pool, std::optional<std::int64_t> scan_history_id,
                                   std::int64_t now);

}  // namespace veydrin::reports
