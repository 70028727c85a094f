#pragma once
// How the scanner library runs an outside tool (kubectl, nvidia-smi, rocm-smi) without knowing
// the platform: the caller hands in a RunTool. The program's own (platform/tool_process.h)
// starts the bare name from the start-up PATH with an argument vector, never a shell, and a
// secret-free environment; tests give it a PATH of fixture scripts.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace veydrin::process {

struct ToolRun {
  enum class Status { exited, timed_out, not_started };
  Status status = Status::not_started;
  int exit_code = -1;        // exited: the exit code (128 + signal when a signal ended it)
  std::string out;           // the raw bytes of standard output
  std::string err;           // the raw bytes of standard error
  std::string system_error;  // not_started: the operating system's text
};

// Starts `program` with `arguments` (argv[0] is added), standard input empty, and waits for it
// and both output streams at most `limit`, counted from the start.
using RunTool = std::function<ToolRun(const std::string& program, const std::vector<std::string>& arguments,
                                      std::chrono::milliseconds limit)>;

}  // namespace veydrin::process
