#include "core/k8s/kubeconfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace vk = veydrin::k8s;

namespace {

const char* two_contexts = R"(apiVersion: v1
kind: Config
clusters:
- name: ignored
  cluster: {server: "https://192.0.2.10"}
contexts:
- name: a
  context: {cluster: arn:aws:eks:eu-west-1:123:cluster/a, user: a, namespace: shop}
- name: b
  context: {cluster: minikube, user: minikube}
current-context: b
)";

std::string error_of(std::string_view yaml) {
  try {
    vk::parse_kubeconfig_summary(yaml);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "parsed";
}

}  // namespace

TEST(Kubeconfig, ActiveContextSourcesAndWarnings) {
  const auto with_current = vk::parse_kubeconfig_summary(two_contexts);
  const auto no_current = vk::parse_kubeconfig_summary(
      "contexts:\n- {name: a, context: {cluster: c, user: u}}\n- {name: b, context: {cluster: c, user: u}}\n");
  const auto stale_current =
      vk::parse_kubeconfig_summary("current-context: x\ncontexts:\n- {name: a, context: {cluster: c, user: u}}\n");
  const auto none = vk::parse_kubeconfig_summary("contexts: []\n");
  const struct {
    const vk::KubeconfigSummary& summary;
    std::optional<std::string> requested;
    const char* active;
    vk::KubeconfigReadiness readiness;
  } cases[] = {
      {with_current, std::nullopt, "b", {"ready", "generic", "current_context", {}}},
      {with_current, "a", "a", {"ready", "eks", "preferred", {}}},
      {with_current, "c", "b", {"ready", "generic", "current_context", {"requested context 'c' was not found"}}},
      {with_current, "a ", "b", {"ready", "generic", "current_context", {"requested context 'a ' was not found"}}},
      {no_current, std::nullopt, "a", {"ready", "generic", "first_context", {"kubeconfig has no current-context"}}},
      {stale_current, std::nullopt, "a", {"ready", "generic", "first_context", {"current-context 'x' was not found"}}},
      {none,
       "a",
       nullptr,
       {"blocked",
        "unknown",
        "none",
        {"kubeconfig has no contexts", "requested context 'a' was not found", "kubeconfig has no current-context"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested.value_or("(none)"));
    const auto* active = vk::resolve_active_context(c.summary, c.requested);
    EXPECT_EQ(active == nullptr, c.active == nullptr);
    if (c.active) {
      ASSERT_NE(active, nullptr);
      EXPECT_EQ(active->name, c.active);
    }
    const auto readiness = vk::assess_kubeconfig_readiness(c.summary, c.requested);
    EXPECT_EQ(readiness.status, c.readiness.status);
    EXPECT_EQ(readiness.provider_hint, c.readiness.provider_hint);
    EXPECT_EQ(readiness.active_context_source, c.readiness.active_context_source);
    EXPECT_EQ(readiness.warnings, c.readiness.warnings);
  }
  EXPECT_EQ(with_current.contexts[0],
            (vk::KubeconfigContextRef{"a", "arn:aws:eks:eu-west-1:123:cluster/a", "a", "shop"}));
}

TEST(Kubeconfig, ProviderHints) {
  const struct {
    vk::KubeconfigContextRef context;
    const char* hint;
  } cases[] = {
      {{"main", "gke_proj_europe-west1_main", "main"}, "gke"}, {{"Dev-AKS", "c", "u"}, "aks"},
      {{"minikube", "minikube", "minikube"}, "generic"},       {{"geeks-lab", "c", "u"}, "eks"},
      {{"x", "x.hcp.westeurope.azmk8s.io", "u"}, "aks"},
  };
  for (const auto& c : cases) EXPECT_EQ(vk::infer_cluster_provider(&c.context), c.hint) << c.context.name;
  EXPECT_EQ(vk::infer_cluster_provider(nullptr), "unknown");
}

TEST(Kubeconfig, RefusedFiles) {
  EXPECT_EQ(error_of("contexts:\n- name: a\n  context: {cluster: c}\n"),
            "invalid kubeconfig yaml: contexts[0].context: missing field `user` at line 3 column 12");
  EXPECT_EQ(error_of("contexts:\n- context: {cluster: c, user: u}\n"),
            "invalid kubeconfig yaml: contexts[0]: missing field `name` at line 2 column 3");
  EXPECT_EQ(error_of("current-context: a\ncurrent-context: b\n"),
            "invalid kubeconfig yaml: duplicate entry with key \"current-context\" at line 2 column 1");
  EXPECT_EQ(error_of("users:\n- name: u\n  user: {token: a, token: b}\n"),
            "invalid kubeconfig yaml: users[0].user: duplicate entry with key \"token\" at line 3 column 20");
  EXPECT_EQ(error_of("contexts: [\n"), "invalid kubeconfig yaml: end of sequence flow not found at line 2 column 1");
  // Only contexts and current-context matter; an empty file names nothing.
  EXPECT_EQ(error_of("contexts:\n- {name: a, context: {cluster: c, user: u}}\n"), "parsed");
  EXPECT_TRUE(vk::parse_kubeconfig_summary("").contexts.empty());
  EXPECT_EQ(vk::parse_kubeconfig_summary("current-context: ''\n").current_context, "");
  EXPECT_EQ(vk::parse_kubeconfig_summary("current-context: ~\n").current_context, std::nullopt);

  veydrin::testing::TempDir dir;
  try {
    vk::load_kubeconfig_summary(dir / "missing");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "failed to read kubeconfig '" + (dir / "missing").string() + "': No such file or directory (os error 2)");
  }
  std::ofstream(dir / "bad") << "contexts: \xff\n";
  try {
    vk::load_kubeconfig_summary(dir / "bad");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "failed to read kubeconfig '" + (dir / "bad").string() + "': stream did not contain valid UTF-8");
  }
}
