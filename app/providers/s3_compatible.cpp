// The S3-compatible storage services (one description per member of the store table in
// core/providers/s3_compatible): for every member, its label and the texts of its connection test,
// its four bucket checks from its check table (store_check_tables.h) as its steps; the
// connection test's bucket listing; the monitor's empty buckets and missing lifecycle rules. Every
// member reads the same four members of a JSON object, the region defaulting to its own. A member's keys, region and
// endpoint are the credentials' own: the endpoint, not the test hook, says where requests go.
#include "app/providers/s3_compatible.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/providers/wiring.h"
#include "core/providers/s3_compatible/store_check_tables.h"

namespace veydrin::providers {
namespace {

using s3_compatible::StoreMember;
using s3_compatible::StoreScanner;
using scan::Step;

// What sets a member's description apart from the store table's row.
struct StoreTexts {
  std::string_view key;
  std::string_view label;
  std::string_view success;
  std::string_view failure;
  std::string_view invalid;
};

constexpr StoreTexts kStoreTexts[] = {
    {"s3compatible", "Generic S3-Compatible", "Generic S3-Compatible Connection Successful!",
     "Generic S3-Compatible Auth Failed: {}", "Invalid Generic S3-Compatible Credentials"},
    {"minio", "MinIO (S3-Compatible)", "MinIO Connection Successful!", "MinIO Auth Failed: {}",
     "Invalid MinIO Credentials"},
    {"ceph", "Ceph RGW (S3-Compatible)", "Ceph RGW Connection Successful!", "Ceph RGW Auth Failed: {}",
     "Invalid Ceph RGW Credentials"},
    {"wasabi", "Wasabi", "Wasabi Connection Successful!", "Wasabi Auth Failed: {}", "Invalid Wasabi Credentials"},
    {"backblaze", "Backblaze B2", "Backblaze B2 Connection Successful!", "Backblaze B2 Auth Failed: {}",
     "Invalid Backblaze Credentials"},
    {"storj", "Storj DCS", "Storj DCS Connection Successful!", "Storj DCS Auth Failed: {}",
     "Invalid Storj DCS Credentials"},
    {"idrive", "IDrive e2", "IDrive e2 Connection Successful!", "IDrive e2 Auth Failed: {}",
     "Invalid IDrive e2 Credentials"},
    {"lyve", "Seagate Lyve Cloud", "Lyve Cloud Connection Successful!", "Lyve Cloud Auth Failed: {}",
     "Invalid Lyve Cloud Credentials"},
    {"cloudian", "Cloudian HyperStore (S3)", "Cloudian Connection Successful!", "Cloudian Auth Failed: {}",
     "Invalid Cloudian Credentials"},
    {"dreamhost", "DreamHost DreamObjects", "DreamHost Connection Successful!", "DreamHost Auth Failed: {}",
     "Invalid DreamHost Credentials"},
    {"dell", "Dell EMC ECS (S3)", "Dell ECS Connection Successful!", "Dell ECS Auth Failed: {}",
     "Invalid Dell ECS Credentials"},
    {"flashblade", "Pure Storage FlashBlade (S3)", "Pure Storage FlashBlade Connection Successful!",
     "Pure Storage FlashBlade Auth Failed: {}", "Invalid FlashBlade Credentials"},
    {"storagegrid", "NetApp StorageGRID (S3)", "StorageGRID Connection Successful!", "StorageGRID Auth Failed: {}",
     "Invalid StorageGRID Credentials"},
    {"scality", "Scality (S3)", "Scality Connection Successful!", "Scality Auth Failed: {}",
     "Invalid Scality Credentials"},
    {"qumulo", "Qumulo (S3)", "Qumulo Connection Successful!", "Qumulo Auth Failed: {}", "Invalid Qumulo Credentials"},
    {"hcp", "Hitachi HCP (S3)", "Hitachi HCP Connection Successful!", "Hitachi HCP Auth Failed: {}",
     "Invalid Hitachi HCP Credentials"},
    {"greenlake", "HPE GreenLake (S3)", "HPE GreenLake Connection Successful!", "HPE GreenLake Auth Failed: {}",
     "Invalid HPE GreenLake Credentials"},
    {"nutanix", "Nutanix Objects (S3)", "Nutanix Objects Connection Successful!", "Nutanix Objects Auth Failed: {}",
     "Invalid Nutanix Objects Credentials"},
};

const StoreTexts& store_texts(const StoreMember& member) {
  const auto* texts = std::ranges::find(kStoreTexts, member.key, &StoreTexts::key);
  if (texts == std::end(kStoreTexts)) throw std::logic_error("no texts for the store " + std::string(member.key));
  return *texts;
}

CredentialForm store_credential_form(const StoreMember& member) {
  const StoreTexts& texts = store_texts(member);
  return {Reading::json_object, {{"access_key"}, {"secret_key"}, {"region", member.default_region}, {"endpoint"}},
          Fallback::none,       texts.success,
          texts.failure,        texts.invalid};
}

template <s3_compatible::StoreMemberId Id>
constexpr auto kMemberSteps = scan::steps_of<s3_compatible::kStoreChecks<Id>>();

// Each member's steps, by its id.
constexpr auto kStepsOf = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<std::span<const Step<StoreScanner>>, sizeof...(I)>{
      kMemberSteps<static_cast<s3_compatible::StoreMemberId>(I)>...};
}
(std::make_index_sequence<std::size(s3_compatible::kStoreMembers)>{});

// The account's route and the test's CA; the member's endpoint says where requests go.
s3_compatible::StoreConnection store_connection(const net::Route& route, const std::string& extra_ca_file) {
  s3_compatible::StoreConnection connection;
  connection.http = net::HttpClient({extra_ca_file});
  connection.route = route;
  return connection;
}

scan::ProviderScan store_scan(const StoreMember& member) {
  return {[&member](scan::AccountRun& account, const scan::ScannerInputs& inputs) {
            const StoreScanner scanner = build_store_scanner(member, inputs);
            scan::run_steps(account, store_steps(member), scanner);
          },
          scan::step_rule_ids(store_steps(member))};
}

// One bucket listing with the account's keys, region and endpoint.
accounts::Probe store_probe(const StoreMember& member) {
  return [&member](const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
    auto connection = store_connection(context.route, context.extra_ca_file);
    connection.limits.connect = context.limit(connection.limits.connect);
    connection.limits.total = context.limit(connection.limits.total);
    StoreScanner(member, fields.get("access_key"), fields.get("secret_key"), fields.get("region"),
                 fields.get("endpoint"), std::move(connection))
        .check_auth();
    return std::string();
  };
}

monitor::LiveScannerBuilder store_live_checks(const StoreMember& member) {
  return [&member](const std::vector<std::string>& values, const monitor::LiveCheckContext& c) {
    auto connection = store_connection(c.route, c.extra_ca_file);
    connection.lookback_days = c.policy.lookback_days;
    auto scanner = std::make_shared<const StoreScanner>(member, values.at(0), values.at(1), values.at(2), values.at(3),
                                                        std::move(connection));
    return checks_of<StoreScanner>(scanner,
                                   {&StoreScanner::judge_empty_buckets, &StoreScanner::judge_missing_lifecycle});
  };
}

}  // namespace

std::span<const Step<StoreScanner>> store_steps(const StoreMember& member) {
  return kStepsOf.at(static_cast<std::size_t>(member.id));
}

StoreScanner build_store_scanner(const StoreMember& member, const scan::ScannerInputs& inputs) {
  json::Value value;
  try {
    value = json::parse(inputs.credentials);
  } catch (const std::exception&) {
    // not JSON: every member absent
  }
  auto connection = store_connection(inputs.route, inputs.extra_ca_file);
  connection.lookback_days = inputs.policy.lookback_days;
  return StoreScanner(member, json_text(value, "access_key"), json_text(value, "secret_key"),
                      json_text(value, "region", member.default_region), json_text(value, "endpoint"),
                      std::move(connection));
}

std::vector<ProviderDescription> describe_s3_compatible_stores() {
  std::vector<ProviderDescription> described;
  for (const auto& member : s3_compatible::store_members())
    described.push_back(
        {.key = member.key,
         .label = store_texts(member).label,
         .credential_form = store_credential_form(member),
         .monitor_form = MonitorForm{MonitorReading::json,
                                     {{"access_key"}, {"secret_key"}, {"region", member.default_region}, {"endpoint"}}},
         .scan = store_scan(member),
         .probe = store_probe(member),
         .monitor = store_live_checks(member)});
  return described;
}

}  // namespace veydrin::providers
