#pragma once
// Runs an outside tool to completion: looked up by its bare name in the PATH of the given
// environment (empty and relative entries skipped, so the working folder never supplies a
// program), started through posix_spawn with an argument vector in a process group of its own,
// standard input from /dev/null, both pipes read together. A tool still running at its time
// limit is killed with its whole group and reaped.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/process/tool_run.h"

namespace veydrin::platform {

// The absolute path of `program` in the colon-separated `path_variable`; nothing when no
// absolute entry holds an executable file of that name.
std::optional<std::string> find_program(const std::string& program, const std::string& path_variable);

process::ToolRun run_tool(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& envp, std::chrono::milliseconds limit);

// The null-terminated arrays posix_spawn takes, pointing into strings that outlive the call:
// argv[0] is the program, then the arguments; the environment's "NAME=value" entries.
std::vector<char*> spawn_argv(const std::string& program, const std::vector<std::string>& arguments);
std::vector<char*> spawn_envp(const std::vector<std::string>& envp);

// A RunTool over `envp` ("NAME=value" entries; its PATH is the one searched).
process::RunTool tool_runner(std::vector<std::string> envp);

}  // namespace veydrin::platform
