#pragma once
// A scanner's whole scan: its checks one after another, the findings of each check that
// succeeds appended in order; a failing check adds nothing and never fails the whole, and what a
// check could not judge is left out.
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/providers/check_table.h"

namespace veydrin {

// A member check returning its findings, or its findings and what it could not judge.
template <class Scanner>
using Check = std::function<CheckResult(const Scanner&)>;

template <class Scanner>
std::vector<WastedResource> run_all_checks(const Scanner& scanner,
                                           std::type_identity_t<std::initializer_list<Check<Scanner>>> checks) {
  std::vector<WastedResource> out;
  for (const auto& check : checks) add_findings_of(out, [&] { return check(scanner); });
  return out;
}

}  // namespace veydrin
