// Every proof table under tests/ reads and is held against a table test, and every check row that
// can give DELETE advice has one; the tables' own reading and what a table test must show, on small
// tables of their own.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "core/providers/akamai/akamai_check_table.h"
#include "core/providers/alibaba/alibaba_check_table.h"
#include "core/providers/aws/aws_check_table.h"
#include "core/providers/azure/azure_check_table.h"
#include "core/providers/baidu/baidu_check_table.h"
#include "core/providers/cloudflare/cloudflare_check_table.h"
#include "core/providers/digitalocean/digitalocean_check_table.h"
#include "core/providers/exoscale/exoscale_check_table.h"
#include "core/providers/gcp/gcp_check_table.h"
#include "core/providers/hetzner/hetzner_check_table.h"
#include "core/providers/huawei/huawei_check_table.h"
#include "core/providers/ibm/ibm_check_table.h"
#include "core/providers/ionos/ionos_check_table.h"
#include "core/providers/linode/linode_check_table.h"
#include "core/providers/oracle/oracle_check_table.h"
#include "core/providers/ovh/ovh_check_table.h"
#include "core/providers/rest_template/template_check_tables.h"
#include "core/providers/s3_compatible/store_check_tables.h"
#include "core/providers/scaleway/scaleway_check_table.h"
#include "core/providers/tencent/tencent_check_table.h"
#include "core/providers/tianyi/tianyi_check_table.h"
#include "core/providers/volcengine/volcengine_check_table.h"
#include "core/providers/vultr/vultr_check_table.h"
#include "tests/support/proof_table.h"
#include "tests/support/temp_dir.h"

namespace veydrin::testing {
namespace {

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The text of every test source, to find which of them runs a table.
std::string every_test_source() {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source_root() / "tests"))
    if (entry.is_regular_file() && entry.path().extension() == ".cpp" &&
        entry.path().filename() != "proof_tables_test.cpp")
      all += read_whole(entry.path());
  return all;
}

TEST(ProofTables, EveryTableReadsAndIsRunByATableTest) {
  const std::string sources = every_test_source();
  for (const std::string& path : proof_table_paths()) {
    SCOPED_TRACE(path);
    EXPECT_NO_THROW(read_proof_table(path));
    EXPECT_NE(sources.find("\"" + path + "\""), std::string::npos) << path << " is run by no table test";
  }
}

// The rules of a table's rows, and once more for each row that can give DELETE advice.
struct CatalogueRows {
  std::set<std::string> rules;
  std::multiset<std::string> giving_delete;

  template <class Scanner, std::size_t N>
  void add(const CheckRow<Scanner> (&table)[N]) {
    for (const auto& row : table) {
      rules.emplace(row.rule.id);
      if (row.cleanup.gives_delete()) giving_delete.emplace(row.rule.id);
    }
  }
};

CatalogueRows every_check_row() {
  CatalogueRows rows;
  rows.add(akamai::kChecks);
  rows.add(alibaba::kChecks);
  rows.add(aws::kChecks);
  rows.add(azure::kChecks);
  rows.add(baidu::kChecks);
  rows.add(cloudflare::kChecks);
  rows.add(digitalocean::kChecks);
  rows.add(exoscale::kChecks);
  rows.add(gcp::kChecks);
  rows.add(hetzner::kChecks);
  rows.add(huawei::kChecks);
  rows.add(ibm::kChecks);
  rows.add(ionos::kChecks);
  rows.add(linode::kChecks);
  rows.add(oracle::kChecks);
  rows.add(ovh::kChecks);
  rows.add(scaleway::kChecks);
  rows.add(tencent::kChecks);
  rows.add(tianyi::kChecks);
  rows.add(volcengine::kChecks);
  rows.add(vultr::kChecks);
  for (const auto* table :
       {&rest_template::kLeasewebChecks, &rest_template::kUpcloudChecks, &rest_template::kGcoreChecks,
        &rest_template::kContaboChecks, &rest_template::kCivoChecks, &rest_template::kEquinixChecks,
        &rest_template::kRackspaceChecks, &rest_template::kOpenstackChecks})
    rows.add(*table);
  for (std::size_t member = 0; member < std::size(s3_compatible::kStoreMembers); ++member)
    rows.add(s3_compatible::store_checks_of(static_cast<s3_compatible::StoreMemberId>(member)));
  return rows;
}

// AWS's load balancer check lists and never reports; its row keeps the one operation for the
// findings stored before it stopped, which reads the balancer again and always leaves it.
const std::set<std::string> kOperationWithoutAdvice = {"aws_elb_idle"};

// A rule that gates two checks giving DELETE needs a table for each; a table of a catalogued rule
// whose rows never give DELETE proves nothing and has gone stale.
TEST(ProofTables, EveryCheckRowThatCanGiveDeleteHasOne) {
  const CatalogueRows rows = every_check_row();
  std::multiset<std::string> tabled;
  for (const std::string& path : proof_table_paths()) {
    ProofTable table;
    try {
      table = read_proof_table(path);
    } catch (const std::runtime_error&) {
      continue;  // the test above names it
    }
    for (const std::string& rule : table.rules) {
      tabled.insert(rule);
      if (rows.rules.contains(rule)) {
        EXPECT_TRUE(rows.giving_delete.contains(rule))
            << path << " proves " << rule << ", none of whose check rows gives DELETE advice";
      }
    }
  }
  for (const std::string& rule : std::set<std::string>(rows.giving_delete.begin(), rows.giving_delete.end())) {
    if (kOperationWithoutAdvice.contains(rule)) {
      EXPECT_EQ(tabled.count(rule), 0u) << rule << " has its proof table now: take it off the list";
      continue;
    }
    EXPECT_GE(tabled.count(rule), rows.giving_delete.count(rule))
        << rule << ": " << rows.giving_delete.count(rule) << " check row(s) can give DELETE advice, "
        << tabled.count(rule) << " proof table(s)";
  }
  for (const std::string& rule : kOperationWithoutAdvice)
    EXPECT_TRUE(rows.giving_delete.contains(rule)) << rule << " no longer gives DELETE: take it off the list";
}

const char* const kHead =
    "# A rule\n\n- rule: r\n- check: c\n- description: The API, version 1\n- unused: vol-unused\n\n"
    "| member | mark | case |\n|---|---|---|\n";

struct Tables : ::testing::Test {
  TempDir root;

  std::string write(const std::string& rows, const std::string& head = kHead) {
    std::filesystem::create_directories(root / "tests");
    std::ofstream(root / "tests/r.proof.md") << head << rows;
    return "tests/r.proof.md";
  }

  std::string fault_of(const std::string& rows, const std::string& head = kHead) {
    try {
      read_proof_table(write(rows, head), root.path());
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(Tables, ReadSeveralRulesOneCheckServes) {
  const ProofTable table = read_proof_table(
      write("| a | shows use | vol-1 |\n", std::string(kHead).replace(18, 1, "wasabi_x, minio_x")), root.path());
  EXPECT_EQ(table.rules, (std::vector<std::string>{"wasabi_x", "minio_x"}));
}

TEST_F(Tables, ReadHeadersMembersAndCases) {
  const ProofTable table = read_proof_table(
      write("| state | passing state | vol-creating |\n| attachmentSet.item.instanceId | shows use | vol-attached |\n"
            "| size | not about use |  |\n"),
      root.path());
  EXPECT_EQ(table.rules, std::vector<std::string>{"r"});
  EXPECT_EQ(table.check, "c");
  EXPECT_EQ(table.description, "The API, version 1");
  EXPECT_EQ(table.unused, "vol-unused");
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(table.rows[1].member, "attachmentSet.item.instanceId");
  EXPECT_EQ(table.rows[1].mark, ProofMark::shows_use);
  EXPECT_EQ(table.rows[1].case_id, "vol-attached");
  EXPECT_EQ(table.rows[2].case_id, "");
  EXPECT_EQ(proof_table_paths(root.path()), std::vector<std::string>{"tests/r.proof.md"});
}

TEST_F(Tables, RefuseWhatCannotBeHeldAgainstATest) {
  const struct {
    std::string rows;
    std::string head;
    std::string fault;
  } cases[] = {
      {"| state | in use | vol-1 |\n", kHead, "tests/r.proof.md:10: unknown mark \"in use\""},
      {"| state | shows use |  |\n", kHead, "state is marked shows use but has no case"},
      {"| size | not about use | vol-1 |\n", kHead, "size is not about use but names a case"},
      {"| a | shows use | vol-1 |\n| b | protection | vol-1 |\n", kHead, "case vol-1 feeds two members"},
      {"| a | shows use | vol-unused |\n", kHead, "the unused resource cannot be the case of a member"},
      {"| a | shows use |\n", kHead, "a row of 2 cells, not 3"},
      {"", kHead, "no member rows"},
      {"| a | shows use | vol-1 |\n",
       "- rule: r\n- check: c\n- description: d\n\n| member | mark | case |\n|---|---|---|\n", "no \"- unused:\" line"},
      {"| a | shows use | vol-1 |\n",
       "- rule: r, \n- check: c\n- description: d\n- unused: u\n\n| member | mark | case |\n|---|---|---|\n",
       "an empty rule id in \"r,\""},
  };
  for (const auto& c : cases) EXPECT_NE(fault_of(c.rows, c.head).find(c.fault), std::string::npos) << c.fault;
}

WastedResource found(const std::string& id, const std::string& action) {
  WastedResource f;
  f.id = id;
  f.action_type = action;
  return f;
}

TEST_F(Tables, ARunPassesOnlyWhenEveryCaseKeepsDeleteAwayAndTheUnusedIsFound) {
  const std::string path = write(
      "| state | passing state | vol-creating |\n| attachmentSet | shows use | vol-attached |\n"
      "| Tags aws:backup | protection | vol-backup |\n");
  const std::vector<std::string> fed = {"vol-unused", "vol-creating", "vol-attached", "vol-backup"};
  {
    ProofRun run(path, root.path());
    run.judge(CheckResult({found("vol-unused", "DELETE"), found("vol-attached", "REVIEW")}, {}), fed);
  }
  EXPECT_NONFATAL_FAILURE(
      {
        ProofRun run(path, root.path());
        run.judge(CheckResult({found("vol-unused", "DELETE"), found("vol-backup", "DELETE")}, {}), fed);
      },
      "Tags aws:backup (protection) fed by vol-backup still gets DELETE");
  EXPECT_NONFATAL_FAILURE(
      {
        ProofRun run(path, root.path());
        run.judge(CheckResult({found("vol-unused", "DELETE"), found("vol-creating", "REVIEW")}, {}), fed);
      },
      "state is a passing state, yet vol-creating is a finding");
  EXPECT_NONFATAL_FAILURE(
      {
        ProofRun run(path, root.path());
        run.judge(CheckResult({found("vol-unused", "DELETE")}, {{1, "not given", "vol-creating status"}}), fed);
      },
      "state is a passing state, yet vol-creating is a failure record");
  EXPECT_NONFATAL_FAILURE(
      {
        ProofRun run(path, root.path());
        run.judge(CheckResult({found("vol-unused", "DELETE")}, {}), {"vol-unused", "vol-creating", "vol-attached"});
      },
      "Tags aws:backup (protection) has no case in the table test");
  EXPECT_NONFATAL_FAILURE(
      {
        ProofRun run(path, root.path());
        run.judge(CheckResult({found("vol-unused", "REVIEW")}, {}), fed);
      },
      "the unused resource vol-unused got no DELETE advice");
  EXPECT_NONFATAL_FAILURE(
      {
        ProofRun run(path, root.path());
        run.judge(CheckResult({}, {}), {"vol-creating", "vol-attached", "vol-backup"});
      },
      "the unused resource vol-unused was never fed and judged");
}

}  // namespace
}  // namespace veydrin::testing
