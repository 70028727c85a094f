#pragma once
// A rule's proof table: every member that the provider's published description gives the resource
// the rule judges, and every companion listing that names it, each marked by what it says about
// use. DELETE advice is proof that a resource is unused and settled, so each member that can show
// use, protection, a passing state or a billing term needs a case in the rule's table test, and
// the table test needs one truly unused resource that is still found.
//
// A table is a Markdown file beside the table test (`proof/<rule_id>.proof.md` in its folder):
//
//   - rule: aws_nat_idle             (several rules one check serves: "wasabi_x, minio_x")
//   - check: scan_idle_nat_gateways
//   - description: Amazon EC2 API Reference, API version 2016-11-15 (NatGateway)
//   - unused: nat-0unused
//
//   | member | mark | case |
//   |---|---|---|
//   | state | passing state | nat-0pending |
//   | natGatewayId | not about use | |
//
// `case` is the finding id of the fixture's resource that feeds the member: required, and its own,
// for every mark but "not about use".
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/check_result.h"
#include "tests/support/printers.h"

namespace veydrin::testing {

enum class ProofMark { shows_use, passing_state, protection, billing_term, not_about_use };

struct ProofRow {
  std::string member;
  ProofMark mark = ProofMark::not_about_use;
  std::string case_id;  // empty for "not about use"
  int line = 0;         // where the row stands in its file, for the messages
};

struct ProofTable {
  std::string path;                // relative to the source tree, as tests name it
  std::string rule;                // as written: one rule id, or several that one judgement serves
  std::vector<std::string> rules;  // those ids, split at ", "
  std::string check;
  std::string description;
  std::string unused;  // the finding id of the one truly unused resource
  std::vector<ProofRow> rows;
};

// The folder that holds tests/ and core/: the checkout the tests were built from.
std::filesystem::path source_root();

// Reads one table; a file that is not one (a header missing, an unknown mark, a marked member
// without its own case, a row of another shape) throws std::runtime_error naming the file and line.
ProofTable read_proof_table(const std::string& relative_path, const std::filesystem::path& root = source_root());

// Every table under tests/, in path order.
std::vector<std::string> proof_table_paths(const std::filesystem::path& root = source_root());

// One table test held against its table. judge() takes one result of the check and the finding ids
// of the resources its fixture fed, and may be called for several fixtures; when the run ends,
// every marked case must have been fed and judged, and the unused resource must have been found
// with DELETE advice. Each breach is a test failure naming the member and the case.
class ProofRun {
 public:
  explicit ProofRun(const std::string& relative_path, const std::filesystem::path& root = source_root());
  ProofRun(const ProofRun&) = delete;
  ProofRun& operator=(const ProofRun&) = delete;
  ~ProofRun();

  // For each fed case: no finding with its id carries DELETE; a passing state has neither a
  // finding nor an unjudged record. The unused resource, when fed, is found with DELETE.
  void judge(const CheckResult& result, const std::vector<std::string>& fed);

  const ProofTable& table() const { return table_; }

 private:
  ProofTable table_;
  std::set<std::string> judged_;
  bool unused_fed_ = false;
};

}  // namespace veydrin::testing
