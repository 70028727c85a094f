#pragma once
// A scanner's whole scan: its checks one after another, the findings of each check that
// succeeds appended in order; a failing check adds nothing and never fails the whole.
#include <exception>
#include <initializer_list>
#include <vector>

#include "core/model/wasted_resource.h"

namespace veydrin {

template <class Scanner>
using Check = std::vector<WastedResource> (Scanner::*)() const;

template <class Scanner>
std::vector<WastedResource> run_all_checks(const Scanner& scanner, std::initializer_list<Check<Scanner>> checks) {
  std::vector<WastedResource> out;
  for (auto check : checks) {
    try {
      auto findings = (scanner.*check)();
      out.insert(out.end(), std::make_move_iterator(findings.begin()), std::make_move_iterator(findings.end()));
    } catch (const std::exception&) {
      // dropped: `scan` reports what could be read
    }
  }
  return out;
}

}  // namespace veydrin
