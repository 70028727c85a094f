#include "app/jobs/check_failure_records.h"

#include "app/accounts/connection_check.h"
#include "app/base/summarize_error_text.h"
#include "app/jobs/scan_meta_member.h"
#include "core/net/error.h"

namespace veydrin::jobs {

CheckFailure unjudged_failure(std::string provider, std::string account, std::string check,
                              const std::vector<Unjudged>& unjudged) {
  const auto count = unjudged_count(unjudged);
  return {std::move(provider), std::move(account), std::move(check), unjudged_text(unjudged),
          count ? std::optional<std::uint64_t>(*count) : std::nullopt};
}

CheckFailure unrun_failure(std::string provider, std::string account, std::string check, std::string_view error,
                           std::optional<std::uint16_t> status) {
  return {std::move(provider), std::move(account),
          std::move(check),    "could not be checked: " + base::summarize_error_text(error, 420),
          std::nullopt,        status};
}

std::optional<std::uint16_t> refusal_status(const std::exception& error) {
  int status = 0;
  if (const auto* refused = dynamic_cast<const accounts::ConnectionTestFailure*>(&error)) status = refused->status;
  if (const auto* net_error = dynamic_cast<const net::Error*>(&error)) status = net_error->status();
  if (status < 100 || status > 599) return std::nullopt;
  return static_cast<std::uint16_t>(status);
}

std::vector<CheckFailure> scan_meta_check_failures(const std::optional<std::string>& scan_meta) {
  if (!scan_meta) return {};
  std::vector<CheckFailure> failures;
  try {
    visit_scan_meta_member(*scan_meta, "scan_check_failures",
                           [&](json::Source& s) { failures = json::Codec<std::vector<CheckFailure>>::read(s); });
  } catch (const json::Error&) {
    return {};
  }
  return failures;
}

void write_scan_meta_check_failures(json::Writer& w, const std::vector<CheckFailure>& failures) {
  w.begin_array();
  for (const auto& failure : failures) {
    w.begin_object();
    w.key("account");
    w.string(failure.account);
    w.key("check");
    w.string(failure.check);
    w.key("count");
    json::Codec<std::optional<std::uint64_t>>::write(w, failure.count);
    w.key("provider");
    w.string(failure.provider);
    if (failure.status) {
      w.key("status");
      w.unsigned_integer(*failure.status);
    }
    w.key("text");
    w.string(failure.text);
    w.end_object();
  }
  w.end_array();
}

}  // namespace veydrin::jobs
