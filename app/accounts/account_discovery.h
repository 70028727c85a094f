#pragma once
// Finds cloud accounts already configured on this machine: the AWS profile files, the
// credential variables of eight providers and the Google Cloud application-default file.
// It only reads; nothing is stored, tested or logged.
#include <filesystem>
#include <vector>

#include "app/accounts/aws_profile_files.h"
#include "app/accounts/import_candidates.h"

namespace veydrin::accounts {

std::vector<CloudImportCandidate> discover_importable_cloud_accounts(const AwsProfileFiles& aws_files,
                                                                     const env::Environment& environment,
                                                                     const std::filesystem::path& config_dir);

// The candidates as the user interface lists them: secrets in the credentials masked.
std::vector<CloudImportCandidate> mask_import_candidates(std::vector<CloudImportCandidate> candidates);

// The listing hands out masked credentials; importing one sends them back. When `credentials`
// is exactly the masked form of an account discovered now for that provider, its real
// credentials; otherwise `credentials` unchanged.
std::string resolve_discovered_credentials(const std::vector<CloudImportCandidate>& discovered,
                                           std::string_view provider, const std::string& credentials);
// The same for an AWS key pair sent back from the listing: the discovered secret of that key
// when `secret` is its masked form.
std::string resolve_discovered_aws_secret(const std::vector<CloudImportCandidate>& discovered, const std::string& key,
                                          const std::string& secret);

}  // namespace veydrin::accounts
