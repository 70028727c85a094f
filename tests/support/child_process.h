#pragma once
// Runs programs for tests (fixture scripts, local mock services) from an argument vector and
// an explicit environment: never through a shell. A started child is stopped by its own pid.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veydrin::testing {

using ChildEnvironment = std::map<std::string, std::string>;

// This process's environment without proxy and AWS variables: a child sees neither real
// credentials nor a route out of the machine.
ChildEnvironment isolated_environment();

struct RunResult {
  int exit_code = -1;  // -1 when the program could not be started or was killed
  std::string out;
  std::string err;
};

// Runs to completion; `input` is written to its standard input. The program is looked up in PATH.
RunResult run_program(const std::vector<std::string>& argv, const std::string& input = {},
                      const ChildEnvironment& environment = isolated_environment());

// True when python3 can import every module of `modules` ("moto, boto3"): tests against the
// Python peers skip where they are absent.
bool python_has_modules(const std::string& modules);

// A background child (for example a mock server), terminated and reaped on destruction.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const ChildEnvironment& environment = isolated_environment());
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return pid_ > 0; }
  bool running();

 private:
  pid_t pid_ = -1;
};

// A loopback TCP port that was free a moment ago.
int free_loopback_port();
// Waits until something accepts TCP connections on 127.0.0.1:port.
bool wait_for_port(int port, std::chrono::milliseconds limit);

}  // namespace veydrin::testing
