#pragma once
// What a person helping the user needs to know about the installation, in one answer: the
// version, the log's overview and latest records, how many audit rows and feedback records
// exist, and five non-secret settings. Only counts are carried, never contents or secrets.
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/shell/log_viewer.h"
#include "core/json/value.h"

namespace veydrin::store {
class StorePool;
}

namespace veydrin::shell {

struct SupportSnapshot {
  std::int64_t generated_at = 0;
  std::string app_version;
  SystemLogOverview system_log;
  std::vector<SystemLogRecord> recent_log_records;  // newest first, at most 20
  std::uint64_t audit_rows = 0;                     // of the newest 100
  std::uint64_t feedback_records = 0;
  json::Value settings;  // the five settings as strings, members in key order
};

inline constexpr std::size_t snapshot_log_records = 20;
inline constexpr std::int64_t snapshot_audit_rows = 100;

// The number of elements of a JSON array text; 0 for anything else.
std::uint64_t count_json_array(std::string_view text);

SupportSnapshot build_support_snapshot(const store::StorePool& pool, const std::filesystem::path& log_path);

// `get_support_snapshot`.
SupportSnapshot get_support_snapshot_body(const base::AppHandle& app);

constexpr auto json_record(json::Type<SupportSnapshot>) {
  using T = SupportSnapshot;
  return json::record("SupportSnapshot", std::tuple{
                                             json::required("generated_at", &T::generated_at),
                                             json::required("app_version", &T::app_version),
                                             json::required("system_log", &T::system_log),
                                             json::required("recent_log_records", &T::recent_log_records),
                                             json::required("audit_rows", &T::audit_rows),
                                             json::required("feedback_records", &T::feedback_records),
                                             json::required("settings", &T::settings),
                                         });
}

}  // namespace veydrin::shell
