#pragma once
// How an update download reports itself to the page and how the user stops it: the two
// events, the progress scale, the process-wide cancel flag and the marker by which a
// cancellation travels through the download's error paths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/app_handle.h"

namespace veydrin::shell {

inline constexpr std::string_view update_canceled_marker = "__update_canceled_by_user__";
inline constexpr std::string_view update_canceled_text = "Update download canceled by user.";

// Percentage 0..100. Without an announced size (total 0) the first 40 MiB fill 1..95 %.
double compute_update_progress(std::uint64_t downloaded, std::uint64_t total);

// The "update-progress-detail" payload; members in byte order of their keys.
std::string update_progress_detail_json(std::string_view stage, double progress, std::uint64_t downloaded,
                                        std::optional<std::uint64_t> total, std::optional<std::string_view> url,
                                        std::string_view message);
// Emits "update-progress-detail" (a total of 0 is written as null) to every window.
void emit_update_progress_detail(const base::AppHandle& app, std::string_view stage, double progress,
                                 std::uint64_t downloaded, std::optional<std::uint64_t> total,
                                 std::optional<std::string_view> url, std::string_view message);
// Emits "update-progress" with the bare percentage.
void emit_update_progress(const base::AppHandle& app, double progress);

bool is_update_cancel_requested();
// The start of each update command clears the flag; the cancel command raises it.
void reset_update_cancel();
std::string make_update_canceled_error();
bool is_update_canceled_error(std::string_view error);

// `cancel_update_download`: raises the flag, logs and tells the page; never fails.
void cancel_update_download_body(const base::AppHandle& app);

}  // namespace veydrin::shell
