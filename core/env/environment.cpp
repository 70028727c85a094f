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

namespace {

// The environment as start-up left it, for children.
Environment& start_environment() {
  static Environment instance(Environment::read_process());
  return instance;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "scheme://user:pw@host" or "user:pw@host:port" (curl reads both).
bool has_user_info(std::string_view url) {
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  return url.substr(0, url.find_first_of("/?#")).find('@') != std::string_view::npos;
}

}  // namespace

void capture_process_environment() {
  auto variables = Environment::read_process();
  start_environment().assign(variables);
  process_environment().assign(std::move(variables));
}

bool is_secret_variable(std::string_view name, std::string_view value) {
  for (std::string_view secret :
       {"AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "AWS_SESSION_TOKEN", "AWS_SECURITY_TOKEN"}) {
    if (iequals(name, secret)) return true;
  }
  const bool proxy = name.size() > 6 && iequals(name.substr(name.size() - 6), "_proxy") && !iequals(name, "no_proxy");
  return proxy && has_user_info(value);
}

std::vector<std::string> child_envp() {
  std::vector<std::string> out;
  for (std::string& entry : start_environment().to_envp()) {
    const auto eq = entry.find('=');
    if (!is_secret_variable(std::string_view(entry).substr(0, eq), std::string_view(entry).substr(eq + 1)))
      out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace veydrin::env
