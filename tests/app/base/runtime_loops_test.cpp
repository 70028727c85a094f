#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/base/runtime.h"

namespace {

using namespace veydrin;

// What is bound to a loop keeps its steps apart only because one thread, and always the same
// one, runs that loop; work posted from other threads (the blocking pool's answers) must land
// there too.
TEST(RuntimeLoops, EachLoopRunsAllItsWorkOnOneThreadOfItsOwn) {
  base::Runtime runtime(3, 2);
  ASSERT_EQ(runtime.loop_count(), 3u);
  std::mutex mutex;
  std::map<std::size_t, std::set<std::thread::id>> threads_of_loop;
  std::vector<std::future<void>> done;
  for (int round = 0; round < 20; ++round) {
    for (std::size_t i = 0; i < runtime.loop_count(); ++i) {
      auto finished = std::make_shared<std::promise<void>>();
      done.push_back(finished->get_future());
      auto on_loop = [&, i, finished] {
        std::lock_guard lock(mutex);
        threads_of_loop[i].insert(std::this_thread::get_id());
        finished->set_value();
      };
      if (round % 2) {
        boost::asio::post(runtime.loop(i), on_loop);
      } else {
        runtime.spawn_blocking([&runtime, i, on_loop] { boost::asio::post(runtime.loop(i), on_loop); });
      }
    }
  }
  for (auto& f : done) ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  std::set<std::thread::id> all;
  for (const auto& [loop, threads] : threads_of_loop) {
    EXPECT_EQ(threads.size(), 1u) << "loop " << loop;
    all.insert(threads.begin(), threads.end());
  }
  EXPECT_EQ(all.size(), runtime.loop_count());
  EXPECT_FALSE(all.contains(std::this_thread::get_id()));
  runtime.stop();  // joins the loops' threads; a second stop is harmless
  runtime.stop();
}

}  // namespace
