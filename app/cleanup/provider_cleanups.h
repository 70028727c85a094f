#pragma once
// What a provider's cleanup gets and answers. The confirmed cleanup finds the row of a finding's
// provider text ("AWS", "Azure" ...; exact) in providers::provider_cleanups(), built from the
// provider descriptions (app/providers). A row deletes or releases one finding in its cloud and
// says whether it was cleaned (to be recorded) or skipped (left alone, no message); a failure
// throws its text. A provider with no row is skipped.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/jobs/attribution.h"
#include "app/store/cloud_profiles.h"
#include "app/store/store_pool.h"
#include "core/env/environment.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"

namespace veydrin::cleanup {

// Where the cleanup's requests go and what they read: the public endpoints and the process
// overlay at start-up; tests point them at 127.0.0.1.
struct CleanupEndpoints {
  env::Environment* environment = nullptr;  // the process overlay when null
  std::string extra_ca_file;                // tests trust their own CA
  net::EndpointOverrides endpoints;         // by provider key and service (AWS: service prefix)
};

// What one command hands every row: its store, the saved accounts and the newest completed
// scan's attribution, read once per command.
struct CleanupContext {
  const store::StorePool& pool;
  const std::vector<store::CloudProfile>& accounts;
  const jobs::AttributionMap& attribution;
  env::Environment& environment;
  const CleanupEndpoints& endpoints;
};

enum class CleanupOutcome { cleaned, skipped };

using ProviderCleanup = CleanupOutcome (*)(const CleanupContext& context, const WastedResource& finding);

struct ProviderCleanupRow {
  std::string_view provider;  // the finding's provider text
  ProviderCleanup clean;
};

}  // namespace veydrin::cleanup
