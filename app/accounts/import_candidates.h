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

}  // namespace veydrin::accounts

template <>
struct veydrin::json::Record<veydrin::accounts::CloudImportCandidate> {
  using T = accounts::CloudImportCandidate;
  static constexpr std::string_view name = "CloudImportCandidate";
  static constexpr auto fields = std::tuple{
      required("id", &T::id),
      required("provider", &T::provider),
      required("name", &T::name),
      required("credentials", &T::credentials),
      optional("region", &T::region),
      required("source", &T::source),
      required("import_kind", &T::import_kind),
  };
};
