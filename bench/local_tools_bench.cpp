// Reading a large cluster listing and capturing a tool's large output, each beside a plain
// baseline: nlohmann-json's own parse of the same text, and `cat` of the same file read through
// a bare pipe.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/json/value.h"
#include "core/k8s/snapshots.h"
#include "platform/tool_process.h"
#include "tests/support/temp_dir.h"

namespace {

std::string pod_listing(int count) {
  std::string text = R"({"apiVersion":"v1","kind":"List","items":[)";
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    const auto n = std::to_string(i);
    text +=
        R"({"apiVersion":"v1","kind":"Pod","metadata":{"name":"web-)" + n + R"(","namespace":"shop","uid":"0b6c2f1e-)" +
        n +
        R"(","labels":{"app":"web","pod-template-hash":"5d8f7c"},"annotations":{"kubectl.kubernetes.io/restartedAt":"2026-12-01T10:00:00Z"}},)"
        R"("spec":{"nodeName":"node-)" +
        std::to_string(i % 50) +
        R"(","containers":[{"name":"web","image":"registry.example/web:1.2.3","ports":[{"containerPort":8080,"protocol":"TCP"}],)"
        R"("resources":{"requests":{"cpu":"250m","memory":"256Mi"},"limits":{"cpu":"1","memory":"1Gi"}}},)"
        R"({"name":"proxy","image":"registry.example/proxy:2","resources":{"requests":{"cpu":"0.1","memory":"64Mi"}}}]},)"
        R"("status":{"phase":"Running","podIP":"198.51.100.)" +
        std::to_string(i % 250) + R"(","conditions":[{"type":"Ready","status":"True"}]}})";
  }
  return text + "]}";
}

const std::string& listing() {
  static const std::string text = pod_listing(20'000);
  return text;
}

void BM_ParsePodListing(benchmark::State& state) {
  listing();  // built before the clock starts
  for (auto _ : state) benchmark::DoNotOptimize(veydrin::k8s::parse_kubectl_pods_json(listing()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(listing().size()));
}

void BM_NlohmannParseSameText(benchmark::State& state) {
  listing();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(listing()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(listing().size()));
}

// The program's strict reader alone on the same text: the share of the parse in the first figure.
void BM_StrictParseSameText(benchmark::State& state) {
  listing();
  for (auto _ : state) benchmark::DoNotOptimize(veydrin::json::parse(listing()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(listing().size()));
}

constexpr std::size_t output_bytes = 100u * 1024 * 1024;

const std::filesystem::path& big_file() {
  static veydrin::testing::TempDir dir;
  static const std::filesystem::path path = [] {
    const auto p = dir / "output.txt";
    std::ofstream out(p, std::ios::binary);
    const std::string line = std::string(99, 'k') + "\n";
    for (std::size_t written = 0; written < output_bytes; written += line.size()) out << line;
    return p;
  }();
  return path;
}

void BM_CaptureToolOutput(benchmark::State& state) {
  const auto file = big_file().string();
  const std::vector<std::string> envp{"PATH=/usr/bin:/bin"};
  for (auto _ : state) {
    auto run = veydrin::platform::run_tool("cat", {file}, envp, std::chrono::seconds(60));
    if (run.out.size() < output_bytes) state.SkipWithError("short capture");
    benchmark::DoNotOptimize(run.out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(output_bytes));
}

// The least a program can do: one pipe, read until the end, wait.
void BM_CatIntoPlainPipe(benchmark::State& state) {
  const auto file = big_file().string();
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(file.c_str()), nullptr};
    char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    pid_t pid = 0;
    ::posix_spawn(&pid, "/bin/cat", &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(output_bytes));
}

}  // namespace

BENCHMARK(BM_ParsePodListing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NlohmannParseSameText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StrictParseSameText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CaptureToolOutput)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CatIntoPlainPipe)->Unit(benchmark::kMillisecond)->MinTime(2.0);
