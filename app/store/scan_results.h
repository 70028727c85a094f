#pragma once
// What scans find: the current findings (replaced as a whole by each scan), one history row
// per finished scan, the findings marked as handled, and the dashboard totals.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/store/store_pool.h"
#include "core/json/codec.h"
#include "core/model/wasted_resource.h"

namespace veydrin::store {

struct ScanHistoryItem {
  std::int64_t id = 0;
  std::int64_t scanned_at = 0;
  double total_waste = 0;
  std::int64_t resource_count = 0;
  std::string status;
  std::string results_json;              // the scan's findings as a JSON array
  std::optional<std::string> scan_meta;  // the scan's summary as JSON text; absent on old rows

  bool operator==(const ScanHistoryItem&) const = default;
};

// One cleanup on the dashboard's savings curve; JSON form [cleaned_at, running_total].
struct CleanupPoint {
  std::int64_t cleaned_at = 0;
  double running_total = 0;

  bool operator==(const CleanupPoint&) const = default;
};

struct DashboardStats {
  double total_savings = 0;
  std::int64_t wasted_resource_count = 0;
  std::int64_t cleanup_count = 0;
  std::vector<CleanupPoint> history;  // ascending cleaned_at

  bool operator==(const DashboardStats&) const = default;
};

// Looks on at a save of the findings, on the saving connection: once they are written (the
// store's write lock held, the commit still to come) and once they are committed (the
// connection not yet given back to the pool). Neither is called when the save fails.
class FindingsSaveWatch {
 public:
  virtual ~FindingsSaveWatch() = default;
  virtual void written(sql::Connection& connection) = 0;
  virtual void committed(sql::Connection& connection) = 0;
};

// Replaces the current findings with `findings`, in one transaction; findings that share an
// id are all kept. On failure the previous list stays.
void save_scan_results(const StorePool& pool, const std::vector<WastedResource>& findings,
                       FindingsSaveWatch* watch = nullptr);
// Makes a finding what a read of the current findings gives back once it is saved: the values the
// store keeps as they are, those it cannot keep as the read decodes them. In place: at a large
// account's scale a copy or move per finding shows.
void make_as_read_back(WastedResource& finding);
// The current findings in the order they were saved. A value that cannot be decoded reads as
// its default (empty text, 0.0, "DELETE" for action_type); so does a NULL action_type.
std::vector<WastedResource> get_scan_results(const StorePool& pool);
// The same list in parts which, joined in order, are that list: at a large account's scale it is
// read on several connections at once, a part each (a range of at least `rows_per_reader`
// findings), all in one snapshot of the store. A small list, or one read while another writer
// holds the store's lock, is one part read on one connection.
inline constexpr std::size_t kRowsPerFindingsReader = 32'768;
std::vector<std::vector<WastedResource>> get_scan_results_in_parts(
    const StorePool& pool, std::size_t rows_per_reader = kRowsPerFindingsReader);
// The current findings whose id is one of `ids`, read the same way, in the same order.
std::vector<WastedResource> get_scan_results_with_ids(const StorePool& pool, const std::vector<std::string>& ids);
// Empties the current findings and records it ("RESET", "ALL") in one transaction. Handled
// marks, history, cleanups and metrics stay.
void clear_scan_results(const StorePool& pool);
// Records `id` as handled (replacing an earlier mark of the same key) and drops its current
// findings, in one transaction: a failure leaves neither the mark nor the removal. With an
// account the mark and the removal are the finding's of that account and provider alone
// (rows_by_finding.h); without one, every finding of that id (as marks have always been).
void mark_resource_handled(const StorePool& pool, const std::string& id, const std::string& provider,
                           const std::optional<std::string>& note,
                           const std::optional<std::string>& account_id = std::nullopt);

// Appends a finished scan with status "completed"; answers the new row's id. `scan_meta_json`
// is the summary's compact JSON text.
std::int64_t save_scan_history(const StorePool& pool, const std::vector<WastedResource>& findings, double total_waste,
                               std::int64_t resource_count, const std::string& scan_meta_json);
// A finished scan in one transaction: its history row and the current findings. A history row
// that alone cannot be inserted is left out (the answer is then absent) and the findings are still
// saved; when the findings cannot be replaced, or the disk is full, neither is kept and the
// store's error is thrown.
std::optional<std::int64_t> save_scan_outcome(const StorePool& pool, const std::vector<WastedResource>& findings,
                                              double total_waste, std::int64_t resource_count,
                                              const std::string& scan_meta_json, FindingsSaveWatch* watch = nullptr);
// Every stored scan, newest first (of two stored in the same second, the later-inserted first);
// one undecodable row fails the call.
std::vector<ScanHistoryItem> get_scan_history(const StorePool& pool);
// The `scan_meta` of the newest scan whose status reads "completed" in any ASCII case; none
// when there is no such scan or it has no summary. Reads only that row's summary, however many
// scans the history holds.
std::optional<std::string> latest_completed_scan_meta(const StorePool& pool);
// Removes one history row; an unknown id changes nothing.
void delete_scan_history(const StorePool& pool, std::int64_t id);

std::vector<std::string> get_handled_resources(const StorePool& pool);

// A handled mark as the scan reads it to leave its findings out.
struct HandledMark {
  std::string resource_id;
  std::string provider;
  std::optional<std::string> account_id;  // absent: the mark is every finding's of its id
};
std::vector<HandledMark> get_handled_marks(const StorePool& pool);

DashboardStats get_stats(const StorePool& pool);

constexpr auto json_record(json::Type<ScanHistoryItem>) {
  using T = ScanHistoryItem;
  return json::record("ScanHistoryItem", std::tuple{
                                             json::required("id", &T::id),
                                             json::required("scanned_at", &T::scanned_at),
                                             json::required("total_waste", &T::total_waste),
                                             json::required("resource_count", &T::resource_count),
                                             json::required("status", &T::status),
                                             json::required("results_json", &T::results_json),
                                             json::optional("scan_meta", &T::scan_meta),
                                         });
}

constexpr auto json_record(json::Type<DashboardStats>) {
  using T = DashboardStats;
  return json::record("DashboardStats", std::tuple{
                                            json::required("total_savings", &T::total_savings),
                                            json::required("wasted_resource_count", &T::wasted_resource_count),
                                            json::required("cleanup_count", &T::cleanup_count),
                                            json::required("history", &T::history),
                                        });
}

}  // namespace veydrin::store

template <>
struct veydrin::json::Codec<veydrin::store::CleanupPoint> {
  static store::CleanupPoint read(Source& s) {
    if (s.peek() != Token::Array) s.fail_invalid_type("a tuple of size 2");
    store::CleanupPoint point;
    s.begin_array();
    read_members(
        s,
        [&] {
          if (!s.next_element()) throw Error::invalid_length(0, "a tuple of size 2");
          point.cleaned_at = Codec<std::int64_t>::read(s);
          if (!s.next_element()) throw Error::invalid_length(1, "a tuple of size 2");
          point.running_total = Codec<double>::read(s);
        },
        [&] { s.end_array(); });
    return point;
  }
  static void write(Writer& w, const store::CleanupPoint& point) {
    w.begin_array();
    w.integer(point.cleaned_at);
    w.number(point.running_total);
    w.end_array();
  }
};
