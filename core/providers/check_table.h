#pragma once
// One provider's checks in one table, the one source of the two sequences that run them: the
// scanner's whole scan (`scan()`, every check in its own order) and the scan's steps
// (app/providers/<name>.cpp), which may leave a check out and run the rest in another order.
// A row holds the rule its findings come under (with the catalogue's texts), the check, its
// place in each sequence and what its step announces; rows stand in the order the rule catalogue
// seeds their rules, which reads them through rules_of(). Where one rule gates two checks, the
// second row names the rule by its id alone, right below the row that catalogues it. The last
// member says what a confirmed cleanup does with the row's findings, so the cleanup of a kind
// is chosen where the check that makes it is declared.
#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/scan_rule.h"
#include "core/model/wasted_resource.h"

namespace veydrin {

// A check as a table's row names it (a plain lambda or function over the scanner): what it found
// and what it could not judge.
template <class Scanner>
using ScannerCheck = CheckResult (*)(const Scanner&);

// A check named as the scanner's member, for callers that name a scanner's checks one by one
// (the monitor's live checks).
template <class Scanner>
using MemberCheck = CheckResult (Scanner::*)() const;

// What a check's step announces and how its failure is kept, as its row says and its step runs.
struct StepTexts {
  std::string_view progress;  // "{}" takes the account name; empty: the step announces nothing
  // A failure is kept as a record naming the resource type and the API below (log line,
  // classification, "app_scan_error"); otherwise it is one plain log line,
  // "scan check failed: {error}".
  bool failure_record = false;
  std::string_view res_type = {};
  std::string_view api = {};
};

// What a cleanup operation did with one finding: cleaned it, or left it with the reason in the
// user's words ("in use: attached to i-0abc", "no longer found"). A refusal of the provider throws
// its text (net::Error / std::runtime_error) and is a failure.
struct CleanupResult {
  bool cleaned = false;
  std::string reason;  // why it was left; empty when cleaned
};

// One kind of finding a confirmed cleanup can remove: the display text its check writes
// (`resource_type`, compared exactly) and the operation. The operation reads the resource again
// in the finding's own account and region (the scanner it is given is made for them), runs the
// check's own judgement on what it reads, and deletes only when that still gives DELETE.
template <class Scanner>
struct CleanupOperation {
  std::string_view resource_type;
  CleanupResult (*clean)(const Scanner& scanner, const WastedResource& finding);
};

// The two answers of a row without an operation (see RowCleanup).
struct NoDeleteAdvice {};
struct NoCleanupOperation {};
inline constexpr NoDeleteAdvice kNoDeleteAdvice{};
inline constexpr NoCleanupOperation kNoCleanupOperation{};

// What a confirmed cleanup does with a row's findings, one of:
//   kNoDeleteAdvice      its findings never carry DELETE advice
//   kNoCleanupOperation  they may carry DELETE, but nothing here deletes them ("not offered")
//   a CleanupOperation   DELETE findings are cleaned by it
// It has no default, so a row without it does not build.
template <class Scanner>
class RowCleanup {
 public:
  constexpr RowCleanup(NoDeleteAdvice) {}                            // NOLINT: rows name the constants
  constexpr RowCleanup(NoCleanupOperation) : gives_delete_(true) {}  // NOLINT: as above
  constexpr RowCleanup(const CleanupOperation<Scanner>& operation)   // NOLINT: as above
      : gives_delete_(true), operation_(&operation) {}

  constexpr bool gives_delete() const { return gives_delete_; }
  constexpr const CleanupOperation<Scanner>* operation() const { return operation_; }  // null when none

 private:
  bool gives_delete_ = false;
  const CleanupOperation<Scanner>* operation_ = nullptr;
};

template <class Scanner>
struct CheckRow {
  using ScannerType = Scanner;

  ScanRule rule;
  ScannerCheck<Scanner> check;
  std::size_t scan_position;  // its place in the whole scan, from 1; 0: not part of it
  std::size_t step_position;  // its place among the scan's steps, from 1; 0: not a step
  StepTexts step;
  RowCleanup<Scanner> cleanup;
};

// The rules a table catalogues, in its rows' order, read as a span.
template <std::size_t Capacity>
struct TableRules {
  std::array<ScanRule, Capacity> rules{};
  std::size_t count = 0;

  constexpr operator std::span<const ScanRule>() const {  // NOLINT: the catalogue lists spans
    return {rules.data(), count};
  }
};

// The rules of a table's rows, in their order (the catalogue's). A row whose rule the row above
// already catalogues adds none and must carry no texts of its own; a row without a title must
// be such a row. Either mistake fails the build where the table's rules are constant.
template <class Scanner, std::size_t N>
constexpr TableRules<N> rules_of(const CheckRow<Scanner> (&table)[N]) {
  TableRules<N> out;
  for (std::size_t i = 0; i < N; ++i) {
    const ScanRule& rule = table[i].rule;
    if (i > 0 && rule.id == table[i - 1].rule.id) {
      if (!rule.title.empty() || !rule.description.empty() || rule.default_params != ScanRule{}.default_params)
        throw "a row under the rule of the row above repeats its texts";
      continue;
    }
    if (rule.title.empty()) throw "a row without a title is not under the rule of the row above";
    out.rules[out.count++] = rule;
  }
  return out;
}

// Whether each sequence's positions run 1, 2, ... without a gap or a place taken twice.
template <class Scanner, std::size_t N>
constexpr bool positions_are_in_sequence(const CheckRow<Scanner> (&table)[N]) {
  for (auto position : {&CheckRow<Scanner>::scan_position, &CheckRow<Scanner>::step_position}) {
    std::size_t count = 0;
    for (const auto& row : table) count += row.*position != 0;
    for (std::size_t place = 1; place <= count; ++place) {
      std::size_t holders = 0;
      for (const auto& row : table) holders += row.*position == place;
      if (holders != 1) return false;
    }
  }
  return true;
}

// Whether the operations a table's rows name are whole and tell their kinds apart: each has a
// kind and a function, and no two different operations clean the same kind (two rows may share
// one operation). Checked by the tables' test, not at compile time: a build under the
// undefined-behaviour sanitizer cannot compare addresses in a constant expression.
template <class Scanner, std::size_t N>
bool cleanup_kinds_are_distinct(const CheckRow<Scanner> (&table)[N]) {
  for (const auto& row : table) {
    const CleanupOperation<Scanner>* operation = row.cleanup.operation();
    if (!operation) continue;
    if (operation->resource_type.empty() || !operation->clean) return false;
    for (const auto& other : table)
      if (other.cleanup.operation() && other.cleanup.operation() != operation &&
          other.cleanup.operation()->resource_type == operation->resource_type)
        return false;
  }
  return true;
}

// The cleanup of a finding's kind (`resource_type`, compared exactly) among the operations a
// table's rows name; null when none cleans it.
template <class Scanner, std::size_t N>
const CleanupOperation<Scanner>* cleanup_operation_of(const CheckRow<Scanner> (&table)[N],
                                                      std::string_view resource_type) {
  for (const auto& row : table)
    if (row.cleanup.operation() && row.cleanup.operation()->resource_type == resource_type)
      return row.cleanup.operation();
  return nullptr;
}

// The kinds a table's operations clean, each once, in the rows' order.
template <class Scanner, std::size_t N>
std::vector<std::string_view> cleanup_kinds_of(const CheckRow<Scanner> (&table)[N]) {
  std::vector<std::string_view> kinds;
  for (const auto& row : table)
    if (row.cleanup.operation() && std::ranges::find(kinds, row.cleanup.operation()->resource_type) == kinds.end())
      kinds.push_back(row.cleanup.operation()->resource_type);
  return kinds;
}

// The rows that take part in a sequence (`position` is scan_position or step_position), by
// their place in it.
template <class Scanner, std::size_t N>
std::vector<const CheckRow<Scanner>*> rows_in_order(const CheckRow<Scanner> (&table)[N],
                                                    std::size_t CheckRow<Scanner>::*position) {
  std::vector<const CheckRow<Scanner>*> rows;
  for (const auto& row : table)
    if (row.*position != 0) rows.push_back(&row);
  std::ranges::sort(rows, {}, [position](const CheckRow<Scanner>* row) { return row->*position; });
  return rows;
}

// Runs one check and appends what it found; a failing check adds nothing and never fails the
// whole, and what a check could not judge is left out.
template <class Check>
void add_findings_of(std::vector<WastedResource>& out, const Check& check) {
  try {
    auto findings = check().found;
    out.insert(out.end(), std::make_move_iterator(findings.begin()), std::make_move_iterator(findings.end()));
  } catch (const std::exception&) {
    // dropped: the whole scan reports what could be read
  }
}

// The whole scan of a table: every row with a scan position, in that order.
template <class Scanner, std::size_t N>
std::vector<WastedResource> run_whole_scan(const Scanner& scanner, const CheckRow<Scanner> (&table)[N]) {
  std::vector<WastedResource> out;
  for (const auto* row : rows_in_order(table, &CheckRow<Scanner>::scan_position))
    add_findings_of(out, [&] { return row->check(scanner); });
  return out;
}

}  // namespace veydrin
