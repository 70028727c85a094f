#pragma once
// Running a helper program and reading what it prints: started from an argument vector with an
// explicit environment (never through a shell), standard input closed, a time limit after which
// it is killed, and a cap on what is kept of its output.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veydrin::env {

struct ProgramRun {
  std::optional<std::string> start_error;  // set when the program could not be started
  bool timed_out = false;                  // killed at the time limit
  int exit_code = -1;                      // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The program is looked up in PATH when it holds no "/". Output past `max_output` bytes per
// stream is dropped.
ProgramRun run_program(const std::vector<std::string>& argv, const std::vector<std::string>& envp,
                       std::chrono::milliseconds limit, std::size_t max_output = 1 << 20);

}  // namespace veydrin::env
