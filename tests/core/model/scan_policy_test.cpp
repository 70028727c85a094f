#include "core/model/scan_policy.h"

#include <gtest/gtest.h>

namespace veydrin {
namespace {

TEST(ScanPolicyJson, ReadsOrFailsWithTheExactText) {
  struct Case {
    const char* input;
    const char* error;
    ScanPolicy expected;
  };
  const Case cases[] = {
      {R"({"cpu_percent":5,"network_mb":2.5,"lookback_days":14,"description":"ignored"})", nullptr, {5.0, 2.5, 14}},
      {"[1, 2, 3]", nullptr, {1.0, 2.0, 3}},
      {R"({"cpu_percent":-1,"network_mb":1e3,"lookback_days":-9223372036854775808})",
       nullptr,
       {-1.0, 1000.0, INT64_MIN}},
      {R"({"cpu_percent":5,"network_mb":2,"lookback_days":7.0})",
       "invalid type: floating point `7.0`, expected i64 at line 1 column 51",
       {}},
      {R"({"cpu_percent":5,"network_mb":2,"lookback_days":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 67",
       {}},
      {R"({"cpu_percent":5,"network_mb":2,"lookback_days":null})",
       "invalid type: null, expected i64 at line 1 column 52",
       {}},
      {R"({"cpu_percent":"5"})", "invalid type: string \"5\", expected f64 at line 1 column 18", {}},
      {R"({"cpu_percent":5})", "missing field `network_mb` at line 1 column 17", {}},
      {R"({"cpu_percent":1,"cpu_percent":2})", "duplicate field `cpu_percent` at line 1 column 30", {}},
      {"[1, 2]", "invalid length 2, expected struct ScanPolicy with 3 elements at line 1 column 6", {}},
      {"[1, 2, 3, 4]", "trailing characters at line 1 column 11", {}},
      {"true", "invalid type: boolean `true`, expected struct ScanPolicy at line 1 column 4", {}},
      {"", "EOF while parsing a value at line 1 column 0", {}},
      {R"({"cpu_percent":1,})", "trailing comma at line 1 column 18", {}},
      {"{\"cpu_percent\" 1}", "expected `:` at line 1 column 16", {}},
      {"[1,2,3] x", "trailing characters at line 1 column 9", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    if (!c.error) {
      EXPECT_EQ(json::from_text<ScanPolicy>(c.input), c.expected);
      continue;
    }
    try {
      json::from_text<ScanPolicy>(c.input);
      ADD_FAILURE() << "read without error";
    } catch (const json::Error& e) {
      EXPECT_EQ(e.what(), std::string(c.error));
    }
  }
}

}  // namespace
}  // namespace veydrin
