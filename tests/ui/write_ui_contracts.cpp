// Writes what the web UI's unit tests compare the page against into the folder given as the only
// argument: ipc-commands.json, the names of the IPC command table in declaration order. ctest
// runs it before ui_unit, which reads the folder from VEYDRIN_UI_CONTRACTS_DIR.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/shell/dispatcher.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write-ui-contracts FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  auto names = nlohmann::json::array();
  for (const auto& command : veydrin::shell::ipc::command_table()) names.push_back(std::string(command.name));

  const auto target = folder / "ipc-commands.json";
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << names.dump(2) << '\n';
  if (!out.flush()) {
    std::cerr << "cannot write " << target << '\n';
    return 1;
  }
  std::cout << "wrote " << names.size() << " command names to " << target.string() << '\n';
  return 0;
}
