#include "app/jobs/scan_entry.h"

#include <mutex>
#include <stdexcept>

namespace veydrin::jobs {

namespace {

struct InstalledRoutine {
  std::mutex mutex;
  ScanRoutine routine;
};

InstalledRoutine& installed() {
  static InstalledRoutine instance;
  return instance;
}

}  // namespace

void install_scan_routine(ScanRoutine routine) {
  auto& slot = installed();
  std::lock_guard lock(slot.mutex);
  slot.routine = std::move(routine);
}

ScanOutcome run_scan(const base::AppHandle& app, const ScanOptions& options) {
  ScanRoutine routine;
  {
    auto& slot = installed();
    std::lock_guard lock(slot.mutex);
    routine = slot.routine;
  }
  if (!routine) throw std::runtime_error("run_scan is not available in this build yet");
  return routine(app, options);
}

std::vector<WastedResource> run_scan_body(const base::AppHandle& app, std::optional<std::string> aws_profile,
                                          std::optional<std::string> aws_region,
                                          std::optional<std::vector<std::string>> selected_accounts, bool demo_mode,
                                          bool include_kubernetes, std::optional<std::string> kubeconfig_path,
                                          std::optional<std::string> kube_context, bool include_ai_runtime) {
  return run_scan(app, ScanOptions{std::move(aws_profile), std::move(aws_region), std::move(selected_accounts),
                                   demo_mode, include_kubernetes, std::move(kubeconfig_path), std::move(kube_context),
                                   include_ai_runtime})
      .findings;
}

}  // namespace veydrin::jobs
