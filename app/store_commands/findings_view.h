#pragma once
// The results screen's rules over the current findings, kept in the back end so that the window
// asks for the page it shows rather than holding every finding: the review order, the filters
// and search, and the figures of a set (savings, CO2e, priority mix, accounts, actions). They
// give the answers the screen's own functions give for the same findings.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/store/governance_records.h"
#include "app/store/rows_by_finding.h"
#include "app/store_commands/enriched_scan_results.h"
#include "core/json/codec.h"
#include "core/json/writer.h"

namespace veydrin::store_commands {

// The screen's filters. `provider_names` are the value and label of the provider list's row that
// `provider` names (empty when it names none); the provider list is the page's.
struct FindingFilters {
  std::string search;
  std::string provider = "All";
  std::vector<std::string> provider_names;
  std::string account_id;
  std::string resource_type;
  bool delete_only = false;
  std::string owner_id;
  std::string org_unit_id;
};

// What the owner and org unit filters read: each finding's owner by its lifecycle record (that of
// its account, else the one stored without an account), each owner's org unit.
struct FindingsGovernance {
  store::RowsByFinding<store::FindingLifecycleRecord> lifecycle;
  std::unordered_map<std::string, std::optional<std::string>> org_unit_of_owner;
};

struct PriorityCounts {
  std::int64_t urgent = 0;
  std::int64_t high = 0;
  std::int64_t medium = 0;
  std::int64_t low = 0;
};

struct SliceFigures {
  std::int64_t count = 0;
  double savings = 0;
  double co2e_monthly_kg = 0;
  double co2e_annual_kg = 0;
  PriorityCounts priorities;
  std::int64_t accounts = 0;
  std::int64_t deletes = 0;
  std::int64_t rightsizes = 0;
};

// The page of a list of `count` rows that a pager shows for the page asked for: kept within the
// list (a page past the last shows the last; an empty list has one empty page).
struct PageSpan {
  std::int64_t index = 0;
  std::int64_t pages = 1;
  std::size_t first = 0;
  std::size_t size = 0;  // rows on the page
};
PageSpan page_span(std::size_t count, std::int64_t page, std::int64_t page_size);
// Writes a page answer's "page", "pages" and "first" members.
void write_page_span(json::Writer& writer, const PageSpan& span);

// A row's own key: the finding's id and its account id, joined by a NUL.
std::string finding_key(const EnrichedScanResult& finding);
// The monthly CO2e estimate of a finding, from its texts' emission profile and its action.
double co2e_monthly_kg(const EnrichedScanResult& finding);
// The estimate with what it is made of: the profile's key ("default" when none fits), its
// factor in kg per US dollar and month, and the action's multiplier. `texts` is scratch space
// a caller reuses from finding to finding.
struct Co2eEstimate {
  double monthly_kg = 0;
  double factor = 0;
  double multiplier = 0;
  std::string_view profile;
};
Co2eEstimate co2e_estimate(const EnrichedScanResult& finding, std::string& texts);
// Review order: priority, confidence and cost, each highest first; then id by collation; ties
// keep list order. The positions of `findings` in that order.
std::vector<std::size_t> review_order(const std::vector<EnrichedScanResult>& findings);

// The current findings in review order, with what a filter or figure reads of each prepared
// once, so that a search keystroke over a million findings only compares. Findings taken off
// the list (cleaned up or ignored) stay out of every answer. A copy shares the findings and what
// was prepared of them (it costs a bit per finding) and takes findings off its own list only.
class FindingsView {
 public:
  explicit FindingsView(std::vector<EnrichedScanResult> findings);

  // The positions (for `at` and `key_at`) of the findings that pass every filter, in review order.
  std::vector<std::size_t> visible(const FindingFilters& filters, const FindingsGovernance& governance) const;
  SliceFigures figures(std::span<const std::size_t> positions) const;
  // The figures of every finding still on the list.
  const SliceFigures& all_figures() const { return all_figures_; }
  std::size_t size() const { return live_; }
  const EnrichedScanResult& at(std::size_t position) const;
  const std::string& key_at(std::size_t position) const;
  // Every finding the view was built from, in the order given (findings taken off included),
  // shared with the view and its copies.
  std::shared_ptr<const std::vector<EnrichedScanResult>> given() const;
  // Takes the findings of these row keys off the list.
  void remove(const std::unordered_set<std::string>& keys);

 private:
  struct Prepared;
  void refigure();

  std::shared_ptr<const Prepared> prepared_;
  std::vector<bool> removed_;
  std::size_t live_ = 0;
  SliceFigures all_figures_;
};

constexpr auto json_record(json::Type<FindingFilters>) {
  using T = FindingFilters;
  return json::record("FindingFilters", std::tuple{
                                            json::required("search", &T::search),
                                            json::required("provider", &T::provider),
                                            json::required("providerNames", &T::provider_names),
                                            json::required("accountId", &T::account_id),
                                            json::required("resourceType", &T::resource_type),
                                            json::required("deleteOnly", &T::delete_only),
                                            json::required("ownerId", &T::owner_id),
                                            json::required("orgUnitId", &T::org_unit_id),
                                        });
}

constexpr auto json_record(json::Type<PriorityCounts>) {
  using T = PriorityCounts;
  return json::record("PriorityCounts", std::tuple{
                                            json::required("urgent", &T::urgent),
                                            json::required("high", &T::high),
                                            json::required("medium", &T::medium),
                                            json::required("low", &T::low),
                                        });
}

constexpr auto json_record(json::Type<SliceFigures>) {
  using T = SliceFigures;
  return json::record("SliceFigures", std::tuple{
                                          json::required("count", &T::count),
                                          json::required("savings", &T::savings),
                                          json::required("co2eMonthlyKg", &T::co2e_monthly_kg),
                                          json::required("co2eAnnualKg", &T::co2e_annual_kg),
                                          json::required("priorities", &T::priorities),
                                          json::required("accounts", &T::accounts),
                                          json::required("deletes", &T::deletes),
                                          json::required("rightsizes", &T::rightsizes),
                                      });
}

}  // namespace veydrin::store_commands
