#pragma once
// The live step of a connected saved account: its provider's scanner built from the stored
// credentials, then a short fixed sequence of that scanner's checks, each finding becoming a
// monitor row whose source is "{provider key}_live". A provider takes part through its
// description (app/providers): its credential form, the members its constructor takes with their
// defaults, and a builder that makes the scanner and names its checks. A key without a row
// (and "aws", whose profiles the AWS phase reads) keeps only its account row.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/monitor/monitor_rows.h"
#include "app/store/cloud_profiles.h"
#include "core/model/scan_policy.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/route.h"

namespace veydrin::monitor {

// How a provider's credentials text is read.
enum class CredentialForm {
  json,              // one JSON value; the members by the member rule; other text: no scanner
  json_or_token,     // JSON as above, else the trimmed text is the token; the token is required
  token,             // the trimmed text is the token, never read as JSON; required
  json_or_password,  // JSON as above, else the trimmed text is "user:password"; the user is required
  key_file,          // the whole text, unchanged, for the constructor to read
  azure_record,      // a JSON object with four required text members
};

// A value the constructor takes: a member of that name when it is a JSON text (kept as it
// stands, even empty); otherwise the default.
struct CredentialMember {
  std::string_view name;
  std::string_view default_value = {};
};

// What a scanner needs besides its credentials.
struct LiveCheckContext {
  ScanPolicy policy;          // the run's thresholds
  net::Route route;           // the account's own proxy
  std::string extra_ca_file;  // tests trust their own CA
  std::string base_url;       // empty: the provider's own API address; tests use 127.0.0.1
  // Every service address tests give, for providers that call several services (Azure, GCP).
  net::EndpointOverrides endpoints;
};

// Calls one account's checks one after another; a check that throws adds nothing and the
// next one still runs.
class LiveCheckRun {
 public:
  using Check = std::function<std::vector<WastedResource>()>;
  LiveCheckRun(const store::CloudProfile& account, std::string provider_label, std::int64_t collected_at,
               MonitorRows& rows);
  void check(const Check& run) noexcept;

 private:
  const store::CloudProfile& account_;
  std::string provider_label_;
  std::int64_t collected_at_;
  std::string source_;
  MonitorRows& rows_;
};

// A built scanner: runs its provider's checks, in order, through the run.
using LiveScanner = std::function<void(LiveCheckRun&)>;

// Makes the scanner from the values its form read (in the form's member order; key_file: the
// whole text). Throws when the constructor refuses them.
using LiveScannerBuilder =
    std::function<LiveScanner(const std::vector<std::string>& values, const LiveCheckContext& context)>;

// How the monitor reads a provider's credential text, which a provider's description gives.
struct MonitorForm {
  CredentialForm form;
  std::vector<CredentialMember> members;  // in constructor order; unused by key_file
};

struct MonitorProvider {
  CredentialForm form;
  std::vector<CredentialMember> members;  // as in MonitorForm
  LiveScannerBuilder build;
};

// Provider key (exact, case-sensitive) -> its row; the program's table is
// providers::monitor_providers().
using MonitorProviderTable = std::map<std::string, MonitorProvider, std::less<>>;

// The values the constructor gets, or nullopt when the text does not fit the form or a required
// value is empty.
std::optional<std::vector<std::string>> read_monitor_credentials(const MonitorProvider& provider,
                                                                 std::string_view text);

// The account's scanner, or nullopt when it is to keep only its account row. Never throws.
std::optional<LiveScanner> build_monitor_scanner(const MonitorProviderTable& providers,
                                                 const store::CloudProfile& account, const LiveCheckContext& context);

// Runs every check of the scanner for the account, whose rows carry the provider label given;
// always returns.
void run_live_checks(const store::CloudProfile& account, std::string provider_label, const LiveScanner& scanner,
                     std::int64_t collected_at, MonitorRows& rows);

}  // namespace veydrin::monitor
