#include "app/store/scan_results.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

#include "app/store/audit_log.h"
#include "app/store/row_decoder.h"
#include "app/store/rows_by_finding.h"
#include "app/store/unix_time.h"
#include "core/text/utf8.h"

namespace veydrin::store {
namespace {

void replace_findings(sql::Connection& connection, const std::vector<WastedResource>& findings, std::int64_t now) {
  sql::Statement(connection, "DELETE FROM scanned_resources").run();
  sql::Statement insert(connection,
                        "INSERT INTO scanned_resources (id, provider, region, resource_type, details, "
                        "estimated_monthly_cost, scanned_at, action_type, position, account_id, account_name) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  std::int64_t position = 0;
  for (const WastedResource& finding : findings) {
    insert.run_with(finding.id, finding.provider, finding.region, finding.resource_type, finding.details,
                    finding.estimated_monthly_cost, now, finding.action_type, ++position, finding.account_id,
                    finding.account_name);
  }
}

std::int64_t insert_history(sql::Connection& connection, const std::vector<WastedResource>& findings,
                            double total_waste, std::int64_t resource_count, const std::string& scan_meta_json,
                            std::int64_t now) {
  std::string results_json = json::to_json(findings);
  sql::Statement insert(connection,
                        "INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json, "
                        "scan_meta) VALUES (?, ?, ?, 'completed', ?, ?) RETURNING id");
  insert.bind_all(now, total_waste, resource_count, results_json, scan_meta_json);
  insert.step();
  std::int64_t id = insert.get<std::int64_t>("id");
  insert.run();
  return id;
}

void commit_watched(sql::Connection& connection, sql::Transaction& transaction, FindingsSaveWatch* watch) {
  if (watch) watch->written(connection);
  transaction.commit();
  if (watch) watch->committed(connection);
}

}  // namespace

void save_scan_results(const StorePool& pool, const std::vector<WastedResource>& findings, FindingsSaveWatch* watch) {
  auto connection = pool.acquire();
  sql::Transaction transaction(*connection, sql::Transaction::Mode::Immediate);
  replace_findings(*connection, findings, unix_now());
  commit_watched(*connection, transaction, watch);
}

std::optional<std::int64_t> save_scan_outcome(const StorePool& pool, const std::vector<WastedResource>& findings,
                                              double total_waste, std::int64_t resource_count,
                                              const std::string& scan_meta_json, FindingsSaveWatch* watch) {
  std::int64_t now = unix_now();
  auto connection = pool.acquire();
  sql::Transaction transaction(*connection, sql::Transaction::Mode::Immediate);
  std::optional<std::int64_t> id;
  connection->exec("SAVEPOINT scan_history_row");
  try {
    id = insert_history(*connection, findings, total_waste, resource_count, scan_meta_json, now);
  } catch (const Error& error) {
    // A full disk fails the whole save with SQLite's own words: the findings would not fit
    // either, or would be kept without their history row. SQLite may also have ended the whole
    // transaction already (a full disk or an I/O error while writing), and then there is no
    // savepoint to go back to.
    if (error.full() || !connection->in_transaction()) throw;
    connection->exec("ROLLBACK TO scan_history_row");
  }
  connection->exec("RELEASE scan_history_row");
  replace_findings(*connection, findings, now);
  commit_watched(*connection, transaction, watch);
  return id;
}

namespace {

constexpr std::string_view finding_columns =
    "SELECT id, provider, region, resource_type, details, estimated_monthly_cost, action_type, account_id, "
    "account_name FROM scanned_resources";

std::vector<WastedResource> read_findings(sql::Statement& select, std::size_t expected = 0) {
  // Looked up once for all the rows.
  const auto id = select.column("id"), provider = select.column("provider"), region = select.column("region"),
             resource_type = select.column("resource_type"), details = select.column("details"),
             cost = select.column("estimated_monthly_cost"), action_type = select.column("action_type"),
             account_id = select.column("account_id"), account_name = select.column("account_name");
  std::vector<WastedResource> out;
  out.reserve(expected);
  while (select.step()) {
    out.push_back(
        {.id = select.get_or<std::string>(id, ""),
         .provider = select.get_or<std::string>(provider, ""),
         .region = select.get_or<std::string>(region, ""),
         .resource_type = select.get_or<std::string>(resource_type, ""),
         .details = select.get_or<std::string>(details, ""),
         .estimated_monthly_cost = select.get_or<double>(cost, 0.0),
         .action_type = select.get_or<std::optional<std::string>>(action_type, std::nullopt).value_or(default_action()),
         .account_id = select.get_or<std::optional<std::string>>(account_id, std::nullopt),
         .account_name = select.get_or<std::optional<std::string>>(account_name, std::nullopt)});
  }
  return out;
}

constexpr std::size_t kMaxReaders = 8;

// Text that the read cannot decode reads as its default.
void decodable_or(std::string& text, std::string fallback) {
  if (!text::is_valid_utf8(text)) text = std::move(fallback);
}
void decodable_or_none(std::optional<std::string>& text) {
  if (text && !text::is_valid_utf8(*text)) text.reset();
}

// The rowids [first, last] split into `count` ranges of about the same size, the first open
// below and the last open above, so that together they hold every row whatever was written
// since `first` and `last` were read.
std::vector<std::pair<std::int64_t, std::int64_t>> rowid_ranges(std::int64_t first, std::int64_t last,
                                                                std::size_t count) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  const auto span = static_cast<long double>(last) - static_cast<long double>(first) + 1;
  std::int64_t low = std::numeric_limits<std::int64_t>::min();
  for (std::size_t i = 1; i < count; ++i) {
    const auto bound = first + static_cast<std::int64_t>(span * static_cast<long double>(i) / count);
    ranges.emplace_back(low, bound - 1);
    low = bound;
  }
  ranges.emplace_back(low, std::numeric_limits<std::int64_t>::max());
  return ranges;
}

// Starts a read transaction on each reader that sees the same commit: their snapshots are all
// taken while `writer` holds the store's write lock (which, in WAL mode, every writer of the
// file in any process takes to commit), then the lock is let go. False, with nothing started,
// when another writer holds the lock now: waiting for it would hold up the read.
bool begin_one_snapshot(sql::Connection& writer, std::vector<sql::Connection>& readers) {
  sqlite3_busy_timeout(writer.handle(), 0);
  const bool locked = writer.try_exec("BEGIN IMMEDIATE");
  sqlite3_busy_timeout(writer.handle(), sql::kLockWaitMs);
  if (!locked) return false;
  struct Unlock {
    sql::Connection& writer;
    ~Unlock() { writer.try_exec("ROLLBACK"); }
  } unlock{writer};
  try {
    for (sql::Connection& reader : readers) {
      reader.exec("BEGIN");
      sql::Statement(reader, "SELECT 1 FROM scanned_resources LIMIT 1").run();
    }
  } catch (const Error&) {
    return false;  // the readers' transactions end with them
  }
  return true;
}

// The current findings read on several connections at once, each a range of rowids, all in one
// snapshot; nothing when the read cannot be split (too few rows, or the lock is taken).
std::optional<std::vector<std::vector<WastedResource>>> read_split(const StorePool& pool, sql::Connection& connection,
                                                                   std::size_t rows_per_reader) {
  std::int64_t first = 0, last = 0;
  {
    // Only to split the rowids (read through the key, not the rows): the ranges cover every
    // rowid whatever was written since.
    sql::Statement span(connection, "SELECT MIN(rowid) AS first, MAX(rowid) AS last FROM scanned_resources");
    span.step();
    first = span.get_or<std::int64_t>("first", 0);
    last = span.get_or<std::int64_t>("last", 0);
  }
  // Rowids are the findings' positions, 1 to n as a scan stores them. (Unsigned: no overflow
  // whatever rowids a file holds.)
  const std::size_t rows =
      last < first ? 0 : static_cast<std::size_t>(static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first));
  const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  const std::size_t count = std::min({rows / std::max<std::size_t>(1, rows_per_reader), kMaxReaders, cores});
  if (count < 2) return std::nullopt;
  std::vector<sql::Connection> readers;
  try {
    for (std::size_t i = 0; i < count; ++i) readers.push_back(sql::Connection::open_read_only(pool.path()));
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!begin_one_snapshot(connection, readers)) return std::nullopt;

  const auto ranges = rowid_ranges(first, last, count);
  std::vector<std::vector<WastedResource>> parts(count);
  std::exception_ptr failure;
  std::mutex failure_lock;
  {
    std::vector<std::jthread> reading;
    for (std::size_t i = 0; i < count; ++i) {
      reading.emplace_back([&, i] {
        try {
          std::string query(finding_columns);
          query += " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid";
          sql::Statement select(readers[i], query);
          select.bind_all(ranges[i].first, ranges[i].second);
          // The estimate, within reason: a rowid range need not be full.
          parts[i] = read_findings(select, std::min<std::size_t>(rows / count + 1, 4 * rows_per_reader));
          readers[i].exec("COMMIT");
        } catch (...) {
          const std::scoped_lock hold(failure_lock);
          if (!failure) failure = std::current_exception();
        }
      });
    }
  }
  if (failure) std::rethrow_exception(failure);
  return parts;
}

}  // namespace

void make_as_read_back(WastedResource& finding) {
  for (std::string* text : {&finding.id, &finding.provider, &finding.region, &finding.resource_type, &finding.details})
    decodable_or(*text, "");
  decodable_or(finding.action_type, default_action());
  decodable_or_none(finding.account_id);
  decodable_or_none(finding.account_name);
  // The store keeps a whole number as an integer, and so reads a negative zero back as zero.
  if (finding.estimated_monthly_cost == 0) finding.estimated_monthly_cost = 0.0;
}

std::vector<std::vector<WastedResource>> get_scan_results_in_parts(const StorePool& pool, std::size_t rows_per_reader) {
  auto connection = pool.acquire();
  if (auto split = read_split(pool, *connection, rows_per_reader)) return std::move(*split);
  sql::Statement select(*connection, finding_columns);
  std::vector<std::vector<WastedResource>> parts;
  parts.push_back(read_findings(select));
  return parts;
}

std::vector<WastedResource> get_scan_results(const StorePool& pool) {
  std::vector<std::vector<WastedResource>> parts = get_scan_results_in_parts(pool);
  if (parts.size() == 1) return std::move(parts.front());
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  std::vector<WastedResource> out;
  out.reserve(total);
  for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(out));
  return out;
}

std::vector<WastedResource> get_scan_results_with_ids(const StorePool& pool, const std::vector<std::string>& ids) {
  auto connection = pool.acquire();
  // Appended rather than `std::string(...) + "..."`, which GCC 12 takes for a copy out of bounds.
  std::string query(finding_columns);
  query += " WHERE id IN (SELECT value FROM json_each(?1)) ORDER BY position";
  sql::Statement select(*connection, query);
  select.bind(1, json::to_json(ids));
  return read_findings(select);
}

void clear_scan_results(const StorePool& pool) {
  std::int64_t now = unix_now();
  auto connection = pool.acquire();
  sql::Transaction transaction(*connection, sql::Transaction::Mode::Immediate);
  sql::Statement(*connection, "DELETE FROM scanned_resources").run();
  record_audit_log(*connection, "RESET", "ALL", "Cleared all scan results", now);
  transaction.commit();
}

void mark_resource_handled(const StorePool& pool, const std::string& id, const std::string& provider,
                           const std::optional<std::string>& note, const std::optional<std::string>& account_id) {
  std::int64_t now = unix_now();
  const std::optional<std::string> account = account_key(account_id);
  auto connection = pool.acquire();
  sql::Transaction transaction(*connection, sql::Transaction::Mode::Immediate);
  sql::Statement(*connection,
                 "INSERT OR REPLACE INTO handled_resources (resource_id, provider, handled_at, note, account_id) "
                 "VALUES (?, ?, ?, ?, ?)")
      .bind_all(id, provider, now, note, account)
      .run();
  if (account) {
    sql::Statement(*connection, "DELETE FROM scanned_resources WHERE id = ?1 AND account_id = ?2 AND provider = ?3")
        .bind_all(id, *account, provider)
        .run();
  } else {
    sql::Statement(*connection, "DELETE FROM scanned_resources WHERE id = ?").bind_all(id).run();
  }
  transaction.commit();
}

std::int64_t save_scan_history(const StorePool& pool, const std::vector<WastedResource>& findings, double total_waste,
                               std::int64_t resource_count, const std::string& scan_meta_json) {
  auto connection = pool.acquire();
  return insert_history(*connection, findings, total_waste, resource_count, scan_meta_json, unix_now());
}

std::vector<ScanHistoryItem> get_scan_history(const StorePool& pool) {
  return select_all<ScanHistoryItem>(pool,
                                     "SELECT id, scanned_at, total_waste, resource_count, status, results_json, "
                                     "scan_meta FROM scan_history ORDER BY scanned_at DESC, id DESC");
}

std::optional<std::string> latest_completed_scan_meta(const StorePool& pool) {
  auto connection = pool.acquire();
  sql::Transaction snapshot(*connection);
  sql::Statement latest(*connection,
                        "SELECT id FROM scan_history WHERE status = 'completed' COLLATE NOCASE "
                        "ORDER BY scanned_at DESC, id DESC LIMIT 1");
  if (!latest.step()) return std::nullopt;
  sql::Statement meta(*connection, "SELECT scan_meta FROM scan_history WHERE id = ?");
  meta.bind_all(latest.get<std::int64_t>("id"));
  std::optional<std::string> out = meta.step() ? meta.get<std::optional<std::string>>("scan_meta") : std::nullopt;
  snapshot.commit();
  return out;
}

void delete_scan_history(const StorePool& pool, std::int64_t id) {
  auto connection = pool.acquire();
  sql::Statement(*connection, "DELETE FROM scan_history WHERE id = ?").bind_all(id).run();
}

std::vector<std::string> get_handled_resources(const StorePool& pool) {
  auto connection = pool.acquire();
  sql::Statement select(*connection, "SELECT resource_id FROM handled_resources");
  std::vector<std::string> out;
  while (select.step()) out.push_back(select.get<std::string>("resource_id"));
  return out;
}

std::vector<HandledMark> get_handled_marks(const StorePool& pool) {
  auto connection = pool.acquire();
  sql::Statement select(*connection, "SELECT resource_id, provider, account_id FROM handled_resources");
  std::vector<HandledMark> out;
  while (select.step())
    out.push_back({select.get<std::string>("resource_id"), select.get<std::string>("provider"),
                   select.get<std::optional<std::string>>("account_id")});
  return out;
}

DashboardStats get_stats(const StorePool& pool) {
  DashboardStats stats;
  auto connection = pool.acquire();
  // One snapshot for the three reads, so the totals and the history always agree.
  sql::Transaction snapshot(*connection);
  {
    sql::Statement totals(*connection,
                          "SELECT COALESCE(SUM(estimated_monthly_cost), 0.0) as total, COUNT(*) as count "
                          "FROM scanned_resources");
    totals.step();
    stats.total_savings = totals.get_or<double>("total", 0.0);
    stats.wasted_resource_count = totals.get_or<std::int64_t>("count", 0);
  }
  {
    sql::Statement count(*connection, "SELECT COUNT(*) as count FROM cleanup_history");
    count.step();
    stats.cleanup_count = count.get_or<std::int64_t>("count", 0);
  }
  sql::Statement history(*connection, "SELECT cleaned_at, saved_amount FROM cleanup_history ORDER BY cleaned_at ASC");
  double running = 0;
  while (history.step()) {
    running += history.get_or<double>("saved_amount", 0.0);
    stats.history.push_back({history.get_or<std::int64_t>("cleaned_at", 0), running});
  }
  snapshot.commit();
  return stats;
}

}  // namespace veydrin::store
