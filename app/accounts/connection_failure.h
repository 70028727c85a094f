#pragma once
// The one wording of connection failures that tests and failed scan checks report.
#include <optional>
#include <string>
#include <string_view>

namespace veydrin::accounts {

std::string format_connection_failure_message(std::string_view provider_label, std::string_view stage,
                                              std::string_view reason, std::string_view proxy_mode,
                                              const std::optional<std::string>& proxy_url, std::string_view hint);
// One of five short English texts for a socket-level failure, whatever the system language.
std::string normalize_transport_error_detail(std::string_view error);

}  // namespace veydrin::accounts
