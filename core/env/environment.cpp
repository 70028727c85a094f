#include "core/env/environment.h"

#include <mutex>

extern char** environ;

namespace veydrin::env {

Environment::Environment(std::map<std::string, std::string, std::less<>> variables)
    : variables_(std::move(variables)) {}

std::map<std::string, std::string, std::less<>> Environment::read_process() {
  std::map<std::string, std::string, std::less<>> variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    variables.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
  return variables;
}

std::optional<std::string> Environment::get(std::string_view name) const {
  std::shared_lock lock(mutex_);
  auto it = variables_.find(name);
  if (it == variables_.end()) return std::nullopt;
  return it->second;
}

void Environment::set(std::string_view name, std::string value) { apply({{std::string(name), std::move(value)}}); }

void Environment::unset(std::string_view name) { apply({{std::string(name), std::nullopt}}); }

void Environment::apply(const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
  std::unique_lock lock(mutex_);
  for (const auto& [name, value] : changes) {
    if (value) {
      variables_.insert_or_assign(name, *value);
    } else {
      variables_.erase(name);
    }
  }
}

std::vector<std::string> Environment::to_envp() const {
  std::shared_lock lock(mutex_);
  std::vector<std::string> out;
  out.reserve(variables_.size());
  for (const auto& [name, value] : variables_) out.push_back(name + "=" + value);
  return out;
}

void Environment::assign(std::map<std::string, std::string, std::less<>> variables) {
  std::unique_lock lock(mutex_);
  variables_ = std::move(variables);
}

Environment& process_environment() {
  static Environment instance(Environment::read_process());
  return instance;
}

void capture_process_environment() { process_environment().assign(Environment::read_process()); }

}  // namespace veydrin::env
