#include "app/scan/s3_compatible_steps.h"

#include <array>
#include <string>
#include <vector>

#include "core/json/value.h"

namespace veydrin::scan {
namespace {

using s3_compatible::StoreMember;
using s3_compatible::StoreScanner;

using StoreCheck = std::vector<WastedResource> (*)(const StoreScanner&);

struct CheckKind {
  std::string_view rule_suffix;
  std::string_view progress;
  StoreCheck check;
};

constexpr CheckKind kCheckKinds[] = {
    {"_bucket_empty", " {}: Checking empty buckets...", [](const StoreScanner& s) { return s.scan_empty_buckets(); }},
    {"_lifecycle_missing", " {}: Checking lifecycle policies...",
     [](const StoreScanner& s) { return s.scan_missing_lifecycle(); }},
    {"_multipart_orphan", " {}: Checking multipart uploads...",
     [](const StoreScanner& s) { return s.scan_orphan_multipart_uploads(); }},
    {"_old_versions", " {}: Checking old object versions...",
     [](const StoreScanner& s) { return s.scan_old_versions(); }},
};
constexpr std::size_t kStepCount = std::size(kCheckKinds);

// One member's steps with the texts they point into; built in place and never moved.
struct MemberSteps {
  std::array<std::string, kStepCount> rule_ids;
  std::array<std::string, kStepCount> progress;
  std::array<Step<StoreScanner>, kStepCount> steps;
};

const std::vector<MemberSteps>& all_member_steps() {
  static const std::vector<MemberSteps> all = [] {
    auto members = s3_compatible::store_members();
    std::vector<MemberSteps> built(members.size());
    for (const auto& member : members) {
      MemberSteps& m = built[static_cast<std::size_t>(member.id)];
      for (std::size_t i = 0; i < kStepCount; ++i) {
        m.rule_ids[i] = std::string(member.key) + std::string(kCheckKinds[i].rule_suffix);
        m.progress[i] = std::string(member.progress_name) + std::string(kCheckKinds[i].progress);
        m.steps[i] = {{m.rule_ids[i], m.progress[i]}, kCheckKinds[i].check};
      }
    }
    return built;
  }();
  return all;
}

std::string text_member(const json::Value& value, const char* name, std::string_view absent) {
  if (!value.is_object()) return std::string(absent);
  auto it = value.find(name);
  return it != value.end() && it->is_string() ? it->get<std::string>() : std::string(absent);
}

}  // namespace

std::span<const Step<StoreScanner>> store_steps(const StoreMember& member) {
  return all_member_steps()[static_cast<std::size_t>(member.id)].steps;
}

StoreScanner build_store_scanner(const StoreMember& member, const ScannerInputs& inputs) {
  json::Value value;
  try {
    value = json::parse(inputs.credentials);
  } catch (const std::exception&) {
    // not JSON: every member absent
  }
  s3_compatible::StoreConnection connection;
  connection.http = net::HttpClient({inputs.extra_ca_file});
  connection.route = inputs.route;
  return StoreScanner(member, text_member(value, "access_key", ""), text_member(value, "secret_key", ""),
                      text_member(value, "region", member.default_region), text_member(value, "endpoint", ""),
                      std::move(connection));
}

ProviderScan store_scan(const StoreMember& member) {
  return [&member](AccountRun& account, const ScannerInputs& inputs) {
    const StoreScanner scanner = build_store_scanner(member, inputs);
    run_steps(account, store_steps(member), scanner);
  };
}

}  // namespace veydrin::scan
