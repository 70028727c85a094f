#include "tests/support/printers.h"

#include <gtest/gtest.h>

#include "core/json/number_format.h"

namespace veydrin {

namespace {

template <class Item>
void print_list(const std::vector<Item>& items, std::ostream* out) {
  *out << "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    *out << (i ? ",\n  " : "\n  ");
    PrintTo(items[i], out);
  }
  *out << (items.empty() ? "]" : "\n]");
}

}  // namespace

void PrintTo(const WastedResource& finding, std::ostream* out) {
  *out << "WastedResource{id: " << ::testing::PrintToString(finding.id)
       << ", provider: " << ::testing::PrintToString(finding.provider)
       << ", region: " << ::testing::PrintToString(finding.region)
       << ", resource_type: " << ::testing::PrintToString(finding.resource_type)
       << ", details: " << ::testing::PrintToString(finding.details)
       << ", estimated_monthly_cost: " << json::format_number(finding.estimated_monthly_cost)
       << ", action_type: " << ::testing::PrintToString(finding.action_type) << "}";
}

void PrintTo(const Unjudged& unjudged, std::ostream* out) {
  *out << "Unjudged{count: " << (unjudged.count ? std::to_string(*unjudged.count) : std::string("unknown"))
       << ", reason: " << ::testing::PrintToString(unjudged.reason)
       << ", request: " << ::testing::PrintToString(unjudged.request) << "}";
}

void PrintTo(const CheckResult& result, std::ostream* out) {
  *out << "CheckResult{found: ";
  print_list(result.found, out);
  *out << ", unjudged: ";
  print_list(result.unjudged, out);
  *out << "}";
}

}  // namespace veydrin
