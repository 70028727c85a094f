#pragma once
// A scan that could not read any of its accounts stores no history row and leaves the current
// findings as they were, yet the window must say why instead of showing the older state as the
// newest. The newest such scan is kept in the setting `last_unread_scan` (the time, the scan's
// error text, the accounts and their failure records, as one JSON object) until a scan completes.
#include <string_view>

#include "app/scan/scan_state.h"

namespace veydrin::scan {

inline constexpr std::string_view kLastUnreadScanSetting = "last_unread_scan";

// The setting's text for this scan, which failed with `error`.
std::string unread_scan_record(const ScanState& scan, std::string_view error);

// Keep the record, or clear it once a scan has read something; a store that cannot be written
// changes nothing of the scan's outcome.
void remember_unread_scan(const ScanState& scan, std::string_view error) noexcept;
void forget_unread_scan(const ScanState& scan) noexcept;

}  // namespace veydrin::scan
