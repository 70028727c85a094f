#pragma once
// Generated report files and the in-memory table that names them. A file is written under a
// temporary name in the reports folder and renamed into place, and only then registered; the
// table lives as long as the process and is never pruned (the files stay after it).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/store/store_pool.h"
#include "core/json/record_macro.h"

namespace veydrin::reports {

struct ApiReportArtifact {
  std::string report_id;
  std::string format;        // "json", "csv" or "pdf"
  std::string content_type;  // by format
  std::string filename;      // without folder
  std::uint64_t size_bytes = 0;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> scan_history_id;  // none for a report of the current findings
  bool include_esg = true;
};

struct ApiReportArtifactStored {
  ApiReportArtifact artifact;
  std::filesystem::path path;
};

class ReportArtifactTable {
 public:
  void insert(ApiReportArtifactStored stored);
  // Looked up exactly as given (case-sensitive, untrimmed).
  std::optional<ApiReportArtifactStored> find(std::string_view report_id) const;
  // Copies of the records of that format (every record when `format` is empty), newest first.
  std::vector<ApiReportArtifact> list(std::string_view format) const;

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, ApiReportArtifactStored> records_;
};

struct ApiGenerateReportRequest {
  std::optional<std::string> format;
  std::optional<std::int64_t> scan_history_id;
  std::optional<bool> include_esg;
};

// The clock and the id source, replaceable so tests can hold exact bytes.
struct ReportIdentitySource {
  std::function<std::int64_t()> now;           // Unix seconds; the real clock when empty
  std::function<std::string()> new_report_id;  // a version-4 UUID when empty
};

// Writes the report file into `reports_dir` (which must exist) and registers it. The format is
// checked before `open_store` is called. Refusals are thrown as `ReportRefusal` (400 format, 404
// unknown history id, 500 file); the store's own errors are thrown as they come.
ApiReportArtifact generate_report(const std::function<store::StorePool()>& open_store,
                                  const std::filesystem::path& reports_dir, ReportArtifactTable& table,
                                  const ApiGenerateReportRequest& request, const ReportIdentitySource& identity = {});

VEYDRIN_JSON_RECORD(ApiReportArtifact, required("report_id", &T::report_id), required("format", &T::format),
                    required("content_type", &T::content_type), required("filename", &T::filename),
                    required("size_bytes", &T::size_bytes), required("created_at", &T::created_at),
                    optional("scan_history_id", &T::scan_history_id), required("include_esg", &T::include_esg))
VEYDRIN_JSON_RECORD(ApiGenerateReportRequest, optional("format", &T::format),
                    optional("scan_history_id", &T::scan_history_id), optional("include_esg", &T::include_esg))

}  // namespace veydrin::reports
