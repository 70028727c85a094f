#include "app/reports/report_artifacts.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "app/base/startup_log.h"
#include "app/reports/k8s_reports.h"
#include "app/reports/report_source.h"
#include "app/reports/report_writers.h"
#include "app/store/uuid.h"
#include "core/env/whole_file.h"
#include "core/text/utf8.h"

namespace veydrin::reports {

namespace {

std::string_view content_type_of(std::string_view format) {
  if (format == "csv") return "text/csv";
  if (format == "pdf") return "application/pdf";
  return "application/json";
}

// So the reports folder never holds a half-written report under its final name.
void write_file_whole(const std::filesystem::path& path, std::string_view bytes) {
  if (const std::error_code ec = env::write_file_whole(path, bytes)) throw ReportRefusal(500, ec.message());
}

}  // namespace

void ReportArtifactTable::insert(ApiReportArtifactStored stored) {
  std::unique_lock lock(mutex_);
  std::string key = stored.artifact.report_id;
  records_.insert_or_assign(std::move(key), std::move(stored));
}

std::optional<ApiReportArtifactStored> ReportArtifactTable::find(std::string_view report_id) const {
  std::shared_lock lock(mutex_);
  const auto found = records_.find(std::string(report_id));
  if (found == records_.end()) return std::nullopt;
  return found->second;
}

std::vector<ApiReportArtifact> ReportArtifactTable::list(std::string_view format) const {
  std::vector<ApiReportArtifact> records;
  {
    std::shared_lock lock(mutex_);
    for (const auto& [id, stored] : records_) {
      if (format.empty() || stored.artifact.format == format) records.push_back(stored.artifact);
    }
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a.created_at > b.created_at; });
  return records;
}

ApiReportArtifact generate_report(const std::function<store::StorePool()>& open_store,
                                  const std::filesystem::path& reports_dir, ReportArtifactTable& table,
                                  const ApiGenerateReportRequest& request, const ReportIdentitySource& identity) {
  const std::string format = text::to_lower_ascii(text::trim(request.format.value_or("json")));
  if (format != "json" && format != "csv" && format != "pdf") {
    throw ReportRefusal(400, "format must be one of: json, csv, pdf.");
  }
  const bool include_esg = request.include_esg.value_or(true);
  const std::int64_t now = identity.now ? identity.now() : base::now_unix_ts();

  ReportSource source;
  {
    const store::StorePool pool = open_store();
    source = collect_report_source(pool, request.scan_history_id, now);
  }
  const auto plan = k8s_action_plan(source.findings);

  ApiReportArtifact artifact;
  artifact.report_id = identity.new_report_id ? identity.new_report_id() : store::new_uuid_v4();
  artifact.format = format;
  artifact.content_type = content_type_of(format);
  artifact.filename =
      "vdn-report-" + std::to_string(source.scanned_at) + "-" + artifact.report_id.substr(0, 8) + "." + format;
  artifact.created_at = now;
  artifact.scan_history_id = source.scan_history_id;
  artifact.include_esg = include_esg;

  std::string bytes;
  if (format == "csv") {
    bytes = build_report_csv(source.findings, source.total_waste, include_esg);
  } else if (format == "pdf") {
    bytes = build_report_pdf(source, plan, include_esg, now);
  } else {
    bytes = build_report_json(source, plan, include_esg, artifact.report_id, now);
  }
  const std::filesystem::path path = reports_dir / artifact.filename;
  write_file_whole(path, bytes);
  artifact.size_bytes = bytes.size();
  table.insert({artifact, path});
  return artifact;
}

}  // namespace veydrin::reports
