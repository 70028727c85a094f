#include "app/accounts/proxy_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace veydrin::accounts {
namespace {

using namespace std::chrono_literals;

TEST(ProxyEnvironment, ConfigureModes) {
  env::Environment e({{"HTTP_PROXY", "old"}, {"no_proxy", "x"}});
  configure_proxy_env(e, "none", std::nullopt);
  for (auto name : kProxyVariables) {
    bool is_no_proxy = name == "NO_PROXY" || name == "no_proxy";
    EXPECT_EQ(e.get(name), is_no_proxy ? std::optional<std::string>("*") : std::nullopt) << name;
  }
  configure_proxy_env(e, "custom", "  http://u:p@h:3128  ");
  EXPECT_EQ(e.get("https_proxy"), "http://u:p@h:3128");
  EXPECT_EQ(e.get("ALL_PROXY"), "http://u:p@h:3128");
  EXPECT_EQ(e.get("NO_PROXY"), std::nullopt);
  for (auto mode : {"system", "custom", "Custom"}) {
    configure_proxy_env(e, mode, std::string{});
    for (auto name : kProxyVariables) EXPECT_EQ(e.get(name), std::nullopt) << mode << " " << name;
  }
}

TEST(ProxyEnvironment, GuardsRestoreEveryVariableOnEveryPath) {
  env::Environment e({{"HTTPS_PROXY", "before"}, {"AWS_SESSION_TOKEN", "tok"}, {"AWS_ACCESS_KEY_ID", "outer"}});
  {
    auto proxy = apply_proxy_env_with_guard(e, "custom", "socks5://h:1080");
    auto aws = apply_aws_env_with_guard(e, "prod", std::nullopt, std::nullopt, "eu-west-1");
    EXPECT_EQ(e.get("HTTP_PROXY"), "socks5://h:1080");
    EXPECT_EQ(e.get("AWS_PROFILE"), "prod");
    EXPECT_EQ(e.get("AWS_ACCESS_KEY_ID"), std::nullopt);
    EXPECT_EQ(e.get("AWS_SESSION_TOKEN"), std::nullopt);
    EXPECT_EQ(e.get("AWS_DEFAULT_REGION"), "eu-west-1");
  }
  EXPECT_EQ(e.get("HTTPS_PROXY"), "before");
  EXPECT_EQ(e.get("HTTP_PROXY"), std::nullopt);
  EXPECT_EQ(e.get("AWS_SESSION_TOKEN"), "tok");
  EXPECT_EQ(e.get("AWS_ACCESS_KEY_ID"), "outer");
  EXPECT_EQ(e.get("AWS_PROFILE"), std::nullopt);

  try {
    auto aws = apply_aws_env_with_guard(e, std::nullopt, "AK", "SK", std::nullopt);
    EXPECT_EQ(e.get("AWS_REGION"), std::nullopt);
    throw std::runtime_error("check failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(e.get("AWS_ACCESS_KEY_ID"), "outer");
  EXPECT_TRUE(aws_env_lock().try_lock());
  aws_env_lock().unlock();
}

TEST(ProxyEnvironment, WaitersAreServedInOrderAndSeeTheRestoredValues) {
  env::Environment e(std::map<std::string, std::string, std::less<>>{{"AWS_REGION", "original"}});
  std::vector<int> order;
  std::mutex order_mutex;
  std::vector<std::string> seen;
  auto first = std::make_unique<AwsEnvGuard>(apply_aws_env_with_guard(e, "a", std::nullopt, std::nullopt, "r0"));
  std::vector<std::thread> threads;
  for (int i = 1; i <= 4; ++i) {
    threads.emplace_back([&, i] {
      auto guard = apply_aws_env_with_guard(e, "p", std::nullopt, std::nullopt, "r" + std::to_string(i));
      std::lock_guard l(order_mutex);
      order.push_back(i);
      seen.push_back(*e.get("AWS_REGION"));
    });
    // Thread i is in line before thread i+1 starts.
    for (int wait = 0; wait < 10'000 && aws_env_lock().waiting() < static_cast<std::size_t>(i); ++wait)
      std::this_thread::sleep_for(1ms);
    EXPECT_EQ(aws_env_lock().waiting(), static_cast<std::size_t>(i));
  }
  first.reset();
  for (auto& t : threads) t.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(seen, (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
  EXPECT_EQ(e.get("AWS_REGION"), "original");
}

TEST(FairMutex, AWaiterThatGivesUpLeavesTheQueueIntact) {
  env::FairMutex m;
  m.lock();
  std::atomic<bool> second_got_it = false;
  // The quitter is in line first and gives up while the waiter stands behind it.
  std::thread quitter([&] { EXPECT_FALSE(m.try_lock_for(500ms)); });
  for (int wait = 0; wait < 10'000 && m.waiting() == 0; ++wait) std::this_thread::sleep_for(1ms);
  std::thread waiter([&] {
    m.lock();
    second_got_it = true;
    m.unlock();
  });
  quitter.join();
  EXPECT_FALSE(second_got_it);
  m.unlock();
  waiter.join();
  EXPECT_TRUE(second_got_it);
}

}  // namespace
}  // namespace veydrin::accounts
