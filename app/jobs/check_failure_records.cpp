#include "app/jobs/check_failure_records.h"

#include "app/base/summarize_error_text.h"
#include "app/jobs/scan_meta_member.h"

namespace veydrin::jobs {

CheckFailure unjudged_failure(std::string provider, std::string account, std::string check,
                              const std::vector<Unjudged>& unjudged) {
  const auto count = unjudged_count(unjudged);
  return {std::move(provider), std::move(account), std::move(check), unjudged_text(unjudged),
          count ? std::optional<std::uint64_t>(*count) : std::nullopt};
}

CheckFailure unrun_failure(std::string provider, std::string account, std::string check, std::string_view error) {
  return {std::move(provider), std::move(account), std::move(check),
          "could not be checked: " + base::summarize_error_text(error, 420), std::nullopt};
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
    w.key("text");
    w.string(failure.text);
    w.end_object();
  }
  w.end_array();
}

}  // namespace veydrin::jobs
