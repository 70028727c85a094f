/*
 * Starts a separate program without waiting for it, and uses that to hand a target or a file's
 * folder to the desktop's opener. A returned text is an error; nothing means the program was
 * started, not that it succeeded. The opener's name can be replaced at run time under a mutex.
 */
#include "platform/opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "platform/tool_process.h"

namespace veydrin::platform {

namespace {
std::mutex program_mutex;
std::optional<std::string> program_override;
}  // namespace

std::optional<std::string> spawn_detached(const std::string& program, const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& envp) {
  auto argv = spawn_argv(program, arguments);
  auto env = spawn_envp(envp);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // The error comes back as the return value, not through `errno`, and a name without a slash is
  // searched for in PATH.
  int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "failed to start " + program + ": " + std::strerror(rc);
  // A finished child stays a zombie until it is waited for, so a detached thread does that and
  // discards the status.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return std::nullopt;
}

std::string opener_program() {
  std::lock_guard lock(program_mutex);
  return program_override.value_or("xdg-open");
}

void override_opener_program(std::optional<std::string> program) {
  std::lock_guard lock(program_mutex);
  program_override = std::move(program);
}

std::optional<std::string> open_with_desktop(const std::string& target, const std::vector<std::string>& envp) {
  // A leading "-" would be read by the opener as an option.
  if (target.empty() || target[0] == '-') return "refusing to open \"" + target + "\"";
  return spawn_detached(opener_program(), {target}, envp);
}

std::optional<std::string> reveal_in_folder(const std::filesystem::path& file, const std::vector<std::string>& envp) {
  // Made absolute first, since a bare "a.txt" has an empty parent, which would be refused.
  const auto folder = std::filesystem::absolute(file).parent_path();
  return open_with_desktop(folder.string(), envp);
}

}  // namespace veydrin::platform
