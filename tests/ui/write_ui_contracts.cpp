// Writes what the web UI's unit tests compare the page against into the folder given as the only
// argument: ipc-commands.json, the IPC command table in declaration order, each command's name,
// argument keys and answer members; figures.json, the sizes of the fixed lists that the page's
// tests assert (tests/support/product_figures.h); provider-descriptions.json, every provider
// description's key, label, two credential forms and the rules of its scan steps in order; and
// provider-auth-rows.json, the rows of the connectivity failure table that name a refusal of the
// credentials (fragments, reason code, hint), in order.
// ctest runs it before ui_unit, which reads the folder from VEYDRIN_UI_CONTRACTS_DIR.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/jobs/connectivity_failure.h"
#include "app/providers/provider_labels.h"
#include "app/providers/registry.h"
#include "app/shell/dispatcher.h"
#include "tests/support/product_figures.h"

namespace {

using nlohmann::json;
namespace accounts = veydrin::accounts;
namespace monitor = veydrin::monitor;
namespace providers = veydrin::providers;

const char* reading_name(accounts::CredentialReading reading) {
  switch (reading) {
    case accounts::CredentialReading::json_object:
      return "json_object";
    case accounts::CredentialReading::json_or_token:
      return "json_or_token";
    case accounts::CredentialReading::bare_token:
      return "bare_token";
    case accounts::CredentialReading::typed_record:
      return "typed_record";
  }
  return "";
}

const char* fallback_name(accounts::TokenFallback fallback) {
  switch (fallback) {
    case accounts::TokenFallback::none:
      return "none";
    case accounts::TokenFallback::trimmed_text:
      return "trimmed_text";
    case accounts::TokenFallback::whole_text:
      return "whole_text";
    case accounts::TokenFallback::user_colon_password:
      return "user_colon_password";
  }
  return "";
}

const char* monitor_reading_name(monitor::CredentialForm form) {
  switch (form) {
    case monitor::CredentialForm::json:
      return "json";
    case monitor::CredentialForm::json_or_token:
      return "json_or_token";
    case monitor::CredentialForm::token:
      return "token";
    case monitor::CredentialForm::json_or_password:
      return "json_or_password";
    case monitor::CredentialForm::key_file:
      return "key_file";
    case monitor::CredentialForm::azure_record:
      return "azure_record";
  }
  return "";
}

json credential_form(const accounts::ProviderCredentialForm& form) {
  json fields = json::array();
  for (const auto& field : form.fields) fields.push_back({{"name", field.name}, {"default", field.default_value}});
  return {{"reading", reading_name(form.reading)},
          {"fallback", fallback_name(form.fallback)},
          {"fields", fields},
          {"success_text", form.success_text},
          {"failure_text", form.failure_text},
          {"invalid_text", form.invalid_text}};
}

json monitor_form(const monitor::MonitorForm& form) {
  json members = json::array();
  for (const auto& member : form.members) members.push_back({{"name", member.name}, {"default", member.default_value}});
  return {{"reading", monitor_reading_name(form.form)}, {"members", members}};
}

// The rules of the provider's scan steps, in the order they run (a rule may gate two steps).
json step_rules(const veydrin::scan::ProviderScan& scan) {
  json ids = json::array();
  for (auto id : scan.rule_ids) ids.push_back(std::string(id));
  return ids;
}

json provider_descriptions() {
  json all = json::array();
  for (const auto& d : providers::provider_descriptions())
    all.push_back({{"key", d.key},
                   {"label", providers::provider_label(d.key)},
                   {"credential_form", d.credential_form ? credential_form(*d.credential_form) : json()},
                   {"monitor_form", d.monitor_form ? monitor_form(*d.monitor_form) : json()},
                   {"step_rules", step_rules(d.scan)}});
  return all;
}

json provider_auth_rows() {
  json rows = json::array();
  for (const auto& row : veydrin::jobs::kProviderAuthRows) {
    json fragments = json::array();
    for (auto fragment : row.fragments) fragments.push_back(std::string(fragment));
    rows.push_back(
        {{"fragments", fragments}, {"reason_code", std::string(row.reason_code)}, {"hint", std::string(row.hint)}});
  }
  return rows;
}

// Each command's name, the keys its arguments are read from and the members of its answer.
json ipc_commands() {
  auto names = [](const std::vector<std::string_view>& texts) {
    json out = json::array();
    for (auto text : texts) out.push_back(std::string(text));
    return out;
  };
  json commands = json::array();
  for (const auto& command : veydrin::shell::ipc::command_table())
    commands.push_back({{"name", std::string(command.name)},
                        {"arguments", names(command.arguments)},
                        {"answer_members", names(command.answer_members)}});
  return commands;
}

// The figures the page's own lists must match.
json product_figures() {
  namespace figures = veydrin::testing::figures;
  return {{"provider_keys", figures::kProviderKeys}, {"navigation_entries", figures::kNavigationEntries}};
}

bool write(const std::filesystem::path& target, const json& value) {
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << value.dump(2) << '\n';
  if (!out.flush()) {
    std::cerr << "cannot write " << target << '\n';
    return false;
  }
  std::cout << "wrote " << value.size() << " rows to " << target.string() << '\n';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write-ui-contracts FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  const bool written = write(folder / "ipc-commands.json", ipc_commands()) &&
                       write(folder / "figures.json", product_figures()) &&
                       write(folder / "provider-descriptions.json", provider_descriptions()) &&
                       write(folder / "provider-auth-rows.json", provider_auth_rows());
  return written ? 0 : 1;
}
