#pragma once
// Handoff packages: a dated record of findings handed to the people who act on them, with the
// three texts the page composed (summary, findings CSV, manifest), their file names and three
// headline figures. Stored once, never changed; the texts are kept as received.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/governance/governance_operation.h"
#include "app/store/governance_records.h"
#include "core/json/codec.h"
#include "core/json/value.h"

namespace veydrin::governance {

struct ApiHandoffPackageCreateRequest {
  std::optional<std::string> package_id;
  std::string scope_type;
  std::string audience;
  bool include_sensitive_fields = false;
  std::int64_t findings_count = 0;
  double identified_savings_monthly = 0;
  double estimated_co2e_kg_monthly = 0;
  std::string summary_filename;
  std::string findings_filename;
  std::string manifest_filename;
  std::string summary_text;
  std::string findings_csv;
  std::string manifest_json;
};

struct ApiHandoffPackageArtifactPointers {
  std::string summary_txt;
  std::string findings_csv;
  std::string manifest_json;

  bool operator==(const ApiHandoffPackageArtifactPointers&) const = default;
};

struct ApiHandoffPackageSummary {
  std::string package_id;
  std::string scope_type;
  std::string audience;
  bool include_sensitive_fields = false;
  std::int64_t findings_count = 0;
  double identified_savings_monthly = 0;
  double estimated_co2e_kg_monthly = 0;
  std::int64_t created_at = 0;
  ApiHandoffPackageArtifactPointers artifacts;

  bool operator==(const ApiHandoffPackageSummary&) const = default;
};

// The summary's members, then the three texts.
struct ApiHandoffPackageDetail {
  ApiHandoffPackageSummary summary;
  std::string summary_text;
  std::string findings_csv;
  json::Value manifest_json;  // the stored text parsed; {} when it is not exactly one JSON value
};

ApiHandoffPackageSummary map_handoff_package_summary(store::HandoffPackageRecord record);
ApiHandoffPackageDetail map_handoff_package_detail(store::HandoffPackageRecord record);

// Stores the package under its trimmed id, or "handoff_" and a new UUID when none is given, then
// writes its audit row (whose failure does not fail the create). An id already stored fails
// with the store's text.
ApiHandoffPackageSummary create_handoff_package(const store::StorePool& pool,
                                                const ApiHandoffPackageCreateRequest& request);

}  // namespace veydrin::governance

template <>
struct veydrin::json::Record<veydrin::governance::ApiHandoffPackageCreateRequest> {
  using T = governance::ApiHandoffPackageCreateRequest;
  static constexpr std::string_view name = "ApiHandoffPackageCreateRequest";
  static constexpr auto fields = std::tuple{
      optional("package_id", &T::package_id),
      required("scope_type", &T::scope_type),
      required("audience", &T::audience),
      required("include_sensitive_fields", &T::include_sensitive_fields),
      required("findings_count", &T::findings_count),
      required("identified_savings_monthly", &T::identified_savings_monthly),
      required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
      required("summary_filename", &T::summary_filename),
      required("findings_filename", &T::findings_filename),
      required("manifest_filename", &T::manifest_filename),
      required("summary_text", &T::summary_text),
      required("findings_csv", &T::findings_csv),
      required("manifest_json", &T::manifest_json),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::ApiHandoffPackageArtifactPointers> {
  using T = governance::ApiHandoffPackageArtifactPointers;
  static constexpr std::string_view name = "ApiHandoffPackageArtifactPointers";
  static constexpr auto fields = std::tuple{
      required("summary_txt", &T::summary_txt),
      required("findings_csv", &T::findings_csv),
      required("manifest_json", &T::manifest_json),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::ApiHandoffPackageSummary> {
  using T = governance::ApiHandoffPackageSummary;
  static constexpr std::string_view name = "ApiHandoffPackageSummary";
  static constexpr auto fields = std::tuple{
      required("package_id", &T::package_id),
      required("scope_type", &T::scope_type),
      required("audience", &T::audience),
      required("include_sensitive_fields", &T::include_sensitive_fields),
      required("findings_count", &T::findings_count),
      required("identified_savings_monthly", &T::identified_savings_monthly),
      required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
      required("created_at", &T::created_at),
      required("artifacts", &T::artifacts),
  };
};

template <>
struct veydrin::json::Codec<veydrin::governance::ApiHandoffPackageDetail> {
  static void write(Writer& w, const governance::ApiHandoffPackageDetail& detail);
};
