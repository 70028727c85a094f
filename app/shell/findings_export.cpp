#include "app/shell/findings_export.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "app/base/parallel_chunks.h"
#include "app/base/startup_log.h"
#include "app/reports/findings_csv_report.h"
#include "app/shell/export_files.h"
#include "app/store_commands/findings_view_commands.h"

namespace veydrin::shell {
namespace {

// The rows are written in batches of this many, each formatted on a few threads (in order per
// chunk) and then written in order: a million findings take a tenth of the time, and a batch's
// text is all that is held at once.
constexpr std::size_t kBatchRows = 8 * base::kItemsPerThread;

reports::CsvReportRow report_row(const store_commands::EnrichedScanResult& finding,
                                 const store_commands::Co2eEstimate& estimate) {
  return {.provider = finding.provider,
          .region = finding.region,
          .resource_type = finding.resource_type,
          .id = finding.id,
          .details = finding.details,
          .action_type = finding.action_type,
          .cost = finding.estimated_monthly_cost,
          .co2e_monthly_kg = estimate.monthly_kg,
          .co2e_profile = estimate.profile,
          .emission_factor = estimate.factor,
          .action_multiplier = estimate.multiplier};
}

std::filesystem::path write_report(const store_commands::FindingsView& view, std::span<const std::size_t> positions,
                                   std::string_view filename, std::string_view generated_at) {
  // The estimates on a few threads, then the sums in the list's order, as the page added them:
  // the head comes before the rows.
  std::vector<store_commands::Co2eEstimate> estimates(positions.size());
  base::parallel_chunks(positions.size(), [&](std::size_t first, std::size_t last) {
    std::string texts;
    for (std::size_t i = first; i < last; ++i)
      estimates[i] = store_commands::co2e_estimate(view.at(positions[i]), texts);
  });
  reports::CsvReportTotals totals{.count = positions.size()};
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const double cost = view.at(positions[i]).estimated_monthly_cost;
    if (std::isfinite(cost)) totals.savings += cost;
    totals.co2e_monthly_kg += estimates[i].monthly_kg;
  }
  return write_export_file(
      prepared_export_directory(), clean_export_file_name(filename), [&](const ExportWrite& write) {
        std::string head;
        reports::append_csv_report_head(head, generated_at, totals);
        write(head);
        std::mutex lock;
        std::vector<std::pair<std::size_t, std::string>> chunks;
        for (std::size_t batch = 0; batch < positions.size(); batch += kBatchRows) {
          const std::size_t rows = std::min(kBatchRows, positions.size() - batch);
          chunks.clear();
          base::parallel_chunks(rows, [&](std::size_t first, std::size_t last) {
            std::string text;
            text.reserve((last - first) * 160);
            reports::CsvReportScratch scratch;
            for (std::size_t i = batch + first; i < batch + last; ++i)
              reports::append_csv_report_row(text, report_row(view.at(positions[i]), estimates[i]), scratch);
            const std::scoped_lock hold(lock);
            chunks.emplace_back(first, std::move(text));
          });
          std::sort(chunks.begin(), chunks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
          for (const auto& [first, text] : chunks) write(text);
        }
      });
}

}  // namespace

std::string export_findings_csv_body(const base::AppHandle& app, std::int64_t view, std::string filename,
                                     std::string generated_at) {
  base::log_startup_event("export requested: filename=" + filename + " findings view");
  std::filesystem::path path;
  store_commands::with_whole_findings_view(
      app, view, [&](const store_commands::FindingsView& findings, std::span<const std::size_t> positions) {
        path = write_report(findings, positions, filename, generated_at);
      });
  base::log_startup_event("export saved: path=" + path.string());
  return path.string();
}

}  // namespace veydrin::shell
