#pragma once
// Accounts the user already has outside the program, offered for import.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/json/codec.h"

namespace veydrin::env {
class Environment;
}

namespace veydrin::accounts {

struct CloudImportCandidate {
  std::string id;
  std::string provider;
  std::string name;
  std::string credentials;  // as found; masked only when listed to the user interface
  std::optional<std::string> region;
  std::string source;
  std::string import_kind;  // "aws_local" or "cloud_profile"

  bool operator==(const CloudImportCandidate&) const = default;
};

// Appends a candidate unless its name is blank or the same account came from the same source.
void push_import_candidate(std::vector<CloudImportCandidate>& result, std::set<std::string>& taken,
                           std::string_view provider, std::string_view name, std::string credentials,
                           std::optional<std::string> region, std::string source, std::string_view import_kind);

// The first of the variables that holds a non-blank value, trimmed.
std::optional<std::string> read_env_trimmed(const env::Environment& environment,
                                            std::initializer_list<std::string_view> names);
// A regular UTF-8 file's trimmed, non-empty content.
std::optional<std::string> read_file_if_exists(const std::filesystem::path& path);

constexpr auto json_record(json::Type<CloudImportCandidate>) {
  using T = CloudImportCandidate;
  return json::record("CloudImportCandidate", std::tuple{
                                                  json::required("id", &T::id),
                                                  json::required("provider", &T::provider),
                                                  json::required("name", &T::name),
                                                  json::required("credentials", &T::credentials),
                                                  json::optional("region", &T::region),
                                                  json::required("source", &T::source),
                                                  json::required("import_kind", &T::import_kind),
                                              });
}

}  // namespace veydrin::accounts
