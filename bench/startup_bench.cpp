// Start-up of the real program under a virtual display beside the floor of a bare WebKitGTK
// window (bench_bare_window: one page from a custom scheme, one script message answered), both
// started in turn in each round with a fresh profile; the floor once as WebKit draws by default
// and once drawn on the CPU alone, as the program draws when the GPU is off. Milliseconds from main() to the first
// answered IPC call, to the end of the start-up initialisation and to the dashboard's first
// painted frame, with the ratios of the first answer and of the first paint to the floor. The
// program's figures come from its start-up log's "+{ms}ms" marks; the paint from the self-test's
// report of how long before its own logged answer the dashboard set its paint mark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs `argv` with `env` and waits; its standard output goes to `output` (or nowhere).
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output = "") {
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.empty() ? "/dev/null" : output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double mark(const std::string& log, const std::string& message) {
  std::smatch m;
  if (!std::regex_search(log, m, std::regex(R"(\[\+(\d+)ms\] )" + message))) return -1;
  double ms = -1;
  const std::string digits = m[1];
  std::from_chars(digits.data(), digits.data() + digits.size(), ms);
  return ms;
}

// The number after `pattern` (a regular expression ending where the number starts); -1 when absent.
double number_after(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern + "([0-9.]+)"))) return -1;
  return std::stod(m[1]);
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A new profile in `work`, a folder of its own for each start: a helper process of the previous
// start may still be writing into that one's folder while it exits.
std::vector<std::string> fresh_profile(const fs::path& work) {
  fs::create_directories(work / "home");
  return {"PATH=/usr/bin:/bin",
          "HOME=" + (work / "home").string(),
          "XDG_DATA_HOME=" + (work / "home" / "data").string(),
          "XDG_CACHE_HOME=" + (work / "home" / "cache").string(),
          "MESA_SHADER_CACHE_DISABLE=true",
          "TMPDIR=" + work.string()};
}

const std::vector<std::string> xvfb = {"xvfb-run", "-a", "-s", "-screen 0 1600x1000x24"};

std::vector<std::string> under_xvfb(std::vector<std::string> argv) {
  argv.insert(argv.begin(), xvfb.begin(), xvfb.end());
  return argv;
}

// The bare window's first answer in ms with `extra` in its environment; -1 when it failed.
double bare_window_answer(const fs::path& work, const std::vector<std::string>& extra) {
  std::vector<std::string> env = fresh_profile(work);
  env.insert(env.end(), extra.begin(), extra.end());
  if (run(under_xvfb({BARE_WINDOW, (work / "web").string()}), env, (work / "bare.txt").string()) != 0) return -1;
  return number_after(read_text(work / "bare.txt"), "first_answer_ms ");
}

// The program under test: this build's, or another build's named by VEYDRIN_BENCH_PROGRAM (to
// set an earlier build beside this one in the same hour).
std::string program() {
  const char* other = std::getenv("VEYDRIN_BENCH_PROGRAM");
  return other && *other ? other : VEYDRIN_PROGRAM;
}

void BM_StartupToFirstIpcAnswer(benchmark::State& state) {
  double bare_total = 0, bare_cpu_total = 0, ipc_total = 0, init_total = 0, paint_total = 0;
  int runs = 0;
  for (auto _ : state) {
    const fs::path base =
        fs::temp_directory_path() / ("veydrin-bench-" + std::to_string(::getpid()) + "-" + std::to_string(runs));
    const fs::path work = base / "program";
    std::error_code ignored;
    // The floor as WebKit draws by default, and drawn on the CPU alone as the program has it.
    const double bare = bare_window_answer(base / "bare", {});
    const double bare_cpu = bare_window_answer(base / "bare-cpu", {"WEBKIT_DISABLE_COMPOSITING_MODE=1"});
    if (bare < 0 || bare_cpu < 0) {
      state.SkipWithError("the bare window or xvfb-run failed");
      break;
    }

    std::vector<std::string> env = fresh_profile(work);
    env.push_back("VDN_LOG_PATH=" + (work / "vdn.log").string());
    env.push_back("VEYDRIN_SELF_TEST_DIR=" + (work / "out").string());
    if (run(under_xvfb({program()}), env) != 0) {
      state.SkipWithError("the program or xvfb-run failed");
      break;
    }
    const std::string log = read_text(work / "vdn.log");
    const double ipc = mark(log, "window first IPC call answered");
    const double init = mark(log, "startup async init complete");
    const double answered = mark(log, "self-test answered");
    const double ago = number_after(read_text(work / "out" / "result.json"), R"("painted_ago_ms":)");
    fs::remove_all(base, ignored);
    if (ipc < 0 || init < 0 || answered < 0 || ago < 0) {
      state.SkipWithError("log marks missing");
      break;
    }
    state.SetIterationTime(ipc / 1000.0);
    bare_total += bare;
    bare_cpu_total += bare_cpu;
    ipc_total += ipc;
    init_total += init;
    paint_total += answered - ago;
    ++runs;
  }
  if (runs) {
    state.counters["bare_first_answer_ms"] = bare_total / runs;
    state.counters["bare_cpu_first_answer_ms"] = bare_cpu_total / runs;
    state.counters["first_ipc_ms"] = ipc_total / runs;
    state.counters["ipc_over_bare"] = ipc_total / bare_total;
    state.counters["ipc_over_bare_cpu"] = ipc_total / bare_cpu_total;
    state.counters["init_done_ms"] = init_total / runs;
    state.counters["dashboard_paint_ms"] = paint_total / runs;
    state.counters["paint_over_bare"] = paint_total / bare_total;
    state.counters["paint_over_bare_cpu"] = paint_total / bare_cpu_total;
  }
}
BENCHMARK(BM_StartupToFirstIpcAnswer)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
