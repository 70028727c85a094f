#pragma once
// The display label of a provider, as messages, progress texts and monitor rows show it: the
// label its description gives (app/providers/<name>.cpp), found by the key that a key, a label
// or another wording of it normalises to.
#include <string>
#include <string_view>

#include "app/jobs/attribution.h"
#include "app/store/cloud_profiles.h"

namespace veydrin::providers {

// The label of the description whose key the text normalises to ("Google Cloud (GCP)" is also
// read as "gcp"'s); otherwise a text holding white space or a capital letter as it stands, and
// any other text ("aws_local", "vultr") made of its pieces, each capitalised, joined by blanks.
std::string provider_label(std::string_view text);

// The name findings of a saved account carry: "Azure (Production)".
jobs::ScanFindingAttribution cloud_account_attribution(const store::CloudProfile& account);

}  // namespace veydrin::providers
