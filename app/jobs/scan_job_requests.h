#pragma once
// Checks of a submitted scan request. Texts and list entries are trimmed for the checks only:
// the job keeps the values as they were sent.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/jobs/scan_job_records.h"

namespace veydrin::jobs {

// At most `max_bytes` bytes of the characters from space to tilde; else the first broken
// rule's text ("{field} exceeds max length {max}", then the characters message).
std::optional<std::string> validate_ascii_input(std::string_view field, std::string_view value, std::size_t max_bytes);

// Nothing, or the first failing check's text: the four texts (256 bytes), `selected_accounts`
// (64 entries, none blank, 128 bytes each), `report_emails` (5 entries, each an address).
std::optional<std::string> validate_scan_request(const ApiScanRequest& request);

// The readable part of an enqueue error: without a leading "rate_limited:", trimmed.
std::string normalize_enqueue_error_message(std::string_view error);

}  // namespace veydrin::jobs
