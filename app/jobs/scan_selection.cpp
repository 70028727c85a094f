#include "app/jobs/scan_selection.h"

#include <unordered_set>

#include "app/base/summarize_error_text.h"
#include "core/text/utf8.h"

namespace veydrin::jobs {

std::vector<std::string> resolve_aws_profiles_to_scan(const Selection& selection,
                                                      const std::optional<std::string>& aws_profile) {
  std::vector<std::string> names;
  if (selection) {
    for (const auto& entry : *selection) {
      std::string_view rest = entry;
      if (!rest.starts_with(aws_local_prefix)) continue;
      while (rest.starts_with(aws_local_prefix)) rest.remove_prefix(aws_local_prefix.size());
      names.emplace_back(rest);
    }
    return names;
  }
  if (aws_profile) {
    auto trimmed = text::trim(*aws_profile);
    if (!trimmed.empty()) names.emplace_back(trimmed);
  }
  return names;
}

std::map<std::string, AwsLocalProfile> build_aws_local_profile_map(std::vector<accounts::AwsProfile> profiles) {
  std::map<std::string, AwsLocalProfile> map;
  for (auto& p : profiles)
    map.insert_or_assign(std::move(p.name),
                         AwsLocalProfile{std::move(p.region), std::move(p.key), std::move(p.secret)});
  return map;
}

std::vector<store::CloudProfile> filter_cloud_profiles_by_selection(std::vector<store::CloudProfile> profiles,
                                                                    const Selection& selection) {
  if (!selection || selection->empty()) return profiles;
  const std::unordered_set<std::string_view> wanted(selection->begin(), selection->end());
  std::vector<store::CloudProfile> kept;
  for (auto& p : profiles)
    if (wanted.contains(p.id)) kept.push_back(std::move(p));
  return kept;
}

std::string compact_scan_error(std::string_view error) { return base::summarize_error_text(error, 220); }

void CredentialFailures::push(std::string_view account_label, std::string_view error) {
  if (entries_.size() >= capacity) return;
  std::string entry(account_label);
  entry += ": ";
  entry += compact_scan_error(error);
  entries_.push_back(std::move(entry));
}

std::optional<std::string> CredentialFailures::summary() const {
  if (entries_.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < entries_.size() && i < 3; ++i) {
    if (i) out += " | ";
    out += entries_[i];
  }
  if (entries_.size() > 3) out += " | +" + std::to_string(entries_.size() - 3) + " more";
  return out;
}

}  // namespace veydrin::jobs
