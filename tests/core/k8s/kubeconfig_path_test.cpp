#include "core/k8s/kubeconfig_path.h"

#include <gtest/gtest.h>

namespace veydrin::k8s {
namespace {

TEST(KubeconfigPathTest, OnlyALoneTildeOrATildeSlashIsExpanded) {
  const std::filesystem::path home = "/home/ada";
  const std::pair<std::optional<std::string>, std::filesystem::path> cases[] = {
      {std::nullopt, "/home/ada/.kube/config"},
      {"  ", "/home/ada/.kube/config"},
      {"~", "/home/ada"},
      {"~/", "/home/ada"},
      {"~/clusters/a.yaml", "/home/ada/clusters/a.yaml"},
      {"~\\a.yaml", "~\\a.yaml"},
      {"~ada/a.yaml", "~ada/a.yaml"},
      {"  /etc/kube.conf ", "/etc/kube.conf"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(resolve_kubeconfig_path(text, home), expected);
  EXPECT_EQ(resolve_kubeconfig_path(std::nullopt, ""), ".kube/config");
  EXPECT_EQ(resolve_kubeconfig_path("~/a", ""), "~/a");
}

}  // namespace
}  // namespace veydrin::k8s
