#include "app/scan/step_protocol.h"

#include <exception>

#include "app/accounts/credential_forms.h"
#include "app/base/runtime.h"
#include "app/scan/scan_state.h"
#include "core/text/utf8.h"

namespace veydrin::scan {
namespace {

void append_causes(const std::exception& error, std::string& out) {
  if (!out.empty()) out += ": ";
  out += error.what();
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& cause) {
    append_causes(cause, out);
  } catch (...) {
  }
}

// The text of the exception being handled, with its causes.
std::string thrown_text() {
  try {
    throw;
  } catch (const std::exception& e) {
    return cause_chain_text(e);
  } catch (...) {
    return base::current_exception_text();
  }
}

// The status of the provider's refusal in the exception being handled, when it has one.
std::optional<std::uint16_t> thrown_status() {
  try {
    throw;
  } catch (const std::exception& e) {
    return jobs::refusal_status(e);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::string cause_chain_text(const std::exception& error) {
  std::string chain;
  append_causes(error, chain);
  return text::is_blank(chain) ? std::string(error.what()) : chain;
}

void run_step(AccountRun& account, std::string_view rule_id, const StepTexts& texts,
              const std::function<CheckResult()>& judge) {
  ScanState& scan = account.scan;
  if (!rule_enabled(account.rules, rule_id)) return;
  // What the check could not judge, or that it could not run, is kept with the scan's history,
  // naming where it was.
  auto check = [&]() -> CheckResult {
    CheckResult result;
    try {
      result = judge();
    } catch (...) {
      scan.totals.check_failures.push_back(jobs::unrun_failure(account.provider_key, account.account_name,
                                                               std::string(rule_id), thrown_text(), thrown_status()));
      throw;
    }
    if (!result.unjudged.empty())
      scan.totals.check_failures.push_back(
          jobs::unjudged_failure(account.provider_key, account.account_name, std::string(rule_id), result.unjudged));
    return result;
  };
  if (!texts.progress.empty()) scan.announce(accounts::fill_placeholder(texts.progress, account.account_name));
  if (!texts.failure_record) {
    jobs::collect_scan_result(scan.totals, check);
    return;
  }
  jobs::FailureContext context{
      account.provider_key, account.provider_label, account.account_name, texts.res_type, texts.api,
      account.proxy.mode,   account.proxy.url};
  if (!account.aws_profile) {
    jobs::collect_scan_result_detailed(scan.totals, check, context, scan.failure_sink());
    return;
  }
  // An AWS failure record carries the whole cause chain, and its usage event is stored before
  // the profile's next step.
  auto with_causes = [&check] {
    try {
      return check();
    } catch (const std::exception& e) {
      throw std::runtime_error(cause_chain_text(e));
    }
  };
  const std::uint64_t failed_before = scan.totals.failed;
  jobs::collect_scan_result_detailed(scan.totals, with_causes, context, scan.failure_sink());
  if (scan.totals.failed != failed_before) jobs::wait_for_scan_error_events();
}

}  // namespace veydrin::scan
