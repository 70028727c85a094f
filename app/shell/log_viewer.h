#pragma once
// The page's view of the diagnostic log: the active log file parsed line by line into records
// with a light classification (time stamp, level, area, event), an overview of the file, and
// handing the file or its folder to the desktop. Only the end of the file is read, within a
// bound, so a log that has grown large costs the same on every call.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/app_handle.h"
#include "core/json/codec.h"

namespace veydrin::shell {

struct SystemLogRecord {
  std::uint64_t line_number = 0;
  std::optional<std::string> timestamp;
  std::string level;
  std::string area;
  std::string event;
  std::string message;
  std::string raw;

  bool operator==(const SystemLogRecord&) const = default;
};

struct SystemLogOverview {
  std::string path;
  bool exists = false;
  std::uint64_t size_bytes = 0;
  std::optional<std::int64_t> updated_at;
  std::uint64_t total_lines = 0;
  std::uint64_t error_lines = 0;
};

struct SystemLogResponse {
  SystemLogOverview overview;
  std::vector<SystemLogRecord> records;
};

// How much of the end of the log is read: the records are the whole lines in the last
// `system_log_tail_bytes` of the file, numbered from 1 within that window.
inline constexpr std::uint64_t system_log_tail_bytes = 1024 * 1024;

SystemLogRecord parse_system_log_line(std::uint64_t line_number, std::string_view line);
// Missing file: an overview that says so and no records. A file that exists but cannot be read
// as UTF-8 text: the read error's text is thrown.
SystemLogResponse build_system_log_response(const std::filesystem::path& path,
                                            std::uint64_t tail_bytes = system_log_tail_bytes);
// Hands the path to the desktop's opener without waiting; the start error is thrown.
void open_path_with_default_app(const std::filesystem::path& path);

// IPC command bodies.
SystemLogResponse read_system_logs_body(const base::AppHandle& app);
SystemLogOverview get_system_log_overview_body(const base::AppHandle& app);
void open_system_log_file_body(const base::AppHandle& app);
void open_system_log_location_body(const base::AppHandle& app);

constexpr auto json_record(json::Type<SystemLogRecord>) {
  using T = SystemLogRecord;
  return json::record("SystemLogRecord", std::tuple{
                                             json::required("line_number", &T::line_number),
                                             json::optional("timestamp", &T::timestamp),
                                             json::required("level", &T::level),
                                             json::required("area", &T::area),
                                             json::required("event", &T::event),
                                             json::required("message", &T::message),
                                             json::required("raw", &T::raw),
                                         });
}

constexpr auto json_record(json::Type<SystemLogOverview>) {
  using T = SystemLogOverview;
  return json::record("SystemLogOverview", std::tuple{
                                               json::required("path", &T::path),
                                               json::required("exists", &T::exists),
                                               json::required("size_bytes", &T::size_bytes),
                                               json::optional("updated_at", &T::updated_at),
                                               json::required("total_lines", &T::total_lines),
                                               json::required("error_lines", &T::error_lines),
                                           });
}

constexpr auto json_record(json::Type<SystemLogResponse>) {
  using T = SystemLogResponse;
  return json::record("SystemLogResponse",
                      std::tuple{json::required("overview", &T::overview), json::required("records", &T::records)});
}

}  // namespace veydrin::shell
