#pragma once
// The S3-compatible storage services: a member's steps and the scanner a saved account makes.
#include <span>
#include <vector>

#include "app/providers/provider_description.h"
#include "core/providers/s3_compatible/store_scanner.h"

namespace veydrin::providers {

std::span<const scan::Step<s3_compatible::StoreScanner>> store_steps(const s3_compatible::StoreMember& member);

// The member's scanner from the account's credentials: the text members access_key, secret_key,
// region and endpoint; a member that is missing or not a text counts as absent (an absent region
// is the member's default), and text that is not JSON leaves all four absent.
s3_compatible::StoreScanner build_store_scanner(const s3_compatible::StoreMember& member,
                                                const scan::ScannerInputs& inputs);

// One description per member of the store table.
std::vector<ProviderDescription> describe_s3_compatible_stores();

}  // namespace veydrin::providers
