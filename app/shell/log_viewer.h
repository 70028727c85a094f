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

}  // namespace veydrin::shell

template <>
struct veydrin::json::Record<veydrin::shell::SystemLogRecord> {
  using T = shell::SystemLogRecord;
  static constexpr std::string_view name = "SystemLogRecord";
  static constexpr auto fields = std::tuple{
      required("line_number", &T::line_number),
      optional("timestamp", &T::timestamp),
      required("level", &T::level),
      required("area", &T::area),
      required("event", &T::event),
      required("message", &T::message),
      required("raw", &T::raw),
  };
};

template <>
struct veydrin::json::Record<veydrin::shell::SystemLogOverview> {
  using T = shell::SystemLogOverview;
  static constexpr std::string_view name = "SystemLogOverview";
  static constexpr auto fields = std::tuple{
      required("path", &T::path),
      required("exists", &T::exists),
      required("size_bytes", &T::size_bytes),
      optional("updated_at", &T::updated_at),
      required("total_lines", &T::total_lines),
      required("error_lines", &T::error_lines),
  };
};

template <>
struct veydrin::json::Record<veydrin::shell::SystemLogResponse> {
  using T = shell::SystemLogResponse;
  static constexpr std::string_view name = "SystemLogResponse";
  static constexpr auto fields = std::tuple{required("overview", &T::overview), required("records", &T::records)};
};
