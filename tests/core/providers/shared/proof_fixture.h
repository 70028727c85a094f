#pragma once
// A bearer-token scanner's rule held against its proof table: the fake answers each listing the
// fixture gives, the check runs once, and the proof judges its result.
#include <string>
#include <utility>
#include <vector>

#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::testing {

template <class Scanner, class Check>
void prove_with(const char* table, const std::vector<std::pair<std::string, std::string>>& answers,
                const std::vector<std::string>& fed, Check check) {
  ProofRun proof(table);
  FakeHttpServer server;
  for (const auto& [path, body] : answers) serve(server, path, body);
  proof.judge(check(Scanner("tok", api_options(server))), fed);
}

}  // namespace veydrin::testing
