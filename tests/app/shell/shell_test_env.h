#pragma once
// A private temporary folder, known folders pointing into it and log variables under the test's
// control; everything is put back when the test ends.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/env/environment.h"
#include "platform/known_folders.h"
#include "tests/support/temp_dir.h"

namespace veydrin::testing {

class ShellTestEnv {
 public:
  ShellTestEnv() {
    auto& environment = env::process_environment();
    saved_log_ = environment.get("VDN_LOG_PATH");
    saved_local_ = environment.get("LOCALAPPDATA");
    environment.unset("VDN_LOG_PATH");
    environment.unset("LOCALAPPDATA");
    platform::KnownFolders folders;
    folders.home = dir_ / "home";
    folders.config = dir_ / "home" / ".config";
    folders.data = dir_ / "home" / ".local" / "share";
    folders.downloads = dir_ / "home" / "Downloads";
    folders.documents = dir_ / "home" / "Documents";
    folders.temp = dir_ / "tmp";
    std::filesystem::create_directories(folders.temp);
    platform::override_known_folders(folders);
  }
  ~ShellTestEnv() {
    platform::override_known_folders(std::nullopt);
    auto& environment = env::process_environment();
    restore(environment, "VDN_LOG_PATH", saved_log_);
    restore(environment, "LOCALAPPDATA", saved_local_);
  }

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return dir_ / name; }

 private:
  static void restore(env::Environment& environment, const char* name, const std::optional<std::string>& value) {
    if (value) {
      environment.set(name, *value);
    } else {
      environment.unset(name);
    }
  }

  TempDir dir_;
  std::optional<std::string> saved_log_;
  std::optional<std::string> saved_local_;
};

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace veydrin::testing
