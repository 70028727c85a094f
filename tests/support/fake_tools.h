#pragma once
// Fake kubectl, nvidia-smi and rocm-smi (tests/support/fake_tools/fake_tool) installed in a temp
// bin folder, and the environment for the tool runner: PATH holds only that folder, so no real
// tool of this machine is ever started. Each call's argument vector is logged.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace veydrin::testing {

class FakeTools {
 public:
  // Installs the named tools ("kubectl", "nvidia-smi", "rocm-smi"); none for an empty PATH.
  explicit FakeTools(const std::vector<std::string>& tools = {"kubectl", "nvidia-smi", "rocm-smi"});

  // "ok", "warn", "fail", "fail-word", "badutf8", "empty", "sleep", "fail-on-N" (see the script).
  void set_mode(const std::string& tool, const std::string& mode);
  // This object's copy of the recorded fixtures (a small cluster, two GPUs): a test may change
  // them at any time.
  const std::filesystem::path& fixtures() const { return fixtures_; }

  // "NAME=value" entries for the runner.
  std::vector<std::string> envp() const;
  // One line per call: "kubectl [--kubeconfig] [/path] ...".
  std::vector<std::string> calls() const;
  // The pid a tool in "sleep" mode wrote, 0 before it did.
  int sleeping_pid() const;

  static std::filesystem::path recorded_fixtures();

 private:
  TempDir dir_;
  std::filesystem::path fixtures_;
  std::vector<std::pair<std::string, std::string>> modes_;
};

}  // namespace veydrin::testing
