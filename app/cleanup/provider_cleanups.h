#pragma once
// What a provider's cleanup gets and answers. The confirmed cleanup finds the row of a finding's
// provider text ("AWS", "Azure" ...; exact) in providers::provider_cleanups(), built from the
// provider descriptions (app/providers). A row runs the cleanup operation its provider's check
// rows name for the finding's kind (core/providers/check_table.h) in the finding's own account
// and says what it did: cleaned (to be recorded), left with the reason, or nothing when no
// operation here takes the kind (not offered); a failure throws its text. A provider with no row
// offers nothing.
#include <algorithm>
#include <map>
#include <optional>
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
#include "core/providers/check_table.h"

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

// The operation's result for the finding, or nullopt when its kind is not offered here.
using ProviderCleanup = std::optional<CleanupResult> (*)(const CleanupContext& context, const WastedResource& finding);

// The kinds of finding a provider's cleanup takes: those its check rows name operations for, or
// every kind (the program's own findings, which are only recorded).
struct OfferedKinds {
  std::vector<std::string_view> resource_types;  // compared exactly
  bool every_kind = false;

  bool offers(std::string_view resource_type) const {
    return every_kind || std::ranges::find(resource_types, resource_type) != resource_types.end();
  }
};

struct ProviderCleanupRow {
  std::string_view provider;  // the finding's provider text
  ProviderCleanup clean;
  OfferedKinds offered;
};

// The row for a provider text (exact), or null.
inline const ProviderCleanupRow* find_provider_cleanup(std::span<const ProviderCleanupRow> rows,
                                                       std::string_view provider) {
  auto row = std::ranges::find(rows, provider, &ProviderCleanupRow::provider);
  return row == rows.end() ? nullptr : &*row;
}

}  // namespace veydrin::cleanup
