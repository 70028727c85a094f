#include "core/env/environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using veydrin::env::Environment;

TEST(Environment, OverlayReadsWritesAndExports) {
  Environment environment({{"HOME", "/home/u"}, {"PATH", "/bin"}});
  EXPECT_EQ(environment.get("HOME"), "/home/u");
  EXPECT_FALSE(environment.get("HTTP_PROXY"));
  environment.set("HTTP_PROXY", "http://127.0.0.1:3128");
  environment.unset("PATH");
  environment.set("EMPTY", "");
  EXPECT_EQ(environment.get("EMPTY"), "");
  EXPECT_THAT(environment.to_envp(),
              ::testing::ElementsAre("EMPTY=", "HOME=/home/u", "HTTP_PROXY=http://127.0.0.1:3128"));
  environment.apply({{"A", "1"}, {"HOME", std::nullopt}});
  EXPECT_EQ(environment.get("A"), "1");
  EXPECT_FALSE(environment.get("HOME"));
}

TEST(Environment, ProcessOverlayStartsFromTheRealEnvironment) {
  auto variables = Environment::read_process();
  ASSERT_TRUE(variables.count("PATH"));
  EXPECT_EQ(veydrin::env::process_environment().get("PATH").value_or(""), variables["PATH"]);
  // Start-up changes the real environment, then takes it again.
  ::setenv("VEYDRIN_ENV_TEST", "1", 1);
  EXPECT_FALSE(veydrin::env::process_environment().get("VEYDRIN_ENV_TEST"));
  veydrin::env::capture_process_environment();
  EXPECT_EQ(veydrin::env::process_environment().get("VEYDRIN_ENV_TEST"), "1");
  ::unsetenv("VEYDRIN_ENV_TEST");
  veydrin::env::capture_process_environment();
}

TEST(Environment, ReadersSeeWholeChanges) {
  Environment environment;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      auto a = environment.get("A"), b = environment.get("B");
      (void)a;
      (void)b;
      auto all = environment.to_envp();
      const bool has_a = std::find(all.begin(), all.end(), "A=x") != all.end();
      const bool has_b = std::find(all.begin(), all.end(), "B=x") != all.end();
      if (has_a != has_b) ++torn;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    environment.apply({{"A", "x"}, {"B", "x"}});
    environment.apply({{"A", std::nullopt}, {"B", std::nullopt}});
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
