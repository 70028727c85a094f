// CloudWatch Logs log groups: groups no longer fed, and groups holding 5 GB or more.
#include "core/json/number_format.h"
#include "core/json/value.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr double kLogGbMonthlyPrice = 0.03;
constexpr double kLogMinimumMonthlyCost = 0.1;
constexpr double kLargeLogGroupGb = 5.0;

struct LogGroup {
  std::string name;
  double stored_bytes = 0.0;
};

// Every log group with the bytes it stores, as CloudWatch Logs reports them.
std::vector<LogGroup> describe_log_groups(const Scanner& scanner) {
  std::vector<LogGroup> groups;
  scanner.logs.call_paged("DescribeLogGroups", json::Value::object(), "nextToken", [&](const json::Value& answer) {
    auto list = answer.find("logGroups");
    if (list == answer.end() || !list->is_array()) return;
    for (const auto& group : *list) {
      if (!group.is_object()) continue;
      auto name = group.find("logGroupName");
      if (name == group.end() || !name->is_string()) continue;
      auto stored = group.find("storedBytes");
      groups.push_back(
          {name->get<std::string>(), stored != group.end() && stored->is_number() ? stored->get<double>() : 0.0});
    }
  });
  return groups;
}

}  // namespace

CheckResult scan_cloudwatch_logs(const Scanner& scanner) {
  const std::int64_t log_days = scanner.scan_policy.lookback_days >= 8 ? scanner.scan_policy.lookback_days : 7;
  scanner.window_start(log_days);  // refuse an impossible window before any request
  CheckResult out;
  for (const auto& group : describe_log_groups(scanner)) {
    const double stored = group.stored_bytes;
    const double gb = stored / kBytesPerGb;
    auto ingest = scanner.read_metric({"AWS/Logs", "IncomingBytes", {{"LogGroupName", group.name}}, log_days},
                                      Statistic::sum, out.unjudged);
    if (ingest && *ingest <= 0 && stored <= 0) continue;  // nothing fed, nothing kept
    // An unknown ingest never makes a group unfed; its size alone can still make it large.
    const bool unfed = ingest && *ingest < 1.0;
    const bool large = gb >= kLargeLogGroupGb;
    std::string details;
    if (unfed)
      details = "No ingest in last " + std::to_string(log_days) + " days, stored " + json::format_fixed(gb, 2) +
                " GB." + (large ? " Consider retention/purge." : "");
    else if (large)
      details = "Large log group " + json::format_fixed(gb, 2) + " GB. Review retention policy.";
    else
      continue;
    double cost = gb * kLogGbMonthlyPrice;
    out.found.push_back({group.name, "AWS", scanner.region, "CloudWatch Log Group", std::move(details),
                         cost > kLogMinimumMonthlyCost ? cost : kLogMinimumMonthlyCost, "ARCHIVE"});
  }
  return out;
}

}  // namespace veydrin::aws
