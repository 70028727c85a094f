#include "tests/support/fake_tools.h"

#include <fstream>

namespace veydrin::testing {

namespace {

std::string mode_variable(std::string tool) {
  for (auto& c : tool) c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "FAKE_" + tool + "_MODE";
}

}  // namespace

std::filesystem::path FakeTools::recorded_fixtures() {
  return std::filesystem::path(VEYDRIN_FAKE_TOOLS_DIR) / "fixtures";
}

FakeTools::FakeTools(const std::vector<std::string>& tools) : fixtures_(dir_ / "fixtures") {
  std::filesystem::create_directories(dir_ / "bin");
  std::filesystem::copy(recorded_fixtures(), fixtures_);
  for (const auto& tool : tools) {
    std::filesystem::create_symlink(std::filesystem::path(VEYDRIN_FAKE_TOOLS_DIR) / "fake_tool", dir_ / "bin" / tool);
  }
}

void FakeTools::set_mode(const std::string& tool, const std::string& mode) {
  modes_.emplace_back(mode_variable(tool), mode);
}

std::vector<std::string> FakeTools::envp() const {
  std::vector<std::string> env{"PATH=" + (dir_ / "bin").string(), "FAKE_TOOL_LOG=" + (dir_ / "calls.log").string(),
                               "FAKE_TOOL_PID=" + (dir_ / "sleeping.pid").string(),
                               "FAKE_TOOL_FIXTURES=" + fixtures_.string()};
  for (const auto& [name, value] : modes_) env.push_back(name + "=" + value);
  return env;
}

std::vector<std::string> FakeTools::calls() const {
  std::vector<std::string> lines;
  std::ifstream in(dir_ / "calls.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int FakeTools::sleeping_pid() const {
  std::ifstream in(dir_ / "sleeping.pid");
  int pid = 0;
  in >> pid;
  return pid;
}

}  // namespace veydrin::testing
