#include "app/scan/scan_state.h"

#include <stdexcept>

namespace veydrin::scan {

void ScanState::announce(const std::string& message) const {
  try {
    progress->emit(jobs::scan_progress_event, {0, 0, message});
  } catch (...) {
    // A page that cannot take the event does not stop the scan.
  }
}

const EnabledRules& ScanState::rules_of(const std::string& account_id) const {
  static const EnabledRules every_rule;
  auto found = enabled_rules.find(account_id);
  return found == enabled_rules.end() ? every_rule : found->second;
}

void ScanState::count_unscanned(const std::string& label, const std::string& reason) {
  jobs::collect_scan_result(totals,
                            [&]() -> std::vector<WastedResource> { throw std::runtime_error(label + ": " + reason); });
  credential_failures.push(label, reason);
}

ScanState::ReadMark ScanState::read_mark() const { return {totals.attempted, totals.succeeded + totals.partly_judged}; }

void ScanState::note_unread_since(const ReadMark& mark, std::string name) {
  const ReadMark now = read_mark();
  if (now.attempted > mark.attempted && now.answered == mark.answered) unread_accounts.push_back(std::move(name));
}

}  // namespace veydrin::scan
