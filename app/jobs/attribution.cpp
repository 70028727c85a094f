#include "app/jobs/attribution.h"

#include <unordered_set>

#include "app/jobs/scan_meta_member.h"
#include "core/json/text_source.h"
#include "core/text/utf8.h"

namespace veydrin::jobs {

namespace {

std::string context_name(const std::optional<std::string>& kube_context) {
  // A view into the caller's string: value_or("") would make a copy that dies before the view.
  const std::string_view trimmed = kube_context ? text::trim(*kube_context) : std::string_view();
  return trimmed.empty() ? std::string("active context") : std::string(trimmed);
}

// Reads one attribution value: the string members, last one winning as in any JSON object.
ScanFindingAttribution read_attribution(json::Source& s) {
  ScanFindingAttribution out;
  if (s.peek() != json::Token::Object) {
    s.skip_value();
    return out;
  }
  std::string key;
  s.begin_object();
  while (s.next_key(key)) {
    std::string* target = key == "account_id" ? &out.account_id : key == "account_name" ? &out.account_name : nullptr;
    if (!target) {
      s.skip_value();
    } else if (s.peek() == json::Token::String) {
      *target = s.read_string();
    } else {
      s.skip_value();
      target->clear();
    }
  }
  s.end_object();
  out.account_id = std::string(text::trim(out.account_id));
  out.account_name = std::string(text::trim(out.account_name));
  return out;
}

}  // namespace

std::string resource_attribution_key(const WastedResource& f) {
  std::string key;
  key.reserve(f.provider.size() + f.region.size() + f.resource_type.size() + f.id.size() + f.action_type.size() + 4);
  key.append(text::trim(f.provider)).push_back('|');
  key.append(text::trim(f.region)).push_back('|');
  key.append(text::trim(f.resource_type)).push_back('|');
  key.append(text::trim(f.id)).push_back('|');
  key.append(text::trim(f.action_type));
  return key;
}

void attribute_results_for_account(std::vector<WastedResource>& findings, std::size_t start,
                                   std::string_view account_id, std::string_view account_name, AttributionMap& map) {
  for (std::size_t i = start; i < findings.size(); ++i) {
    WastedResource& finding = findings[i];
    finding.account_id = std::string(account_id);
    finding.account_name = std::string(account_name);
    map.insert_or_assign(resource_attribution_key(finding),
                         ScanFindingAttribution{std::string(account_id), std::string(account_name)});
  }
}

AttributionMap extract_scan_meta_attribution(const std::optional<std::string>& scan_meta) {
  if (!scan_meta) return {};
  AttributionMap map;
  try {
    visit_scan_meta_member(*scan_meta, "resource_attribution", [&](json::Source& s) {
      map.clear();
      if (s.peek() != json::Token::Object) {
        s.skip_value();
        return;
      }
      std::string key;
      s.begin_object();
      while (s.next_key(key)) {
        ScanFindingAttribution value = read_attribution(s);
        if (value.account_id.empty() && value.account_name.empty()) {
          map.erase(key);
        } else {
          map.insert_or_assign(key, std::move(value));
        }
      }
      s.end_object();
    });
  } catch (const json::Error&) {
    return {};
  }
  return map;
}

std::vector<std::string> extract_scan_meta_accounts(const std::optional<std::string>& scan_meta) {
  if (!scan_meta) return {};
  std::vector<std::string> names;
  try {
    visit_scan_meta_member(*scan_meta, "scanned_accounts", [&](json::Source& s) {
      names.clear();
      if (s.peek() != json::Token::Array) {
        s.skip_value();
        return;
      }
      std::unordered_set<std::string> seen;
      s.begin_array();
      while (s.next_element()) {
        if (s.peek() != json::Token::String) {
          s.skip_value();
          continue;
        }
        std::string name(text::trim(s.read_string()));
        if (!name.empty() && seen.insert(name).second) names.push_back(std::move(name));
      }
      s.end_array();
    });
  } catch (const json::Error&) {
    return {};
  }
  return names;
}

ScanFindingAttribution aws_profile_attribution(std::string_view profile_name) {
  return {"aws_local:" + std::string(profile_name), "AWS (" + std::string(profile_name) + ")"};
}

ScanFindingAttribution kubernetes_attribution(const std::optional<std::string>& kube_context) {
  return {"kubernetes:local", "Kubernetes (" + context_name(kube_context) + ")"};
}

ScanFindingAttribution ai_runtime_attribution() { return {"ai-runtime:local", "AI Runtime (local)"}; }

std::string aws_scanned_name(std::string_view profile_name) { return "AWS (" + std::string(profile_name) + ")"; }

std::string cloud_scanned_name(const store::CloudProfile& account) {
  return text::to_upper_unicode(account.provider) + " (" + account.name + ")";
}

std::string kubernetes_scanned_name(const std::optional<std::string>& kube_context) {
  return "Kubernetes (" + context_name(kube_context) + ")";
}

std::vector<std::string> scanned_account_names(const std::vector<std::string>& aws_profile_names,
                                               const std::vector<store::CloudProfile>& cloud_accounts,
                                               bool include_kubernetes, const std::optional<std::string>& kube_context,
                                               bool include_ai_runtime) {
  std::vector<std::string> names;
  for (const auto& name : aws_profile_names) names.push_back(aws_scanned_name(name));
  for (const auto& account : cloud_accounts) names.push_back(cloud_scanned_name(account));
  if (include_kubernetes) names.push_back(kubernetes_scanned_name(kube_context));
  if (include_ai_runtime) names.emplace_back(kAiRuntimeScannedName);
  return names;
}

}  // namespace veydrin::jobs
