#include "app/governance/handoff_packages.h"

#include <algorithm>

#include "app/base/startup_log.h"
#include "app/store/audit_log.h"
#include "app/store/sqlite.h"
#include "app/store/unix_time.h"
#include "app/store/uuid.h"
#include "core/json/number_format.h"
#include "core/text/utf8.h"

namespace veydrin::governance {

namespace {

ApiHandoffPackageArtifactPointers artifacts_of(store::HandoffPackageRecord& record) {
  return {std::move(record.summary_filename), std::move(record.findings_filename), std::move(record.manifest_filename)};
}

json::Value manifest_value(const std::string& text) {
  try {
    return json::parse(text);
  } catch (const json::Error&) {
    return json::Value::object();
  }
}

}  // namespace

ApiHandoffPackageSummary map_handoff_package_summary(store::HandoffPackageRecord record) {
  return {.package_id = std::move(record.id),
          .scope_type = std::move(record.scope_type),
          .audience = std::move(record.audience),
          .include_sensitive_fields = record.include_sensitive_fields,
          .findings_count = record.findings_count,
          .identified_savings_monthly = record.identified_savings_monthly,
          .estimated_co2e_kg_monthly = record.estimated_co2e_kg_monthly,
          .created_at = record.created_at,
          .artifacts = artifacts_of(record)};
}

ApiHandoffPackageDetail map_handoff_package_detail(store::HandoffPackageRecord record) {
  ApiHandoffPackageDetail detail{.summary_text = std::move(record.summary_text),
                                 .findings_csv = std::move(record.findings_csv),
                                 .manifest_json = manifest_value(record.manifest_json)};
  detail.summary = map_handoff_package_summary(std::move(record));
  return detail;
}

ApiHandoffPackageSummary create_handoff_package(const store::StorePool& pool,
                                                const ApiHandoffPackageCreateRequest& request) {
  std::string id;
  if (request.package_id) id = std::string(text::trim(*request.package_id));
  if (id.empty()) id = "handoff_" + store::new_uuid_v4();
  store::HandoffPackageRecord record{.id = id,
                                     .scope_type = std::string(text::trim(request.scope_type)),
                                     .audience = std::string(text::trim(request.audience)),
                                     .include_sensitive_fields = request.include_sensitive_fields,
                                     .findings_count = std::max<std::int64_t>(request.findings_count, 0),
                                     .identified_savings_monthly = request.identified_savings_monthly,
                                     .estimated_co2e_kg_monthly = request.estimated_co2e_kg_monthly,
                                     .summary_filename = request.summary_filename,
                                     .findings_filename = request.findings_filename,
                                     .manifest_filename = request.manifest_filename,
                                     .summary_text = request.summary_text,
                                     .findings_csv = request.findings_csv,
                                     .manifest_json = request.manifest_json,
                                     .created_at = store::unix_now()};
  store::insert_handoff_package(*pool.acquire(), record);
  // Scope and audience are outside text: escaped, so they cannot forge lines in the details.
  const std::string details = "scope_type=" + base::escape_log_message(record.scope_type) +
                              " audience=" + base::escape_log_message(record.audience) +
                              " findings=" + std::to_string(record.findings_count) +
                              " savings_monthly=" + json::format_fixed(record.identified_savings_monthly, 2) +
                              " sensitive=" + (record.include_sensitive_fields ? "true" : "false");
  try {
    store::record_audit_log(pool, "HANDOFF_PACKAGE_CREATED", record.id, details);
  } catch (...) {
    // The package is stored; a missing audit row does not undo it.
  }
  return map_handoff_package_summary(std::move(record));
}

}  // namespace veydrin::governance

void veydrin::json::Codec<veydrin::governance::ApiHandoffPackageDetail>::write(
    Writer& w, const governance::ApiHandoffPackageDetail& detail) {
  using Summary = governance::ApiHandoffPackageSummary;
  w.begin_object();
  for_each_field<Summary>([&](auto, const auto& field) {
    using M = typename std::remove_cvref_t<decltype(field)>::Member;
    w.key(field.key);
    Codec<M>::write(w, detail.summary.*field.member);
  });
  w.key("summary_text");
  w.string(detail.summary_text);
  w.key("findings_csv");
  w.string(detail.findings_csv);
  w.key("manifest_json");
  Codec<Value>::write(w, detail.manifest_json);
  w.end_object();
}
