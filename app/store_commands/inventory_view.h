#pragma once
// The resource inventory's rules over the current findings, kept in the back end so that the
// window asks for the slice it shows rather than holding every finding: the provider rows (from
// the monitor inventory and the findings), the detail rows under the provider, account and
// search filters in their stored order, their row keys, the account concentration and the
// slice's waste. They give the answers the screen's own functions give for the same findings.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "app/store_commands/enriched_scan_results.h"
#include "core/json/codec.h"

namespace veydrin::store_commands {

// A row of the page's provider list: the value a provider key resolves to and its label.
struct ProviderOption {
  std::string value;
  std::string label;
  bool operator==(const ProviderOption&) const = default;
};

// What the provider rows read of a monitor inventory row.
struct InventoryMetricRow {
  std::optional<std::string> provider;
  std::optional<std::string> resource_type;
  std::optional<std::string> source;
  bool operator==(const InventoryMetricRow&) const = default;
};

struct InventoryProviderRow {
  std::string provider_key;
  std::string provider_label;
  std::int64_t resource_count = 0;
  double estimated_cost = 0;
  std::int64_t waste_count = 0;
  double waste_amount = 0;
  double quantity_ratio = 0;
  double amount_ratio = 0;
};

// The slice: the provider keys ticked (none means every provider), the account card chosen ("" for
// none) and the search.
struct InventoryFilter {
  std::vector<std::string> providers;
  std::string account;
  std::string search;
};

// An account card: the account's key and label, its findings, waste and providers in the slice.
struct InventoryAccount {
  std::string key;
  std::string label;
  std::int64_t findings = 0;
  double waste = 0;
  std::int64_t providers = 0;
};

// Resolves a provider text as findings, accounts or files carry it to the page's provider key
// (lower case letters and digits of the list's value it matches), and names it.
class ProviderKeys {
 public:
  explicit ProviderKeys(std::vector<ProviderOption> options);
  // "unknown" for an empty text; "" for a text with no letter or digit that matches no row.
  std::string key_of(std::string_view provider) const;
  std::string label_of(std::string_view key, std::string_view text) const;

 private:
  std::vector<ProviderOption> options_;
  std::vector<std::string> value_tokens_;
  std::vector<std::string> label_tokens_;
};

// The current findings in their stored order with what the inventory's filters read of each
// prepared once, and the provider rows of those findings and the monitor inventory.
class InventoryView {
 public:
  InventoryView(std::vector<EnrichedScanResult> findings, std::span<const InventoryMetricRow> metrics,
                std::vector<ProviderOption> options);
  // Over findings shared with another view (the results view's read): they are not copied.
  InventoryView(std::shared_ptr<const std::vector<EnrichedScanResult>> findings,
                std::span<const InventoryMetricRow> metrics, std::vector<ProviderOption> options);

  // In the order the providers first appear, monitor rows first.
  const std::vector<InventoryProviderRow>& providers() const { return providers_; }
  // The positions of the findings in the slice, in stored order.
  std::vector<std::size_t> details(const InventoryFilter& filter) const;
  // The key of the finding at `position` as the slice's row `index`: it holds the row's place,
  // so a row that moves in the slice loses its key.
  std::string row_key(std::size_t position, std::size_t index) const;
  // The slice's accounts, most waste first (ties in first-appearance order), the first six.
  std::vector<InventoryAccount> accounts(std::span<const std::size_t> positions) const;
  double waste(std::span<const std::size_t> positions) const;
  std::span<const EnrichedScanResult> findings() const { return *findings_; }

 private:
  std::shared_ptr<const std::vector<EnrichedScanResult>> findings_;
  std::vector<std::string> provider_key_;  // by finding
  std::vector<std::string> search_text_;   // the searched texts, lower-cased, a space between them
  std::vector<InventoryProviderRow> providers_;
};

constexpr auto json_record(json::Type<ProviderOption>) {
  using T = ProviderOption;
  return json::record("ProviderOption",
                      std::tuple{json::required("value", &T::value), json::required("label", &T::label)});
}

constexpr auto json_record(json::Type<InventoryMetricRow>) {
  using T = InventoryMetricRow;
  return json::record("InventoryMetricRow", std::tuple{
                                                json::optional("provider", &T::provider),
                                                json::optional("resource_type", &T::resource_type),
                                                json::optional("source", &T::source),
                                            });
}

constexpr auto json_record(json::Type<InventoryProviderRow>) {
  using T = InventoryProviderRow;
  return json::record("InventoryProviderRow", std::tuple{
                                                  json::required("providerKey", &T::provider_key),
                                                  json::required("providerLabel", &T::provider_label),
                                                  json::required("resourceCount", &T::resource_count),
                                                  json::required("estimatedCost", &T::estimated_cost),
                                                  json::required("wasteCount", &T::waste_count),
                                                  json::required("wasteAmount", &T::waste_amount),
                                                  json::required("quantityRatio", &T::quantity_ratio),
                                                  json::required("amountRatio", &T::amount_ratio),
                                              });
}

constexpr auto json_record(json::Type<InventoryFilter>) {
  using T = InventoryFilter;
  return json::record("InventoryFilter", std::tuple{
                                             json::required("providers", &T::providers),
                                             json::required("account", &T::account),
                                             json::required("search", &T::search),
                                         });
}

constexpr auto json_record(json::Type<InventoryAccount>) {
  using T = InventoryAccount;
  return json::record("InventoryAccount", std::tuple{
                                              json::required("key", &T::key),
                                              json::required("label", &T::label),
                                              json::required("findings", &T::findings),
                                              json::required("waste", &T::waste),
                                              json::required("providers", &T::providers),
                                          });
}

}  // namespace veydrin::store_commands
