// The request readers and error answers: the strict query reader, the JSON body reader's
// plain-text refusals and the error form.
#include <gtest/gtest.h>

#include "app/api/error_answers.h"
#include "app/api/json_body.h"
#include "app/api/query_reader.h"

namespace {

using namespace veydrin;

TEST(ErrorAnswers, Form) {
  const auto empty = api::api_error(404, "");
  EXPECT_EQ(empty.status, 404);
  EXPECT_EQ(empty.content_type, "application/json");
  EXPECT_EQ(empty.body, R"({"error":""})");
  EXPECT_EQ(api::api_error(400, "a \"quoted\"\nline").body, R"({"error":"a \"quoted\"\nline"})");
}

TEST(ErrorAnswers, ScanQueueRefusals) {
  const struct {
    const char* text;
    int status;
    const char* message;
  } cases[] = {
      {"rate_limited:", 429, ""},
      {"rate_limited:   Scan queue is temporarily full. Please retry shortly.", 429,
       "Scan queue is temporarily full. Please retry shortly."},
      {"rate_limited:Too many scan jobs are in progress. Please retry in a moment.", 429,
       "Too many scan jobs are in progress. Please retry in a moment."},
      {"Rate_limited: x", 400, "Rate_limited: x"},
      {"rate_limited x", 400, "rate_limited x"},
      {"selected_accounts exceeds limit 64", 400, "selected_accounts exceeds limit 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto answer = api::scan_queue_error_response(c.text);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, api::api_error(c.status, c.message).body);
  }
}

struct Probe {
  std::string name;
  std::optional<std::int64_t> size;
};

constexpr auto json_record(json::Type<Probe>) {
  return json::record("Probe", std::tuple{json::required("name", &Probe::name), json::optional("size", &Probe::size)});
}

TEST(JsonBody, RefusalsInPlainText) {
  const struct {
    const char* content_type;
    std::string body;
    bool too_large;
    int status;  // 0: read
    const char* prefix;
  } cases[] = {
      {"application/json", R"({"name":"a","extra":[1]})", false, 0, ""},
      {"application/json; charset=utf-8", R"({"name":"a"})", false, 0, ""},
      {"application/problem+json", R"({"name":"a"})", false, 0, ""},
      {"Application/JSON", R"({"name":"a"})", false, 0, ""},
      {"text/plain", R"({"name":"a"})", false, 415, "Expected request with `Content-Type: application/json`"},
      {nullptr, R"({"name":"a"})", false, 415, "Expected request with `Content-Type: application/json`"},
      {"application/jsonx", R"({"name":"a"})", false, 415, "Expected"},
      {"application/json", "", true, 413, "Failed to buffer the request body: length limit exceeded"},
      {"application/json", R"({"name":)", false, 400, "Failed to parse the request body as JSON: "},
      {"application/json", "", false, 400, "Failed to parse the request body as JSON: "},
      {"application/json", R"({"size":1})", false, 422,
       "Failed to deserialize the JSON body into the target type: missing field `name`"},
      {"application/json", R"({"name":"a","name":"b"})", false, 422,
       "Failed to deserialize the JSON body into the target type: duplicate field `name`"},
      {"application/json", R"({"name":5})", false, 422,
       "Failed to deserialize the JSON body into the target type: invalid type: integer `5`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body + " " + (c.content_type ? c.content_type : "(no type)"));
    api::ApiRequest request;
    if (c.content_type) request.headers.emplace_back("content-type", c.content_type);
    request.body = c.body;
    request.body_too_large = c.too_large;
    auto read = api::read_json_body<Probe>(request);
    if (c.status == 0) {
      ASSERT_TRUE(std::holds_alternative<Probe>(read));
      EXPECT_EQ(std::get<Probe>(read).name, "a");
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<api::ApiResponse>(read));
    const auto& answer = std::get<api::ApiResponse>(read);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.content_type, "text/plain; charset=utf-8");
    EXPECT_TRUE(answer.body.starts_with(c.prefix)) << answer.body;
  }
}

TEST(QueryReader, Table) {
  const struct {
    const char* query;
    const char* fault;  // nullptr: readable
  } cases[] = {
      {"", nullptr},
      {"limit=%2B5&status=a+b&cursor=", nullptr},
      {"limit=+5", "`limit`: invalid digit found in string"},  // a raw "+" is a blank
      {"limit=", "`limit`: cannot parse integer from empty string"},
      {"limit=-1", "`limit`: invalid digit found in string"},
      {"limit=abc", "`limit`: invalid digit found in string"},
      {"limit=18446744073709551616", "`limit`: number too large to fit in target type"},
      {"limit=1&limit=2", "duplicate field `limit`"},
      {"envelope=TRUE", "`envelope`: provided string was not `true` or `false`"},
      {"envelope=1", "`envelope`: provided string was not `true` or `false`"},
      {"page=-9223372036854775808", nullptr},
      {"page=-", nullptr},  // no list route of these pages by number: the key is ignored
      {"other=1&other=2", nullptr},
      {"status=%zz", "invalid percent escape or text that is not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    try {
      const auto query = api::ApiListQuery::read(c.query);
      EXPECT_EQ(c.fault, nullptr);
    } catch (const api::QueryFault& fault) {
      ASSERT_NE(c.fault, nullptr) << fault.what();
      EXPECT_STREQ(fault.what(), c.fault);
    }
  }
  const auto query = api::ApiListQuery::read("limit=%2B5&status=a+b&cursor=&envelope=true&page=-3");
  EXPECT_EQ(query.limit, 5u);
  EXPECT_EQ(query.status, "a b");
  EXPECT_EQ(query.cursor, "");
  EXPECT_EQ(query.envelope, true);
  EXPECT_EQ(query.format, std::nullopt);
}

}  // namespace
