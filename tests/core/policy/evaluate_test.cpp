#include "core/policy/evaluate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veydrin {
namespace {

ResourceMetric metric(std::string type, std::string status = "running", std::optional<double> cpu = std::nullopt) {
  ResourceMetric m;
  m.id = "r-1";
  m.provider = "AWS";
  m.region = "us-east-1";
  m.resource_type = std::move(type);
  m.status = std::move(status);
  m.cpu_utilization = cpu;
  return m;
}

Policy policy(std::string target, std::vector<PolicyCondition> conditions, std::string logic = "AND",
              bool active = true) {
  return Policy{"p", "n", std::nullopt, std::move(target), std::move(conditions), std::move(logic), active, 0};
}

TEST(Evaluate, TargetMatching) {
  struct Case {
    const char* target;
    const char* type;
    bool matches;
  };
  const Case cases[] = {
      {"all", "anything", true},
      {"ALL", "anything", false},
      {"ALL", "All", true},
      {"ec2", "EC2 Instance", true},
      {"ec2", "Virtual Machine", true},
      {"ec2", "ec2 instance", false},
      {"ec2", "virtual machine", false},
      {"EC2 Instance", "EC2 Instance", true},
      {"ec2 instance", "EC2 Instance", true},
      {"EC2", "EC2 Instance", false},
      {"disk", "Disk", true},
      {"disk", "EBS Volume", true},
      {"disk", "Persistent Disk", true},
      {"disk", "DISK", true},
      {"disk", "Managed Disk", false},
      {"rds", "SQL Database", true},
      {"eip", "Public IP", true},
      {"eip", "EIP", true},
      // Full Unicode lower-casing of the resource type, then an exact comparison.
      {"ΣΊΣΥΦΟΣ", "ΣΊΣΥΦΟΣ", true},
      {"σίσυφος", "ΣΊΣΥΦΟΣ", true},
      {"straße", "STRASSE", false},
      {"i̇stanbul", "İSTANBUL", true},
      // The last rule folds ASCII letters only.
      {"ÉTÉ", "été", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " / " + c.type);
    EXPECT_EQ(target_matches(c.target, c.type), c.matches);
  }
}

TEST(Evaluate, TruthTable) {
  auto cond = [](std::string m, std::string op, double v) { return PolicyCondition{m, op, v, std::nullopt}; };
  auto running = metric("EC2 Instance", "running", 3.0);
  auto available = metric("EBS Volume", "available");
  auto no_cpu = metric("EC2 Instance");
  struct Case {
    const char* name;
    ResourceMetric m;
    std::vector<Policy> policies;
    bool expected;
  };
  const Case cases[] = {
      {"no policies", running, {}, false},
      {"inactive only", running, {policy("all", {}, "AND", false)}, false},
      {"all, AND, no conditions", running, {policy("all", {})}, true},
      {"all, OR, no conditions", running, {policy("all", {}, "OR")}, false},
      {"lower-case or is all-mode", running, {policy("all", {cond("cpu", ">", 50), cond("cpu", "<", 5)}, "or")}, false},
      {"OR any condition", running, {policy("all", {cond("cpu", ">", 50), cond("cpu", "<", 5)}, "OR")}, true},
      {"AND all conditions", running, {policy("ec2", {cond("cpu", "<", 5), cond("status", "=", 1)})}, true},
      {"AND one false", running, {policy("ec2", {cond("cpu", "<", 5), cond("status", "=", 0)})}, false},
      {"status available", available, {policy("disk", {cond("status", "=", 0)})}, true},
      {"status case differs", metric("Disk", "Available"), {policy("disk", {cond("status", "=", 0)})}, false},
      {"missing cpu is 0", no_cpu, {policy("ec2", {cond("cpu", "<", 5)})}, true},
      {"unknown metric is 0", running, {policy("ec2", {cond("memory", "<", 1)})}, true},
      {"= within tolerance above", metric("Disk", "x", 10.0005), {policy("all", {cond("cpu", "=", 10)})}, true},
      {"= within tolerance below", metric("Disk", "x", 9.9995), {policy("all", {cond("cpu", "=", 10)})}, true},
      {"= outside tolerance", metric("Disk", "x", 10.002), {policy("all", {cond("cpu", "=", 10)})}, false},
      {">= and <=", running, {policy("all", {cond("cpu", ">=", 3), cond("cpu", "<=", 3)})}, true},
      {"unknown operator fails all-mode", running, {policy("all", {cond("cpu", "==", 3)})}, false},
      {"unknown operator passed over in any-mode",
       running,
       {policy("all", {cond("cpu", "=>", 3), cond("cpu", " < ", 9), cond("cpu", "<", 9)}, "OR")},
       true},
      {"NaN threshold never holds", running, {policy("all", {cond("cpu", "<", std::nan(""))})}, false},
      {"later policy decides",
       running,
       {policy("rds", {}), policy("ec2", {cond("cpu", ">", 90)}), policy("EC2 INSTANCE", {})},
       true},
      {"not targeted", running, {policy("disk", {})}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(evaluate(c.m, c.policies), c.expected);
  }
}

}  // namespace
}  // namespace veydrin
