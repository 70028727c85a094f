#pragma once
// Which accounts a scan covers, and the short list of accounts whose credential pre-check
// failed. Two kinds of account exist: saved cloud accounts (one row each) and profiles of the
// AWS profile files, named in selections by "aws_local:" followed by the profile name. An
// absent selection and an empty one are different: absent scans the named AWS profile, empty
// scans no AWS profile; both scan every saved account.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/accounts/aws_profile_files.h"
#include "app/store/cloud_profiles.h"

namespace veydrin::jobs {

using Selection = std::optional<std::vector<std::string>>;

inline constexpr std::string_view aws_local_prefix = "aws_local:";

// The AWS profile names to scan, in selection order; duplicates are kept.
std::vector<std::string> resolve_aws_profiles_to_scan(const Selection& selection,
                                                      const std::optional<std::string>& aws_profile);

struct AwsLocalProfile {
  std::string region;
  std::string key;
  std::string secret;

  bool operator==(const AwsLocalProfile&) const = default;
};
// Profile name to its region and keys; a later profile of the same name replaces an earlier one.
std::map<std::string, AwsLocalProfile> build_aws_local_profile_map(std::vector<accounts::AwsProfile> profiles);

// The saved accounts to scan, in their own order.
std::vector<store::CloudProfile> filter_cloud_profiles_by_selection(std::vector<store::CloudProfile> profiles,
                                                                    const Selection& selection);

// One line of at most 220 characters plus "...": white space runs become single blanks.
std::string compact_scan_error(std::string_view error);

// "{label}: {compacted error}" for the first six accounts whose credential check failed.
class CredentialFailures {
 public:
  static constexpr std::size_t capacity = 6;
  void push(std::string_view account_label, std::string_view error);
  // The first three joined by " | ", then " | +{n} more"; none for an empty list.
  std::optional<std::string> summary() const;
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

}  // namespace veydrin::jobs
