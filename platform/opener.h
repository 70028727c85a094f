#pragma once
// Opening URLs and files with the desktop's handler: `xdg-open` started with an argument
// vector through posix_spawn, never through a shell.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veydrin::platform {

// Starts `program` with `arguments` (argv[0] is added) and the explicit environment `envp`
// ("NAME=value" entries). Does not wait for the program; its exit is collected in the
// background. Returns the error text when it cannot be started.
std::optional<std::string> spawn_detached(const std::string& program, const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& envp);

// The opener program: "xdg-open", found through PATH; tests point it at a fixture script.
std::string opener_program();
void override_opener_program(std::optional<std::string> program);

// Opens a URL or a file. A target that begins with "-" is refused, so it can never be taken
// for an option of the opener.
std::optional<std::string> open_with_desktop(const std::string& target, const std::vector<std::string>& envp);
// Shows the folder that holds the file.
std::optional<std::string> reveal_in_folder(const std::filesystem::path& file, const std::vector<std::string>& envp);

}  // namespace veydrin::platform
