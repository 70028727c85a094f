#include "app/store/audit_log.h"

#include "tests/app/store/store_fixture.h"

namespace veydrin::store::testing {
namespace {

std::vector<std::int64_t> times(const std::vector<AuditLog>& rows) {
  std::vector<std::int64_t> out;
  for (const auto& row : rows) out.push_back(row.created_at);
  return out;
}

TEST_F(StoreTest, AuditLogWindowsAndPages) {
  auto pool = open();
  EXPECT_TRUE(get_audit_logs(pool, std::nullopt, std::nullopt, 10, 0).empty());
  exec(
      "INSERT INTO audit_logs (action, target, details, created_at) VALUES "
      "('A', 't', 'd', 100), ('A', 't', 'd', 200), ('A', 't', 'd', 300), ('A', 't', 'd', 400), ('A', 't', 'd', 500)");
  using V = std::vector<std::int64_t>;
  struct Case {
    std::optional<std::int64_t> from, to;
    std::int64_t limit, offset;
    V expected;
  };
  for (const Case& c : std::vector<Case>{
           {200, std::nullopt, 10, 0, V{500, 400, 300, 200}},
           {std::nullopt, 200, 10, 0, V{200, 100}},
           {200, 200, 10, 0, V{200}},
           {std::nullopt, std::nullopt, 2, 2, V{300, 200}},
           {std::nullopt, std::nullopt, 2, 9, V{}},
           {std::nullopt, std::nullopt, -1, 3, V{200, 100}},
           {std::nullopt, std::nullopt, 2, -5, V{500, 400}},
       }) {
    EXPECT_EQ(times(get_audit_logs(pool, c.from, c.to, c.limit, c.offset)), c.expected);
  }
}

TEST_F(StoreTest, AuditLogStoresTextsUnchanged) {
  auto pool = open();
  record_audit_log(pool, "", "", "");
  record_audit_log(pool, "CONFIG", "x'; DROP TABLE audit_logs; --", "\"quoted\" SELECT");
  auto rows = get_audit_logs(pool, std::nullopt, std::nullopt, 10, 0);
  ASSERT_EQ(rows.size(), 2u);
  std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.id < b.id; });
  EXPECT_EQ(rows[0].details, std::optional<std::string>(""));
  EXPECT_EQ(rows[1].target, "x'; DROP TABLE audit_logs; --");
  EXPECT_EQ(rows[1].details, "\"quoted\" SELECT");
  exec("INSERT INTO audit_logs (action, target, details, created_at) VALUES ('A', 'B', NULL, 1)");
  auto oldest = get_audit_logs(pool, std::nullopt, 1, 1, 0);
  ASSERT_EQ(oldest.size(), 1u);
  EXPECT_EQ(json::to_json(oldest[0]), R"({"id":3,"action":"A","target":"B","details":null,"created_at":1})");
  exec("UPDATE audit_logs SET created_at = 'late' WHERE id = 3");
  EXPECT_THROW(get_audit_logs(pool, std::nullopt, std::nullopt, 10, 0), Error);
}

}  // namespace
}  // namespace veydrin::store::testing
