#include "app/reports/k8s_reports.h"

#include <map>
#include <string>
#include <tuple>

#include "app/base/startup_log.h"
#include "app/reports/report_findings.h"
#include "core/text/utf8.h"

namespace veydrin::reports {

namespace {

constexpr std::size_t listed_offenders = 20;

using ActionKey = std::tuple<std::int64_t, std::string, std::string>;  // priority, action key, recommendation

std::vector<k8s::K8sHighConfidenceActionRow> action_rows(const std::map<ActionKey, WasteTally>& tallies) {
  auto rows = ranked_rows<k8s::K8sHighConfidenceActionRow>(tallies, [](const ActionKey& key, const WasteTally& t) {
    return k8s::K8sHighConfidenceActionRow{std::get<1>(key), std::get<2>(key), std::get<0>(key), t.findings,
                                           t.estimated_monthly_waste};
  });
  // Priority first, whatever the waste; the ranking above decides within one priority.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.priority < b.priority; });
  return rows;
}

void add_action(std::map<ActionKey, WasteTally>& tallies, const k8s::K8sActionProfile& profile, double waste) {
  tallies[ActionKey{profile.priority, profile.action_key, profile.recommendation}].add(waste);
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string label_or(std::string_view text, std::string_view fallback) {
  return text.empty() ? std::string(fallback) : std::string(text);
}

}  // namespace

std::vector<k8s::K8sHighConfidenceActionRow> k8s_action_plan(std::span<const json::Value> findings) {
  std::map<ActionKey, WasteTally> tallies;
  for (const json::Value& finding : findings) {
    const std::string_view type = finding_text(finding, "resource_type");
    if (!k8s::is_k8s_finding(type)) continue;
    add_action(tallies, k8s::k8s_action_profile(k8s::classify_k8s_category(type), finding_text(finding, "action_type")),
               counted_waste(finding));
  }
  return action_rows(tallies);
}

K8sOffender k8s_offender_of(std::string_view id, std::string_view details) {
  const std::string_view trimmed_id = text::trim(id);
  std::string key(trimmed_id);
  if (trimmed_id.find('/') == std::string_view::npos) {
    constexpr std::string_view phrase = "cluster '";
    const std::size_t at = text::to_lower_ascii(details).find(phrase);  // ASCII folding keeps byte offsets
    if (at != std::string::npos) {
      const std::string_view rest = details.substr(at + phrase.size());
      const std::size_t close = rest.find('\'');
      if (close != std::string_view::npos) {
        const std::string_view name = text::trim(rest.substr(0, close));
        if (!name.empty()) key = std::string(name) + "/unknown-pool";
      }
    }
  }
  std::string_view cluster = text::trim(std::string_view(key).substr(0, key.find('/')));
  if (cluster.empty()) cluster = text::trim(key);
  return {key, std::string(cluster)};
}

K8sGovernanceReportResponse compute_k8s_governance_report(std::span<const store::ScanHistoryItem> history,
                                                          std::optional<std::int64_t> window_days, std::int64_t now) {
  const RollingWindow window = rolling_window(window_days, now, 1, 365);
  using Pair = std::pair<std::string, std::string>;
  std::map<std::string, WasteTally> categories, providers, actions, clusters;
  std::map<Pair, WasteTally> offenders, category_by_provider;  // (provider, offender key), (provider, category)
  std::map<ActionKey, WasteTally> profiles;

  K8sGovernanceReportResponse report;
  report.window_days = window.days;
  for_each_windowed_finding(history, window, [&](const json::Value& finding) {
    const std::string_view type = finding_text(finding, "resource_type");
    if (!k8s::is_k8s_finding(type)) return;
    const double waste = counted_waste(finding);
    std::string category = k8s::classify_k8s_category(type);
    std::string provider = label_or(text::trim(finding_text(finding, "provider")), "Unknown");
    std::string action = label_or(upper_ascii(text::trim(finding_text(finding, "action_type"))), "UNKNOWN");
    K8sOffender offender = k8s_offender_of(finding_text(finding, "id"), finding_text(finding, "details"));

    add_action(profiles, k8s::k8s_action_profile(category, action), waste);
    categories[category].add(waste);
    actions[std::move(action)].add(waste);
    clusters[std::move(offender.cluster)].add(waste);
    offenders[Pair{provider, std::move(offender.offender_key)}].add(waste);
    category_by_provider[Pair{provider, std::move(category)}].add(waste);
    providers[std::move(provider)].add(waste);
    ++report.total_findings;
    report.total_estimated_monthly_waste += waste;
  });

  report.categories = ranked_rows<k8s::K8sCategoryRow>(categories, [](const std::string& key, const WasteTally& t) {
    return k8s::K8sCategoryRow{key, t.findings, t.estimated_monthly_waste};
  });
  report.providers = ranked_rows<k8s::K8sProviderRow>(providers, [](const std::string& key, const WasteTally& t) {
    return k8s::K8sProviderRow{key, t.findings, t.estimated_monthly_waste};
  });
  report.actions = ranked_rows<k8s::K8sActionRow>(actions, [](const std::string& key, const WasteTally& t) {
    return k8s::K8sActionRow{key, t.findings, t.estimated_monthly_waste};
  });
  report.top_offenders = ranked_rows<k8s::K8sTopOffenderRow>(
      offenders,
      [](const Pair& key, const WasteTally& t) {
        return k8s::K8sTopOffenderRow{key.second, key.first, t.findings, t.estimated_monthly_waste};
      },
      listed_offenders);
  report.cluster_summary = ranked_rows<k8s::K8sClusterSummaryRow>(
      clusters,
      [](const std::string& key, const WasteTally& t) {
        return k8s::K8sClusterSummaryRow{key, t.findings, t.estimated_monthly_waste};
      },
      listed_offenders);
  report.category_by_provider =
      ranked_rows<k8s::K8sCategoryProviderRow>(category_by_provider, [](const Pair& key, const WasteTally& t) {
        return k8s::K8sCategoryProviderRow{key.first, key.second, t.findings, t.estimated_monthly_waste};
      });
  report.high_confidence_actions = action_rows(profiles);
  report.generated_at = static_cast<std::uint64_t>(now);
  return report;
}

K8sActionPlanResponse k8s_action_plan_response(K8sGovernanceReportResponse report) {
  return {report.generated_at, report.window_days, report.total_findings, report.total_estimated_monthly_waste,
          std::move(report.high_confidence_actions)};
}

K8sGovernanceReportResponse k8s_governance_report_from_store(const store::StorePool& pool,
                                                             std::optional<std::int64_t> window_days) {
  const auto history = store::get_scan_history(pool);
  return compute_k8s_governance_report(history, window_days, base::now_unix_ts());
}

}  // namespace veydrin::reports
