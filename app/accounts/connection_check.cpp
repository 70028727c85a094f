#include "app/accounts/connection_check.h"

#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "app/accounts/connection_failure.h"
#include "app/accounts/proxy_check.h"
#include "app/accounts/proxy_environment.h"
#include "app/accounts/proxy_route.h"
#include "app/accounts/proxy_url.h"
#include "app/base/runtime.h"
#include "app/base/startup_log.h"
#include "app/base/summarize_error_text.h"
#include "app/base/telemetry.h"
#include "app/jobs/connectivity_failure.h"
#include "app/providers/aws.h"
#include "app/providers/provider_labels.h"
#include "app/providers/registry.h"
#include "app/store/store_pool.h"
#include "core/json/value.h"
#include "core/net/error.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {
namespace {

struct Outcome {
  bool failed;
  std::string text;
  int status = 0;  // of the provider's refusal, when the failure came with one
};

int answer_status(const std::exception& error) {
  const auto* net_error = dynamic_cast<const net::Error*>(&error);
  return net_error ? net_error->status() : 0;
}

// Ends the test at once: no outcome line, no usage event.
struct EarlyEnd : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The first of the names that is a JSON text member, even an empty one.
std::string first_text_member(const json::Value& value, std::initializer_list<const char*> names) {
  if (!value.is_object()) return "";
  for (const char* name : names) {
    auto it = value.find(name);
    if (it != value.end() && it->is_string()) return it->get<std::string>();
  }
  return "";
}

Outcome aws_branch(const ConnectionTestRequest& request, env::Environment& environment, const ProxyRoute& route,
                   const ConnectionTestOptions& options, std::chrono::steady_clock::time_point deadline) {
  json::Value value;
  try {
    value = json::parse(request.credentials);
  } catch (const json::Error& e) {
    throw EarlyEnd(e.what());
  }
  std::string key = first_text_member(value, {"key", "access_key_id"});
  std::string secret = first_text_member(value, {"secret", "secret_access_key", "access_key_secret"});
  std::string profile(text::trim(first_text_member(value, {"profile", "name"})));
  std::string region =
      request.region ? *request.region : extract_aws_region_hint(request.credentials).value_or("us-east-1");
  bool key_pair = !key.empty() && !secret.empty();
  if (!key_pair && profile.empty()) throw EarlyEnd("Missing Access Key/Secret, and no AWS profile name provided.");

  auto guard = key_pair ? apply_aws_env_with_guard(environment, std::nullopt, key, secret, region)
                        : apply_aws_env_with_guard(environment, profile, std::nullopt, std::nullopt, region);
  try {
    providers::aws_describe_regions(
        {to_net_route(route), &environment, options.extra_ca_file, deadline, options.endpoints});
  } catch (const std::exception& e) {
    std::string full = e.what();
    std::string short_text = full;
    if (auto* net_error = dynamic_cast<const net::Error*>(&e)) short_text = std::string(net_error->short_text());
    std::string detail = text::is_blank(full)                         ? short_text
                         : full.find(short_text) != std::string::npos ? full
                                                                      : short_text + " | debug=" + full;
    base::log_startup_event("cloud connection aws raw error: profile=" + (profile.empty() ? "-" : profile) +
                            " region=" + region + " detail=\"" + base::summarize_error_text(detail, 640) + "\"");
    auto failure = jobs::classify_cloud_connectivity_failure(detail, route.mode);
    return {true,
            format_connection_failure_message("AWS", failure.stage, failure.reason_code, route.mode, route.url,
                                              failure.hint),
            answer_status(e)};
  }
  if (key_pair) return {false, "AWS Connection Successful! (Listed Regions)"};
  return {false, "AWS Connection Successful! (Profile: " + profile + " / Listed Regions)"};
}

Outcome provider_branch(const ProviderCredentialForm& form, const ConnectionTestRequest& request,
                        const ProxyRoute& route, const env::Environment& environment,
                        const ConnectionTestOptions& options, std::chrono::steady_clock::time_point deadline) {
  CredentialFields fields;
  try {
    fields = read_credentials(form, request.credentials);
  } catch (const std::runtime_error& e) {
    return {true, e.what()};
  }
  const ProbeTable& probes = options.probes ? *options.probes : providers::connection_probes();
  auto probe = probes.find(request.provider);
  if (probe == probes.end())
    return {true, providers::provider_label(request.provider) + " connection test is not available in this build."};
  try {
    std::string detail =
        probe->second(fields, {to_net_route(route), &environment, options.extra_ca_file, deadline, options.endpoints});
    return {false, fill_placeholder(form.success_text, detail)};
  } catch (const std::exception& e) {
    return {true, fill_placeholder(form.failure_text, e.what()), answer_status(e)};
  }
}

}  // namespace

std::string test_connection(const store::StorePool& pool, env::Environment& environment,
                            const ConnectionTestRequest& request, const ConnectionTestOptions& options) {
  std::string label = providers::provider_label(request.provider);
  ProxyRoute route = resolve_proxy_runtime(pool, request.proxy_choice);
  auto proxy_guard = apply_proxy_env_with_guard(environment, route.mode, route.url);
  auto deadline = std::chrono::steady_clock::now() + options.overall_limit;
  if (options.on_proxy_applied) options.on_proxy_applied();
  std::string silent = request.silent ? "true" : "false";
  std::string proxy_shown = proxy_endpoint_display(route.mode, route.url);
  std::string line_head =
      "provider=" + label + " silent=" + silent + " proxy_mode=" + route.mode + " proxy=" + proxy_shown;
  base::log_startup_event("cloud connection test started: " + line_head);

  if (route.mode == "custom" && !text::is_blank(route.url)) {
    try {
      precheck_proxy_connectivity(text::trim(route.url), options.precheck_limit);
    } catch (const std::runtime_error& e) {
      std::string error = format_connection_failure_message(label, "proxy_connect", "proxy_unreachable", route.mode,
                                                            route.url, e.what());
      base::log_startup_event("cloud connection test failed: " + line_head + " error=\"" +
                              base::summarize_error_text(error, 320) + "\"");
      throw std::runtime_error(error);
    }
  }
  std::printf("Testing connection for %s\n", request.provider.c_str());

  Outcome outcome;
  try {
    if (request.provider == "aws") {
      outcome = aws_branch(request, environment, route, options, deadline);
    } else if (const auto* form = providers::find_credential_form(request.provider)) {
      outcome = provider_branch(*form, request, route, environment, options, deadline);
    } else {
      // No provider has this key, so nothing was verified: that is a failure, never a pass.
      outcome = {true, "Unknown provider: " + request.provider};
    }
  } catch (const EarlyEnd& e) {
    throw std::runtime_error(e.what());
  }

  if (outcome.failed) {
    base::log_startup_event("cloud connection test failed: " + line_head + " error=\"" +
                            base::summarize_error_text(outcome.text, 320) + "\"");
    if (!request.silent)
      base::report_telemetry(pool, "app_test_connection_error",
                             json::Value{{"provider", request.provider}, {"error", outcome.text}});
    throw ConnectionTestFailure(outcome.text, outcome.status);
  }
  base::log_startup_event("cloud connection test success: " + line_head + " message=\"" +
                          base::summarize_error_text(outcome.text, 220) + "\"");
  return outcome.text;
}

std::string test_connection_within(base::Runtime& runtime, const store::StorePool& pool, env::Environment& environment,
                                   ConnectionTestRequest request, ConnectionTestOptions options,
                                   std::chrono::seconds limit) {
  struct Call {
    std::promise<void> applied;
    std::promise<std::string> done;
    std::once_flag applied_once;
    void mark_applied() {
      std::call_once(applied_once, [this] { applied.set_value(); });
    }
  };
  auto call = std::make_shared<Call>();
  auto applied = call->applied.get_future();
  auto done = call->done.get_future();
  // The test's own deadline comes a little later, so the limit here is what the caller sees, and
  // an abandoned test still ends soon after it.
  options.overall_limit = limit + std::chrono::seconds(1);
  options.on_proxy_applied = [call] { call->mark_applied(); };
  // On the check pool: the caller is a scan, and a scan never waits for a task of its own pool.
  runtime.spawn_check(
      [call, pool, environment = &environment, request = std::move(request), options = std::move(options)] {
        try {
          call->done.set_value(test_connection(pool, *environment, request, options));
        } catch (...) {
          call->done.set_exception(std::current_exception());
        }
        call->mark_applied();
      });
  applied.wait();
  if (done.wait_for(limit) == std::future_status::timeout)
    throw ConnectionTestTimeout("the connection test did not end within " + std::to_string(limit.count()) + "s");
  return done.get();
}

}  // namespace veydrin::accounts
