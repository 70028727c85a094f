#pragma once
// The record a failed check leaves with its scan: which provider, account and check, what it
// could not judge ("{n} resource(s) could not be checked: {reason}") or why it could not run
// ("could not be checked: {error}"), and how many resources that concerns when known. The scan's
// stored summary keeps the records under `scan_check_failures`; the local API and the window give
// them as `check_failures`, so that a scan is never shown as clean where a check could not judge.
// A record of a refusal also keeps the provider's HTTP status, which some texts do not name; it
// is written only when known, so records without it read and write as before.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/codec.h"
#include "core/model/check_result.h"

namespace veydrin::jobs {

struct CheckFailure {
  std::string provider;                 // the account's provider key as stored
  std::string account;                  // the account's name
  std::string check;                    // the check's rule id
  std::string text;                     // what could not be checked, and why
  std::optional<std::uint64_t> count;   // resources concerned; nullopt when not known
  std::optional<std::uint16_t> status;  // the HTTP status of the provider's refusal, when known

  bool operator==(const CheckFailure&) const = default;
};

// A check that answered but left `unjudged` (not empty) unjudged.
CheckFailure unjudged_failure(std::string provider, std::string account, std::string check,
                              const std::vector<Unjudged>& unjudged);
// A check that could not run at all: "could not be checked: {error}", count unknown, with the
// status of the provider's refusal when there was one.
CheckFailure unrun_failure(std::string provider, std::string account, std::string check, std::string_view error,
                           std::optional<std::uint16_t> status = std::nullopt);
// The HTTP status a failure carries: a provider's error answer, or a connection test refused
// with one; nullopt for everything else.
std::optional<std::uint16_t> refusal_status(const std::exception& error);

// The records of a stored summary text; none for old summaries without them and for text that
// is not JSON or holds them in another shape.
std::vector<CheckFailure> scan_meta_check_failures(const std::optional<std::string>& scan_meta);

// Writes the records as the stored summary keeps them: members in byte order of their keys.
void write_scan_meta_check_failures(json::Writer& w, const std::vector<CheckFailure>& failures);

constexpr auto json_record(json::Type<CheckFailure>) {
  using T = CheckFailure;
  return json::record("CheckFailure", std::tuple{
                                          json::required("provider", &T::provider),
                                          json::required("account", &T::account),
                                          json::required("check", &T::check),
                                          json::required("text", &T::text),
                                          json::optional("count", &T::count),
                                          json::omitted("status", &T::status),
                                      });
}

}  // namespace veydrin::jobs
