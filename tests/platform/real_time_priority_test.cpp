// Dropping the window thread's right to real-time scheduling: gone for that thread and the
// threads it creates, kept by the process's other threads and by the programs it starts.
#include "platform/real_time_priority.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace vp = veydrin::platform;

extern char** environ;

namespace {

bool this_thread_may_set_real_time() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return data[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32));
}

// Raises the calling thread to round-robin priority 5 (the engine's) and back; the errno of the
// refusal, or 0.
int try_real_time() {
  sched_param param{};
  param.sched_priority = 5;
  if (sched_setscheduler(0, SCHED_RR, &param) != 0) return errno;
  param.sched_priority = 0;
  sched_setscheduler(0, SCHED_OTHER, &param);
  return 0;
}

// The exit status of `chrt -r 5 true`, a program started from the calling thread that asks for
// real-time priority for itself.
int program_started_with_real_time() {
  const char* argv[] = {"chrt", "-r", "5", "true", nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "chrt", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(RealTimePriority, DroppedForTheCallingThreadAndItsNewThreadsOnly) {
  if (!this_thread_may_set_real_time()) GTEST_SKIP() << "the tests do not run with CAP_SYS_NICE";
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_RTPRIO, &limit), 0);
  if (limit.rlim_cur >= 5) GTEST_SKIP() << "RLIMIT_RTPRIO lets any thread of this process be real-time";
  ASSERT_EQ(program_started_with_real_time(), 0) << "chrt is needed";

  bool dropped = false, dropped_again = true;
  int own = 0, created = 0, program = -1;
  std::thread window([&] {
    dropped = vp::drop_real_time_privilege_of_this_thread();
    dropped_again = vp::drop_real_time_privilege_of_this_thread();
    own = try_real_time();
    std::thread([&] { created = try_real_time(); }).join();
    program = program_started_with_real_time();
  });
  window.join();
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(dropped_again) << "nothing left to drop";
  EXPECT_EQ(own, EPERM);
  EXPECT_EQ(created, EPERM);
  EXPECT_EQ(program, 0) << "a program it starts gets the system's capabilities";

  int other = -1;
  std::thread([&] { other = try_real_time(); }).join();
  EXPECT_EQ(other, 0) << "threads the window thread did not create keep theirs";
  EXPECT_TRUE(this_thread_may_set_real_time());
}
