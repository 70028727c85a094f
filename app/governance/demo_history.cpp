#include "app/governance/demo_history.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "app/jobs/demo_data.h"
#include "app/store/unix_time.h"
#include "core/json/writer.h"

namespace veydrin::governance {

namespace {

constexpr std::int64_t day_seconds = 86400;
constexpr std::array<std::string_view, 5> demo_accounts{"aws-prod-main", "aws-shared-services", "azure-finance",
                                                        "gcp-analytics", "do-edge"};

double cents(double value) { return std::round(value * 100) / 100; }

std::int64_t runs_on_day(std::int64_t d) {
  if (d % 11 == 0) return 2;
  if (d % 5 == 0) return 0;
  return 1;
}

std::string demo_scan_meta(std::int64_t s) {
  std::int64_t failed = 0;
  std::vector<std::string_view> buckets;
  if (s % 9 == 0) {
    failed = 3;
    buckets = {"auth", "network", "timeout"};
  } else if (s % 5 == 0) {
    failed = 2;
    buckets = {"auth", "network"};
  } else if (s % 4 == 0) {
    failed = 1;
    buckets = {"auth"};
  }
  const std::int64_t attempted = 16 + s % 7;

  std::string text;
  json::Writer out(text);
  out.begin_object();
  out.key("duration_ms");
  out.integer(18000 + 1800 * (s % 8));
  out.key("scan_checks_attempted");
  out.integer(attempted);
  out.key("scan_checks_failed");
  out.integer(failed);
  out.key("scan_checks_succeeded");
  out.integer(attempted - failed);
  out.key("scan_error_buckets");
  out.begin_object();
  for (std::string_view key : buckets) {
    out.key(key);
    out.integer(1);
  }
  out.end_object();
  out.key("scan_error_taxonomy_version");
  out.string("v1");
  out.key("scanned_accounts");
  out.begin_array();
  for (std::int64_t k = 0; k < s % 3 + 2; ++k) out.string(demo_accounts[static_cast<std::size_t>((s + k) % 5)]);
  out.end_array();
  out.end_object();
  return text;
}

}  // namespace

std::vector<store::ScanHistoryItem> generate_demo_governance_history(std::optional<std::int64_t> window_days,
                                                                     std::int64_t now) {
  const std::int64_t window = window_days ? std::clamp<std::int64_t>(*window_days, 7, 90) : 30;
  const std::int64_t today = now >= 0 ? now / day_seconds : (now - day_seconds + 1) / day_seconds;
  std::vector<store::ScanHistoryItem> rows;
  for (std::int64_t d = 0; d < window; ++d) {
    for (std::int64_t j = 0; j < runs_on_day(d); ++j) {
      const std::int64_t s = 7 * d + j;
      std::vector<WastedResource> findings = jobs::generate_demo_data();
      for (std::size_t i = 0; i < findings.size(); ++i) {
        const double factor =
            std::clamp(0.92 + 0.04 * static_cast<double>((s + 3 * static_cast<std::int64_t>(i)) % 7 - 3), 0.7, 1.2);
        findings[i].estimated_monthly_cost = cents(std::max(findings[i].estimated_monthly_cost * factor, 0.0));
      }
      findings.resize(static_cast<std::size_t>(s % 6 + 6));
      double total = 0;
      for (const WastedResource& finding : findings) total += finding.estimated_monthly_cost;

      store::ScanHistoryItem row;
      row.id = static_cast<std::int64_t>(rows.size()) + 1;
      row.scanned_at = (today - window + d) * day_seconds + 118800 + 3600 * j;
      row.total_waste = cents(total);
      row.resource_count = static_cast<std::int64_t>(findings.size());
      row.status = "success";
      row.results_json = json::to_json(findings);
      row.scan_meta = demo_scan_meta(s);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::vector<store::ScanHistoryItem> generate_demo_governance_history(std::optional<std::int64_t> window_days) {
  return generate_demo_governance_history(window_days, store::unix_now());
}

}  // namespace veydrin::governance
