#include "app/store_commands/id_collation.h"

#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/store_commands/findings_view.h"

namespace veydrin::store_commands::testing {
namespace {

std::unique_ptr<icu::Collator> root_collator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  EXPECT_TRUE(U_SUCCESS(status));
  return collator;
}

int sign(int order) { return (order > 0) - (order < 0); }

// Ids that differ only in case, in punctuation, spaces or digits, that start one another, and
// every printable character alone.
std::vector<std::string> edge_ids() {
  std::vector<std::string> ids{"",
                               " ",
                               "  ",
                               "a",
                               "A",
                               "aa",
                               "aA",
                               "Aa",
                               "AA",
                               "a b",
                               "a-b",
                               "a_b",
                               "a.b",
                               "a/b",
                               "ab",
                               "aB",
                               "a1",
                               "a10",
                               "a2",
                               "A1",
                               "a01",
                               "a 1",
                               "1a",
                               "vol",
                               "Vol",
                               "vol_",
                               "vol-",
                               "VOL",
                               "vol1",
                               "vol10",
                               "vol100",
                               "i-0abc",
                               "i-0ABC",
                               "i-0aBc",
                               "a!",
                               "a\"",
                               "a#",
                               "a~",
                               "a`",
                               "a'",
                               "a^",
                               "a@",
                               "-a",
                               "_a",
                               "~a",
                               "z",
                               "Z",
                               "zZ",
                               "Zz",
                               "0",
                               "9",
                               "09",
                               "90",
                               "a-",
                               "a_",
                               "a ",
                               "arn:aws:ec2:us-east-1:123456789012:volume/vol-0A",
                               "arn:aws:ec2:us-east-1:123456789012:volume/vol-0a"};
  for (char c = 0x20; c < 0x7f; ++c) ids.emplace_back(1, c);
  return ids;
}

// Random ids of printable characters, many of them alike: a few letters in both cases, digits
// and the punctuation ids hold, and now and then any printable character.
std::vector<std::string> random_ids(std::size_t count, std::mt19937& random) {
  static constexpr std::string_view alike = "aAbBzZ019-_ ./:";
  std::uniform_int_distribution<std::size_t> length(0, 10);
  std::uniform_int_distribution<std::size_t> pick(0, alike.size() - 1);
  std::uniform_int_distribution<int> any(0x20, 0x7e);
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < count; ++i) {
    std::string id;
    for (std::size_t n = length(random); n > 0; --n)
      id += percent(random) < 20 ? static_cast<char>(any(random)) : alike[pick(random)];
    ids.push_back(std::move(id));
  }
  return ids;
}

TEST(IdCollationKeys, ShortKeysOrderPrintableIdsAsTheCollation) {
  const std::unique_ptr<icu::Collator> collator = root_collator();
  ASSERT_TRUE(IdCollationKeys::ascii_key("a").has_value()) << "the root collation gives no short keys";
  const IdCollationKeys collation;
  auto expect_same_order = [&](const std::string& a, const std::string& b) {
    UErrorCode status = U_ZERO_ERROR;
    const int expected = sign(collator->compareUTF8(a, b, status));
    ASSERT_TRUE(U_SUCCESS(status));
    const std::optional<std::string> x = IdCollationKeys::ascii_key(a), y = IdCollationKeys::ascii_key(b);
    ASSERT_TRUE(x && y) << a << " / " << b;
    EXPECT_EQ(sign(x->compare(*y)), expected) << "\"" << a << "\" against \"" << b << "\"";
    EXPECT_EQ(sign(collation.key(a).compare(collation.key(b))), expected) << a << " / " << b;
  };

  const std::vector<std::string> edges = edge_ids();
  for (const std::string& a : edges)
    for (const std::string& b : edges) expect_same_order(a, b);

  std::mt19937 random(63);
  const std::vector<std::string> ids = random_ids(4000, random);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); j += 37) expect_same_order(ids[i], ids[j]);
    // The same id with one character changed, added or taken away.
    std::string changed = ids[i];
    if (!changed.empty()) changed[i % changed.size()] = "aAzZ0_- "[i % 8];
    expect_same_order(ids[i], changed);
    expect_same_order(ids[i], ids[i] + "aA_ 0~"[i % 6]);
    if (!ids[i].empty()) expect_same_order(ids[i], ids[i].substr(1));
  }
}

TEST(IdCollationKeys, OtherIdsHaveNoShortKey) {
  for (const std::string& id :
       std::vector<std::string>{"é", "vol-é", "a\tb", "a\nb", std::string("a\0b", 3), "a\x7f", "日本", "\xff"})
    EXPECT_FALSE(IdCollationKeys::ascii_key(id).has_value()) << id;
}

// A long list, made in chunks on several threads, whose ids are printable ASCII but for a few
// in its last chunk: the view orders every id by the collation's own keys.
TEST(IdCollationKeys, AViewWithOtherIdsAmongPrintableOnesOrdersThemAllAsTheCollation) {
  std::mt19937 random(64);
  const std::vector<std::string> ids = random_ids(60'000, random);
  std::vector<EnrichedScanResult> findings;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EnrichedScanResult finding;
    finding.id = ids[i];
    if (i + 1 == ids.size()) finding.id = "Ä" + ids[i];
    if (i + 2 == ids.size()) finding.id = "a\u00e9" + ids[i];
    if (i + 3 == ids.size()) finding.id = "a\tb";
    finding.provider = "AWS";
    finding.resource_type = "EBS Volume";
    finding.estimated_monthly_cost = static_cast<double>(i % 3);
    finding.confidence_level = "high";
    finding.review_priority = "medium";
    finding.account_id = "1";
    findings.push_back(std::move(finding));
  }
  const std::unique_ptr<icu::Collator> collator = root_collator();
  std::vector<std::size_t> by_collation(findings.size());
  std::iota(by_collation.begin(), by_collation.end(), std::size_t{0});
  std::stable_sort(by_collation.begin(), by_collation.end(), [&](std::size_t a, std::size_t b) {
    if (findings[a].estimated_monthly_cost != findings[b].estimated_monthly_cost)
      return findings[a].estimated_monthly_cost > findings[b].estimated_monthly_cost;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(findings[a].id, findings[b].id, status) == UCOL_LESS;
  });
  const FindingsView view(findings);
  const std::vector<std::size_t> visible = view.visible({}, {});
  std::vector<std::size_t> order;
  for (std::size_t position : visible)
    order.push_back(static_cast<std::size_t>(&view.at(position) - &view.given()->front()));
  EXPECT_EQ(order, by_collation);
}

}  // namespace
}  // namespace veydrin::store_commands::testing
