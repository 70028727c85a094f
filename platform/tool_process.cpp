#include "platform/tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>

namespace veydrin::platform {

namespace {

using Clock = std::chrono::steady_clock;

std::string system_text(int error) {
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  return true;
}

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1'000'000));
}

std::string path_variable_of(const std::vector<std::string>& envp) {
  for (const auto& entry : envp) {
    if (std::string_view(entry).starts_with("PATH=")) return entry.substr(5);
  }
  return {};
}

// Kills the group and reaps the child; a group that already ended is no error.
void stop_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::optional<std::string> find_program(const std::string& program, const std::string& path_variable) {
  if (program.empty() || program.find('/') != std::string::npos) return std::nullopt;
  std::string_view rest = path_variable;
  while (true) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate.push_back('/');
      candidate += program;
      struct stat info {};
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

std::vector<char*> spawn_argv(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

std::vector<char*> spawn_envp(const std::vector<std::string>& envp) {
  std::vector<char*> env;
  for (const auto& e : envp) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  return env;
}

process::ToolRun run_tool(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& envp, std::chrono::milliseconds limit) {
  process::ToolRun run;
  const auto found = find_program(program, path_variable_of(envp));
  if (!found) {
    run.system_error = system_text(ENOENT);
    return run;
  }

  Fd out_read, out_write, err_read, err_write;
  if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write)) {
    run.system_error = system_text(errno);
    return run;
  }

  auto argv = spawn_argv(program, arguments);
  auto env = spawn_envp(envp);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so a time-out stops whatever the tool started too; default signal
  // handling, whatever this process ignores.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, found->c_str(), &actions, &attributes, argv.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  out_write.reset();
  err_write.reset();
  if (rc != 0) {
    run.system_error = system_text(rc);
    return run;
  }

  const auto deadline = Clock::now() + limit;
  pollfd fds[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  char buffer[65536];
  int open_streams = 2;
  while (open_streams > 0) {
    const int ready = ::poll(fds, 2, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {  // the limit ran out (or poll failed): the tool is stopped either way
      stop_and_reap(pid);
      run.status = process::ToolRun::Status::timed_out;
      return run;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }

  // Both streams ended; the tool may still be running for a moment.
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      run.system_error = system_text(errno);
      return run;
    }
    if (Clock::now() >= deadline) {
      stop_and_reap(pid);
      run.status = process::ToolRun::Status::timed_out;
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.status = process::ToolRun::Status::exited;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

process::RunTool tool_runner(std::vector<std::string> envp) {
  return
      [envp = std::move(envp)](const std::string& program, const std::vector<std::string>& arguments,
                               std::chrono::milliseconds limit) { return run_tool(program, arguments, envp, limit); };
}

}  // namespace veydrin::platform
