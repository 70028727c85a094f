#pragma once
// The environment as the program sees it. The real process environment is changed only at
// start-up, before any other thread runs; after that, changes (proxy routes, AWS credentials)
// go to this in-process overlay, and everything that reads variables after start-up (the HTTP
// client, request signers, log paths) reads the overlay explicitly. Children get the environment
// the program started with, less its secrets (child_envp).
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::env {

class Environment {
 public:
  // Starts from the given variables.
  explicit Environment(std::map<std::string, std::string, std::less<>> variables = {});
  // The real process environment as it stands now.
  static std::map<std::string, std::string, std::less<>> read_process();

  std::optional<std::string> get(std::string_view name) const;
  void set(std::string_view name, std::string value);
  void unset(std::string_view name);
  // Sets or unsets several variables at once; readers see either none or all of the change.
  void apply(const std::vector<std::pair<std::string, std::optional<std::string>>>& changes);
  // Replaces every variable.
  void assign(std::map<std::string, std::string, std::less<>> variables);
  // "NAME=value" entries for a child process.
  std::vector<std::string> to_envp() const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::string, std::less<>> variables_;
};

// The process-wide overlay. Created from the real environment on first use; main calls
// `capture_process_environment` to take the real one again once start-up has finished changing
// it, before any other thread starts. The proxy and
// AWS credential variables are changed under their locks (app/accounts/proxy_environment.h).
Environment& process_environment();
void capture_process_environment();

// A variable no child may inherit: AWS keys and session tokens, and proxy URLs that carry user
// info (a password).
bool is_secret_variable(std::string_view name, std::string_view value);
// "NAME=value" entries for a child process (xdg-open, kubectl and whatever they start): the
// environment the program started with, never the overlay's per-call credentials and routes,
// and without its secret variables.
std::vector<std::string> child_envp();

}  // namespace veydrin::env
