#include "platform/webview_loader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace veydrin::platform {
namespace fs = std::filesystem;

namespace {

std::string env_or_empty(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? value : "";
}

std::string_view trim(std::string_view s) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

void add_candidate(std::vector<fs::path>& candidates, fs::path folder) {
  for (const auto& c : candidates) {
    if (c == folder) return;
  }
  candidates.push_back(std::move(folder));
}

}  // namespace

std::optional<CarriedLoader> carried_webview_loader() { return std::nullopt; }

bool disables_gpu(std::string_view browser_arguments) {
  return browser_arguments.find("--disable-gpu") != std::string_view::npos;
}

void prepare_browser_arguments(const LogLine& log) {
  const std::string name(browser_arguments_variable);
  const std::string value = env_or_empty(name);
  if (trim(value).empty()) {
    ::setenv(name.c_str(), std::string(fallback_browser_arguments).c_str(), 1);
    log("set " + name + "=" + std::string(fallback_browser_arguments));
  } else if (!disables_gpu(value)) {
    const std::string extended(trim(value + " " + std::string(fallback_browser_arguments)));
    ::setenv(name.c_str(), extended.c_str(), 1);
    log("extended " + name + " with fallback args");
  }
}

void prepare_web_view_rendering() {
  const std::string name(compositing_off_variable);
  if (disables_gpu(env_or_empty(browser_arguments_variable)) && !std::getenv(name.c_str()))
    ::setenv(name.c_str(), "1", 1);
}

std::optional<fs::path> executable_path() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return path;
}

std::optional<fs::path> prepare_webview_loader(const CarriedLoader& loader, const std::optional<fs::path>& executable,
                                               const LogLine& log) {
  std::vector<fs::path> candidates;
  std::error_code ec;
  if (executable && executable->has_parent_path()) {
    const fs::path folder = executable->parent_path();
    fs::current_path(folder, ec);
    add_candidate(candidates, folder);
    add_candidate(candidates, folder / "resources");
  }
  if (fs::path cwd = fs::current_path(ec); !ec) add_candidate(candidates, cwd);

  std::optional<fs::path> loader_folder;
  for (const auto& folder : candidates) {
    if (fs::symlink_status(folder / loader.file_name, ec).type() != fs::file_type::not_found && !ec) {
      loader_folder = folder;
      break;
    }
  }
  const std::string not_found = loader.file_name + " not found in candidate startup paths";
  if (!loader_folder) {
    if (candidates.empty()) {
      log(not_found);
      return std::nullopt;
    }
    const fs::path target = candidates.front() / loader.file_name;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
      log("failed to create " + loader.file_name + " in " + candidates.front().string() + ": " + std::strerror(errno));
      log(not_found);
      return std::nullopt;
    }
    out.write(reinterpret_cast<const char*>(loader.bytes.data()), static_cast<std::streamsize>(loader.bytes.size()));
    out.flush();
    if (!out) {
      log("failed to write " + loader.file_name + " to " + target.string() + ": " + std::strerror(errno));
      log(not_found);
      return std::nullopt;
    }
    loader_folder = candidates.front();
  }

  // PATH entries are separated by ':' here; a folder whose name holds one cannot be joined.
  const std::string folder = loader_folder->string();
  if (folder.find(':') == std::string::npos) {
    const std::string old_path = env_or_empty("PATH");
    const std::string joined = old_path.empty() ? folder : folder + ":" + old_path;
    ::setenv("PATH", joined.c_str(), 1);
  }
  return loader_folder;
}

}  // namespace veydrin::platform
