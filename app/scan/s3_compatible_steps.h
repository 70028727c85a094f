#pragma once
// The steps of the S3-compatible store accounts: for every member of the store table, its four
// bucket checks under rule ids made from its key, announced with its progress name.
#include <span>

#include "app/scan/step_protocol.h"
#include "core/providers/s3_compatible/store_scanner.h"

namespace veydrin::scan {

std::span<const Step<s3_compatible::StoreScanner>> store_steps(const s3_compatible::StoreMember& member);

// The member's scanner from the account's credentials: the text members access_key, secret_key,
// region and endpoint; a member that is missing or not a text counts as absent (an absent region
// is the member's default), and text that is not JSON leaves all four absent.
s3_compatible::StoreScanner build_store_scanner(const s3_compatible::StoreMember& member, const ScannerInputs& inputs);

// The member's row of the provider scan table.
ProviderScan store_scan(const s3_compatible::StoreMember& member);

}  // namespace veydrin::scan
