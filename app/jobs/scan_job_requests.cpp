#include "app/jobs/scan_job_requests.h"

#include "app/jobs/scan_jobs.h"
#include "core/text/email_address.h"
#include "core/text/utf8.h"

namespace veydrin::jobs {

namespace {
constexpr std::size_t max_text_bytes = 256;
constexpr std::size_t max_selected_accounts = 64;
constexpr std::size_t max_account_id_bytes = 128;
constexpr std::size_t max_report_emails = 5;
}  // namespace

std::optional<std::string> validate_ascii_input(std::string_view field, std::string_view value, std::size_t max_bytes) {
  if (value.size() > max_bytes) return std::string(field) + " exceeds max length " + std::to_string(max_bytes);
  for (char c : value)
    if (c < 0x20 || c > 0x7e) return std::string(field) + " contains unsupported characters; use plain ASCII text";
  return std::nullopt;
}

std::optional<std::string> validate_scan_request(const ApiScanRequest& r) {
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"aws_profile", &r.aws_profile},
      {"aws_region", &r.aws_region},
      {"kubeconfig_path", &r.kubeconfig_path},
      {"kube_context", &r.kube_context},
  };
  for (const auto& [field, value] : texts) {
    if (!*value) continue;
    const auto trimmed = text::trim(**value);
    if (trimmed.empty()) continue;
    if (auto error = validate_ascii_input(field, trimmed, max_text_bytes)) return error;
  }
  if (r.selected_accounts) {
    if (r.selected_accounts->size() > max_selected_accounts)
      return "selected_accounts exceeds limit " + std::to_string(max_selected_accounts);
    for (const auto& entry : *r.selected_accounts) {
      const auto trimmed = text::trim(entry);
      if (trimmed.empty()) return std::string("selected_accounts contains an empty id");
      if (auto error = validate_ascii_input("selected_accounts[*]", trimmed, max_account_id_bytes)) return error;
    }
  }
  if (r.report_emails) {
    if (r.report_emails->size() > max_report_emails)
      return "report_emails exceeds limit " + std::to_string(max_report_emails);
    for (const auto& entry : *r.report_emails) {
      const auto trimmed = text::trim(entry);
      if (!text::looks_like_email(trimmed)) return "invalid report_emails item: " + std::string(trimmed);
    }
  }
  return std::nullopt;
}

std::string normalize_enqueue_error_message(std::string_view error) {
  if (error.starts_with(rate_limited_prefix)) error.remove_prefix(rate_limited_prefix.size());
  return std::string(text::trim(error));
}

}  // namespace veydrin::jobs
