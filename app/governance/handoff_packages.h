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

constexpr auto json_record(json::Type<ApiHandoffPackageCreateRequest>) {
  using T = ApiHandoffPackageCreateRequest;
  return json::record("ApiHandoffPackageCreateRequest",
                      std::tuple{
                          json::optional("package_id", &T::package_id),
                          json::required("scope_type", &T::scope_type),
                          json::required("audience", &T::audience),
                          json::required("include_sensitive_fields", &T::include_sensitive_fields),
                          json::required("findings_count", &T::findings_count),
                          json::required("identified_savings_monthly", &T::identified_savings_monthly),
                          json::required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
                          json::required("summary_filename", &T::summary_filename),
                          json::required("findings_filename", &T::findings_filename),
                          json::required("manifest_filename", &T::manifest_filename),
                          json::required("summary_text", &T::summary_text),
                          json::required("findings_csv", &T::findings_csv),
                          json::required("manifest_json", &T::manifest_json),
                      });
}

constexpr auto json_record(json::Type<ApiHandoffPackageArtifactPointers>) {
  using T = ApiHandoffPackageArtifactPointers;
  return json::record("ApiHandoffPackageArtifactPointers", std::tuple{
                                                               json::required("summary_txt", &T::summary_txt),
                                                               json::required("findings_csv", &T::findings_csv),
                                                               json::required("manifest_json", &T::manifest_json),
                                                           });
}

constexpr auto json_record(json::Type<ApiHandoffPackageSummary>) {
  using T = ApiHandoffPackageSummary;
  return json::record("ApiHandoffPackageSummary",
                      std::tuple{
                          json::required("package_id", &T::package_id),
                          json::required("scope_type", &T::scope_type),
                          json::required("audience", &T::audience),
                          json::required("include_sensitive_fields", &T::include_sensitive_fields),
                          json::required("findings_count", &T::findings_count),
                          json::required("identified_savings_monthly", &T::identified_savings_monthly),
                          json::required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
                          json::required("created_at", &T::created_at),
                          json::required("artifacts", &T::artifacts),
                      });
}

}  // namespace veydrin::governance

template <>
struct veydrin::json::Codec<veydrin::governance::ApiHandoffPackageDetail> {
  static void write(Writer& w, const governance::ApiHandoffPackageDetail& detail);
};
