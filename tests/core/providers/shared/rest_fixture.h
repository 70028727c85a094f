#pragma once
// What the typed REST scanner tests share: a fake API on 127.0.0.1 that accepts one token,
// answers scripted JSON per path, and the helpers that read a check's outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"
#include "core/net/timestamp.h"
#include "core/providers/check_table.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/printers.h"

namespace veydrin::testing {

// An RFC 3339 instant this many days before now.
inline std::string days_ago(int days) {
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return net::format_iso8601(now.count() - std::int64_t{days} * 86'400);
}

inline net::ApiOptions api_options(const FakeHttpServer& server) {
  net::ApiOptions options;
  options.base_url = server.base_url();
  options.limits.total = std::chrono::seconds(10);
  if (!server.ca_file().empty()) options.extra_ca_file = server.ca_file().string();
  return options;
}

// Answers `body` at `path` to the bearer token "tok", 401 to any other.
inline void serve(FakeHttpServer& server, const std::string& path, std::string body) {
  server.on("GET", path, [body = std::move(body)](const FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok") return json_answer(R"({"id":"unauthorized"})", 401);
    return json_answer(body);
  });
}

// The error text of a check that must fail; "" (and a test failure) when it succeeds.
template <class F>
std::string failure_of(F&& check) {
  try {
    check();
  } catch (const std::exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "the check succeeded";
  return "";
}

// The paths and queries the fake was asked for, in order.
inline std::vector<std::string> targets(const FakeHttpServer& server) {
  std::vector<std::string> out;
  for (const auto& r : server.requests()) out.push_back(r.target);
  return out;
}

using Findings = std::vector<WastedResource>;

// One check against one scripted listing.
template <class Scanner>
struct CheckCase {
  const char* name;
  MemberCheck<Scanner> check;
  std::string path;
  std::string body;
  Findings expected;
};

// Each check returns exactly its findings, from one request that carries the bearer token.
template <class Scanner>
void expect_findings(const std::vector<CheckCase<Scanner>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server;
    serve(server, c.path, c.body);
    EXPECT_EQ(std::invoke(c.check, Scanner("tok", api_options(server))).found, c.expected);
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok");
  }
}

// An answer that must fail a check: the decoding error holds `error`; a refusal's error is it.
struct FailureCase {
  std::string body;
  int status;
  std::string error;
};

template <class Scanner, class Result>
void expect_failures(const std::string& path, Result (Scanner::*check)() const, const std::vector<FailureCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeHttpServer server;
    server.on("GET", path, json_answer(c.body, c.status));
    Scanner scanner("tok", api_options(server));
    std::string error = failure_of([&] { return (scanner.*check)(); });
    if (c.status / 100 == 2) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace veydrin::testing
