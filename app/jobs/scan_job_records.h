#pragma once
// The records of scan jobs: the request a caller submits (and a schedule stores), the job the
// in-memory table keeps for it, and the answer that confirms a submission. Every member is
// written, absent ones as null; a request reads with members in any order, null as absent and
// unknown members ignored, and is refused for a repeated member or one of the wrong type.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/jobs/check_failure_records.h"
#include "core/json/codec.h"

namespace veydrin::jobs {

struct ApiScanRequest {
  std::optional<std::string> aws_profile;
  std::optional<std::string> aws_region;
  std::optional<std::vector<std::string>> selected_accounts;
  std::optional<bool> demo_mode;  // the three flags: only true switches something on
  std::optional<std::vector<std::string>> report_emails;
  std::optional<bool> include_kubernetes;
  std::optional<std::string> kubeconfig_path;
  std::optional<std::string> kube_context;
  std::optional<bool> include_ai_runtime;

  bool operator==(const ApiScanRequest&) const = default;
};

namespace job_status {
inline constexpr std::string_view queued = "queued";
inline constexpr std::string_view running = "running";
inline constexpr std::string_view completed = "completed";
inline constexpr std::string_view failed = "failed";
inline constexpr std::string_view canceled = "canceled";
}  // namespace job_status

struct ApiScanJob {
  std::string id;  // version-4 UUID, also the table key
  std::string status;
  std::optional<std::string> trigger_source;  // "api:manual", "schedule:{id}", ...
  std::int64_t created_at = 0;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> finished_at;
  std::optional<std::uint64_t> resources_found;
  std::optional<double> estimated_monthly_savings;
  std::optional<std::vector<std::string>> selected_accounts;
  std::optional<std::string> error;
  std::optional<std::string> report_email_status;
  // The failure records of a completed scan; absent until then.
  std::optional<std::vector<CheckFailure>> check_failures;

  bool operator==(const ApiScanJob&) const = default;
};

struct ApiScanAccepted {
  std::string scan_id;
  std::string status;
  std::string message;

  bool operator==(const ApiScanAccepted&) const = default;
};

constexpr auto json_record(json::Type<ApiScanRequest>) {
  using T = ApiScanRequest;
  return json::record("ApiScanRequest", std::tuple{
                                            json::optional("aws_profile", &T::aws_profile),
                                            json::optional("aws_region", &T::aws_region),
                                            json::optional("selected_accounts", &T::selected_accounts),
                                            json::optional("demo_mode", &T::demo_mode),
                                            json::optional("report_emails", &T::report_emails),
                                            json::optional("include_kubernetes", &T::include_kubernetes),
                                            json::optional("kubeconfig_path", &T::kubeconfig_path),
                                            json::optional("kube_context", &T::kube_context),
                                            json::optional("include_ai_runtime", &T::include_ai_runtime),
                                        });
}

constexpr auto json_record(json::Type<ApiScanJob>) {
  using T = ApiScanJob;
  return json::record("ApiScanJob", std::tuple{
                                        json::required("id", &T::id),
                                        json::required("status", &T::status),
                                        json::optional("trigger_source", &T::trigger_source),
                                        json::required("created_at", &T::created_at),
                                        json::optional("started_at", &T::started_at),
                                        json::optional("finished_at", &T::finished_at),
                                        json::optional("resources_found", &T::resources_found),
                                        json::optional("estimated_monthly_savings", &T::estimated_monthly_savings),
                                        json::optional("selected_accounts", &T::selected_accounts),
                                        json::optional("error", &T::error),
                                        json::optional("report_email_status", &T::report_email_status),
                                        json::optional("check_failures", &T::check_failures),
                                    });
}

constexpr auto json_record(json::Type<ApiScanAccepted>) {
  using T = ApiScanAccepted;
  return json::record("ApiScanAccepted", std::tuple{
                                             json::required("scan_id", &T::scan_id),
                                             json::required("status", &T::status),
                                             json::required("message", &T::message),
                                         });
}

}  // namespace veydrin::jobs
