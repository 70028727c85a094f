#pragma once
// The program's diagnostic log. Every line goes to each candidate log file that can be opened,
// and to standard error when none can. Safe from any thread and at any time.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::base {

// Sets the instant from which every line counts its milliseconds; later calls keep the first.
void mark_startup();

// Appends "[%Y-%m-%d %H:%M:%S] [+{ms}ms] {message}" to every candidate log file. Control
// characters in the message are escaped so that one call always makes exactly one line, and
// bytes that are not valid UTF-8 are written as \xNN.
void log_startup_event(std::string_view message) noexcept;

// VDN_LOG_PATH (trimmed, when not blank), $LOCALAPPDATA/Veydrin/vdn.log (when set), and the
// private per-user temporary folder's vdn.log; equal paths listed once. Read anew at every call.
std::vector<std::filesystem::path> resolve_log_paths();

// The file that log readers use: the first candidate that exists, else the first candidate.
std::filesystem::path active_log_path();

// Whole seconds since the Unix epoch; 0 when the clock is set before it.
std::int64_t now_unix_ts();

// Line formatting, for tests.
std::string format_log_line(std::string_view message);
std::string escape_log_message(std::string_view message);
// A value written between double quotes in a key=value line: backslashes and double quotes
// escaped too, so an outside text (a channel name) cannot close its quotes early.
std::string quote_log_value(std::string_view value);
// The temporary-folder candidate's folder: this user's private folder (platform/known_folders.h).
std::filesystem::path private_temp_log_dir();

}  // namespace veydrin::base
