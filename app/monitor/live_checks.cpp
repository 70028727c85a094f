/*
 * Turns a saved account's credential text into a scanner and the scanner's findings into monitor
 * rows. build_monitor_scanner finds the provider's row, has read_monitor_credentials produce the
 * constructor values, and hands them to the row's builder. run_live_checks then passes a
 * LiveCheckRun to the finished scanner, which calls check once for each query it wants made. Text
 * that does not fit or a refused constructor ends as nullopt, and a failed query ends as absent
 * rows, so one account's trouble does not stop the caller.
 */
#include "app/monitor/live_checks.h"

#include "app/accounts/credential_forms.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::monitor {
namespace {

using accounts::CredentialReading;
using accounts::TokenFallback;

// The form in the connection test's terms, whose reader applies the same member rule.
accounts::ProviderCredentialForm reading_of(const MonitorProvider& provider) {
  // Value-initialised because several forms below set no fallback, and the field must still hold a
  // defined value.
  accounts::ProviderCredentialForm form{};
  for (const auto& member : provider.members) form.fields.push_back({member.name, member.default_value});
  switch (provider.form) {
    case CredentialForm::json:
      form.reading = CredentialReading::json_object;
      break;
    case CredentialForm::json_or_token:
      form.reading = CredentialReading::json_or_token;
      form.fallback = TokenFallback::trimmed_text;
      break;
    case CredentialForm::json_or_password:
      form.reading = CredentialReading::json_or_token;
      form.fallback = TokenFallback::user_colon_password;
      break;
    case CredentialForm::azure_record:
      form.reading = CredentialReading::typed_record;
      break;
    case CredentialForm::token:
    case CredentialForm::key_file:
      form.reading = CredentialReading::bare_token;
      break;
  }
  return form;
}

// The test is by position, not by name: the token or the user has to be the first entry in the
// provider's member list.
bool requires_first_value(CredentialForm form) {
  return form == CredentialForm::json_or_token || form == CredentialForm::token ||
         form == CredentialForm::json_or_password;
}

}  // namespace

// The account and the row collection are held by reference, so both must outlive this object.
LiveCheckRun::LiveCheckRun(const store::CloudProfile& account, std::string provider_label, std::int64_t collected_at,
                           MonitorRows& rows)
    : account_(account),
      provider_label_(std::move(provider_label)),
      collected_at_(collected_at),
      source_(account.provider + "_live"),
      rows_(rows) {}

void LiveCheckRun::check(const Check& run) noexcept {
  try {
    // run() finishes before push_finding_metrics starts, so a query that throws leaves the rows
    // exactly as they were.
    push_finding_metrics(run(), account_, provider_label_, collected_at_, source_, rows_);
  } catch (...) {
    // A failed live check costs only its own rows; nothing of it is shown or kept.
  }
}

std::optional<std::vector<std::string>> read_monitor_credentials(const MonitorProvider& provider,
                                                                 std::string_view text) {
  // No trimming and no test for emptiness here: the builder receives the text as stored and
  // decides whether it is usable.
  if (provider.form == CredentialForm::key_file) return std::vector<std::string>{std::string(text)};
  if (provider.form == CredentialForm::token) {
    std::vector<std::string> values{std::string(text::trim(text))};
    if (values.front().empty()) return std::nullopt;
    return values;
  }
  // A user and password are split from the trimmed text; JSON reads alike either way.
  const std::string_view source = provider.form == CredentialForm::json_or_password ? text::trim(text) : text;
  accounts::CredentialFields fields;
  try {
    fields = accounts::read_credentials(reading_of(provider), source);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::vector<std::string> values;
  // Values follow the provider's member order, not the order in the JSON text, because the
  // builders pick them by index.
  for (const auto& member : provider.members) values.push_back(fields.get(member.name));
  // For the json and azure_record forms an empty value passes this line and reaches the
  // constructor, which may refuse it.
  if (requires_first_value(provider.form) && (values.empty() || values.front().empty())) return std::nullopt;
  return values;
}

std::optional<LiveScanner> build_monitor_scanner(const MonitorProviderTable& providers,
                                                 const store::CloudProfile& account, const LiveCheckContext& context) {
  auto row = providers.find(account.provider);
  if (row == providers.end()) return std::nullopt;
  auto values = read_monitor_credentials(row->second, account.credentials);
  if (!values) return std::nullopt;
  // Constructors reject bad values by throwing, and that leaves the account without a live step
  // instead of ending the collection.
  try {
    return row->second.build(*values, context);
  } catch (...) {
    return std::nullopt;
  }
}

void run_live_checks(const store::CloudProfile& account, std::string provider_label, const LiveScanner& scanner,
                     std::int64_t collected_at, MonitorRows& rows) {
  // The run lives on this stack frame, so a scanner must make its checks before it returns and
  // must not keep the reference.
  LiveCheckRun run(account, std::move(provider_label), collected_at, rows);
  try {
    scanner(run);
  } catch (...) {
    // A provider's sequence outside its checks (gcp's location list) may fail: its rows so far stay.
  }
}

}  // namespace veydrin::monitor
