// Redirects followed by hand: which answers are hops, where they lead, which addresses pass.
#include "core/net/redirect_policy.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace veydrin::net {
namespace {

TEST(RedirectPolicy, HopStatuses) {
  for (long status : {301L, 302L, 303L, 307L, 308L, 300L, 399L}) EXPECT_TRUE(is_redirect_status(status)) << status;
  for (long status : {200L, 204L, 299L, 304L, 400L, 404L, 500L}) EXPECT_FALSE(is_redirect_status(status)) << status;
}

TEST(RedirectPolicy, TargetsAreAbsoluteOrOnTheSameOrigin) {
  const std::string from = "https://dl.example:8443/v1/app.bin?token=x";
  struct Case {
    const char* location;
    const char* target;  // nullptr: refused
  } cases[] = {
      {"https://mirror.example/app.bin", "https://mirror.example/app.bin"},
      {"http://mirror.example/app.bin", "http://mirror.example/app.bin"},
      {"/v2/app.bin", "https://dl.example:8443/v2/app.bin"},
      {"//mirror.example/app.bin", nullptr},  // a network-path reference
      {"app.bin", nullptr},                   // relative to the path
      {"ftp://mirror.example/app.bin", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    if (c.target) {
      EXPECT_EQ(redirect_target(from, c.location), c.target);
    } else {
      try {
        redirect_target(from, c.location);
        ADD_FAILURE() << "followed";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "redirect to an unsupported location");
      }
    }
  }
}

TEST(RedirectPolicy, HttpsOnlyRefusesWithItsOwnText) {
  RedirectPolicy open_policy;
  EXPECT_NO_THROW(open_policy.check_address("http://127.0.0.1:1/a"));
  RedirectPolicy https_only{.https_only_refusal = "only https here"};
  EXPECT_NO_THROW(https_only.check_address("https://dl.example/a"));
  for (const char* url : {"http://dl.example/a", "HTTPS//dl.example", "not a url"}) {
    try {
      https_only.check_address(url);
      ADD_FAILURE() << url;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "only https here") << url;
    }
  }
}

}  // namespace
}  // namespace veydrin::net
