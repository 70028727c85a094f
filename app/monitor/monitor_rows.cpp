/*
 * Shapes metrics and findings into monitor rows and keeps their ids distinct within a run. A
 * finding gets its name from its details and its status from its action, then goes through
 * push_monitor_metric, which reserves its key in the run before storing it. Sorting is a separate
 * step on a finished list.
 */
#include "app/monitor/monitor_rows.h"

#include <algorithm>
#include <tuple>

#include "app/providers/provider_key.h"
#include "core/text/utf8.h"

namespace veydrin::monitor {
namespace {

constexpr std::size_t kNameChars = 120;

std::string cut_name(std::string_view text) {
  // The text is repaired before counting, so the cut falls between whole characters and not inside
  // a broken sequence. The limit is 120 characters, which may be more than 120 bytes.
  const std::string valid = text::to_valid_utf8(text);
  return std::string(text::take_chars(valid, kNameChars));
}

}  // namespace

MonitorMetric monitor_row_of(ResourceMetric metric, std::int64_t updated_at, std::string source,
                             std::optional<std::string> account_id) {
  return {.id = std::move(metric.id),
          .provider = std::move(metric.provider),
          .region = std::move(metric.region),
          .resource_type = std::move(metric.resource_type),
          .name = std::move(metric.name),
          .status = std::move(metric.status),
          .cpu_utilization = metric.cpu_utilization,
          .network_in_mb = metric.network_in_mb,
          .connections = metric.connections,
          .updated_at = updated_at,
          .source = std::move(source),
          .account_id = std::move(account_id)};
}

void push_monitor_metric(MonitorMetric row, MonitorRows& run) {
  const std::string head = providers::normalize_provider_key(row.provider) + "::" + row.account_id.value_or("") + "::";
  std::string candidate = row.id;
  // The insert both tests and reserves the key. Three rows with id "vol-1" under one provider and
  // account become "vol-1", "vol-1#2" and "vol-1#3"; the same id under another account keeps its
  // form, because the account is part of the key.
  for (std::int32_t n = 1; !run.used_keys.insert(head + candidate).second;) {
    ++n;
    candidate = row.id + "#" + std::to_string(n);
  }
  row.id = std::move(candidate);
  run.rows.push_back(std::move(row));
}

void push_finding_metrics(std::vector<WastedResource> findings, const store::CloudProfile& account,
                          std::string_view provider_label, std::int64_t timestamp, const std::string& source,
                          MonitorRows& run) {
  for (auto& finding : findings) {
    MonitorMetric row;
    row.id = std::move(finding.id);
    row.provider = std::string(provider_label);
    row.region = text::is_blank(finding.region) ? "-" : std::move(finding.region);
    row.resource_type = std::move(finding.resource_type);
    row.name = collapsed_name(finding.details);
    row.status = monitor_status_from_action(finding.action_type);
    row.updated_at = timestamp;
    row.source = source;
    row.account_id = account.id;
    push_monitor_metric(std::move(row), run);
  }
}

// Case is ignored, so "delete" and "DELETE" give the same status, and an unlisted action, even an
// empty one, becomes "finding".
std::string monitor_status_from_action(std::string_view action_type) {
  if (text::equals_ignore_ascii_case(action_type, "DELETE")) return "waste_candidate";
  if (text::equals_ignore_ascii_case(action_type, "ARCHIVE")) return "archive_candidate";
  if (text::equals_ignore_ascii_case(action_type, "RIGHTSIZE")) return "rightsizing_candidate";
  return "finding";
}

// Unlike collapsed_name, this keeps blanks and line breaks inside the text as they are.
std::optional<std::string> latest_scan_name(std::string_view details) {
  if (text::is_blank(details)) return std::nullopt;
  return cut_name(details);
}

std::optional<std::string> collapsed_name(std::string_view details) {
  const std::string valid = text::to_valid_utf8(details);
  std::string joined;
  bool pending_blank = false;
  for (std::size_t i = 0; i < valid.size();) {
    const std::size_t length = static_cast<unsigned char>(valid[i]) < 0x80 ? 1 : text::utf8_step(valid, i).length;
    const std::string_view piece(valid.data() + i, length);
    if (text::is_white_space(text::to_scalars(piece).front())) {
      // A blank is only remembered here and is written when the next visible character arrives. So
      // "  idle \n disk " becomes "idle disk": leading blanks are dropped because joined is still
      // empty, and trailing ones are never written.
      pending_blank = !joined.empty();
    } else {
      if (pending_blank) joined += ' ';
      pending_blank = false;
      joined += piece;
    }
    i += length;
  }
  if (joined.empty()) return std::nullopt;
  // The cut comes after collapsing, so dropped blanks do not use up the 120 characters.
  return cut_name(joined);
}

void sort_monitor_rows(std::vector<MonitorMetric>& rows) {
  // Ids compare as text, so "vol-1#10" sorts before "vol-1#2". Rows equal in all three fields keep
  // their earlier order.
  std::stable_sort(rows.begin(), rows.end(), [](const MonitorMetric& a, const MonitorMetric& b) {
    return std::tie(a.provider, a.resource_type, a.id) < std::tie(b.provider, b.resource_type, b.id);
  });
}

}  // namespace veydrin::monitor
