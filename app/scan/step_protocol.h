#pragma once
// One step is one check of one account: skipped unless the account's enabled rules admit its
// rule, announced with a "scan-progress" event, awaited, counted, and on failure reported plainly
// (a log line) or as a failure record (log line, classification, "app_scan_error").
//
// A provider takes part in scans through its description (app/providers): a builder that makes
// its scanner from the account's credentials (throwing a clear text when it cannot), and its
// ordered table of steps (rule id, progress text, check, report kind, res_type, api). The account
// loop, counting, attribution and proxy handling stay here for every provider.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/accounts/proxy_route.h"
#include "app/scan/rule_gating.h"
#include "core/model/check_result.h"
#include "core/model/scan_policy.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/route.h"
#include "core/providers/check_table.h"

namespace veydrin::env {
class Environment;
}

namespace veydrin::scan {

struct ScanState;

struct AccountRun;

// One step of a provider's scan: its rule, what it announces and how its failure is kept (the
// same texts as its check table's row), and its check.
template <class Scanner>
struct Step {
  std::string_view rule_id;
  StepTexts texts;
  ScannerCheck<Scanner> check = nullptr;
  // A step that gates, counts and reports on its own (one check over several calls); `check`
  // is then unused.
  void (*run_whole)(AccountRun&, const Step&, const Scanner&) = nullptr;
};

// A step of a table that gates, counts and reports on its own (Step::run_whole), named by its
// row's rule; the row's check is then what the whole scan runs.
template <class Scanner>
struct WholeRunStep {
  std::string_view rule_id;
  void (*run_whole)(AccountRun&, const Step<Scanner>&, const Scanner&);
};

// The steps of a provider's check table (core/providers/check_table.h): its rows that have a
// step position, in that order, each announcing and reporting as its row says, or running on its
// own where `whole_runs` names its rule.
template <const auto& table, std::size_t WholeRuns = 0>
constexpr auto steps_of(const std::array<WholeRunStep<typename std::remove_cvref_t<decltype(table[0])>::ScannerType>,
                                         WholeRuns>& whole_runs = {}) {
  using Row = std::remove_cvref_t<decltype(table[0])>;
  constexpr auto count =
      static_cast<std::size_t>(std::ranges::count_if(table, [](const Row& row) { return row.step_position != 0; }));
  static_assert(positions_are_in_sequence(table));
  std::array<Step<typename Row::ScannerType>, count> steps{};
  for (const Row& row : table) {
    if (row.step_position == 0) continue;
    steps[row.step_position - 1] = {row.rule.id, row.step, row.check};
  }
  for (const auto& whole : whole_runs) {
    const auto step = std::ranges::find(steps, whole.rule_id, &Step<typename Row::ScannerType>::rule_id);
    if (step == steps.end()) throw "a whole-run step names a rule that has no step";  // fails the build
    step->run_whole = whole.run_whole;
  }
  return steps;
}

// The account a step runs for, and the scan it adds to.
struct AccountRun {
  ScanState& scan;
  std::string provider_key;    // as stored
  std::string provider_label;  // its display label, which heads a failure's message
  std::string account_name;    // the saved account's name, or the AWS profile name
  EnabledRules rules;
  accounts::ProxyRoute proxy;
  // AWS profiles: the raw text of a failure record is the whole cause chain, and its usage event
  // is stored before the next step rather than on the side.
  bool aws_profile = false;
};

// Gate, announce, await, count and report one check. A check that left something unjudged is
// counted as failed, reported with unjudged_text and kept in the scan's check failures; its
// findings count as well.
void run_step(AccountRun& account, std::string_view rule_id, const StepTexts& texts,
              const std::function<CheckResult()>& check);

template <class Scanner>
void run_steps(AccountRun& account, std::span<const Step<Scanner>> steps, const Scanner& scanner) {
  for (const auto& step : steps) {
    if (step.run_whole)
      step.run_whole(account, step, scanner);
    else
      run_step(account, step.rule_id, step.texts, [&] { return step.check(scanner); });
  }
}

// What a provider's builder gets to make its scanner for one account.
struct ScannerInputs {
  const std::string& credentials;  // the saved account's text, as stored
  ScanPolicy policy;               // the account's thresholds
  net::Route route;                // the account's proxy
  std::string extra_ca_file;       // tests trust their own CA
  const env::Environment& environment;
  net::EndpointOverrides endpoints = {};  // tests point providers at 127.0.0.1
};

// A provider's scan of one account: `run` builds the scanner and runs the provider's steps, and
// throws (before any step) when the scanner cannot be built from the credentials; `rule_ids`
// names the rules of its steps, in the order they run. Empty: the provider is not scanned.
struct ProviderScan {
  std::function<void(AccountRun&, const ScannerInputs&)> run;
  std::vector<std::string_view> rule_ids;

  explicit operator bool() const { return static_cast<bool>(run); }
  void operator()(AccountRun& account, const ScannerInputs& inputs) const { run(account, inputs); }
};

// The rules of a step table, in the order its steps run.
template <class Scanner>
std::vector<std::string_view> step_rule_ids(std::span<const Step<Scanner>> steps) {
  std::vector<std::string_view> ids;
  for (const auto& step : steps) ids.push_back(step.rule_id);
  return ids;
}

template <class Scanner>
ProviderScan provider_scan(Scanner (*build)(const ScannerInputs&), std::span<const Step<Scanner>> steps) {
  return {[build, steps](AccountRun& account, const ScannerInputs& inputs) {
            const Scanner scanner = build(inputs);
            run_steps(account, steps, scanner);
          },
          step_rule_ids(steps)};
}

// Provider key -> its scan; an empty entry is a provider whose scanning is not built yet. The
// program's table is providers::provider_scans().
using ProviderScanTable = std::map<std::string, ProviderScan, std::less<>>;

// The text of an exception and of every exception nested in it, outermost first, joined by ": ".
std::string cause_chain_text(const std::exception& error);

}  // namespace veydrin::scan
