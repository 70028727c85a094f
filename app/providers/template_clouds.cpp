// The clouds on the shared REST template (Civo, Gcore, UpCloud, Leaseweb, Contabo, Equinix Metal,
// OpenStack, Rackspace), one description each from one table: the key, the label, the four steps
// (stopped instances, unattached volumes, unassigned addresses, old snapshots, in that order),
// the credential form and the monitor's reading of the same members. The scanner is built from
// the account's texts by the credential form (a JSON object's text members, or a bare token;
// UpCloud: "user:password"); the connection test makes one cheap listing at the account's
// endpoint; the monitor checks instances and volumes.
#include "app/providers/template_clouds.h"

#include <stdexcept>

#include "app/providers/registry.h"
#include "app/providers/wiring.h"
#include "core/providers/contabo/contabo_login.h"
#include "core/providers/rest_template/template_check_tables.h"

namespace veydrin::providers {
namespace {

using rest_template::TemplateScanner;
using scan::Step;

constexpr auto kCivo = scan::steps_of<rest_template::kCivoChecks>();
constexpr auto kGcore = scan::steps_of<rest_template::kGcoreChecks>();
constexpr auto kUpcloud = scan::steps_of<rest_template::kUpcloudChecks>();
constexpr auto kLeaseweb = scan::steps_of<rest_template::kLeasewebChecks>();
constexpr auto kContabo = scan::steps_of<rest_template::kContaboChecks>();
constexpr auto kEquinix = scan::steps_of<rest_template::kEquinixChecks>();
constexpr auto kOpenstack = scan::steps_of<rest_template::kOpenstackChecks>();
constexpr auto kRackspace = scan::steps_of<rest_template::kRackspaceChecks>();

struct TemplateCloud {
  std::string_view key;
  std::string_view label;
  std::span<const Step<TemplateScanner>> steps;
  // The members, in the template's constructor order, which the monitor reads as well; text
  // that is not JSON is the token (UpCloud: "user:password").
  CredentialForm credential_form;
  MonitorReading monitor_reading;
};

CredentialForm token_form(std::vector<accounts::CredentialField> fields, std::string_view success,
                          std::string_view failure) {
  return {Reading::json_or_token, std::move(fields), Fallback::whole_text, success, failure};
}

const std::vector<TemplateCloud>& template_clouds() {
  using enum MonitorReading;
  static const std::vector<TemplateCloud> clouds = {
      {"civo", "Civo", kCivo,
       token_form({{"token"}, {"endpoint"}}, "Civo Connection Successful!", "Civo Auth Failed: {}"), json_or_token},
      {"gcore", "Gcore", kGcore,
       // Gcore lists per project and region; accounts stored before these members read them as "".
       token_form({{"token"}, {"endpoint"}, {"project_id"}, {"region_id"}}, "Gcore Connection Successful!",
                  "Gcore Auth Failed: {}"),
       json_or_token},
      {"upcloud",
       "UpCloud",
       kUpcloud,
       {Reading::json_or_token,
        {{"username"}, {"password"}, {"endpoint"}},
        Fallback::user_colon_password,
        "UpCloud Connection Successful!",
        "UpCloud Auth Failed: {}"},
       json_or_password},
      {"leaseweb", "Leaseweb", kLeaseweb,
       token_form({{"token"}, {"endpoint"}}, "Leaseweb Connection Successful!", "Leaseweb Auth Failed: {}"),
       json_or_token},
      {"contabo", "Contabo", kContabo,
       token_form({{"token"}, {"client_id"}, {"client_secret"}, {"username"}, {"password"}, {"endpoint"}},
                  "Contabo Connection Successful!", "Contabo Auth Failed: {}"),
       json_or_token},
      {"equinix", "Equinix Metal", kEquinix,
       token_form({{"token"}, {"endpoint"}, {"project_id"}}, "Equinix Metal Connection Successful!",
                  "Equinix Metal Auth Failed: {}"),
       json_or_token},
      {"openstack", "OpenStack", kOpenstack,
       token_form({{"token"}, {"endpoint"}, {"project_id"}}, "OpenStack Connection Successful!",
                  "OpenStack Auth Failed: {}"),
       json_or_token},
      {"rackspace", "Rackspace", kRackspace,
       token_form({{"token"}, {"endpoint"}, {"project_id"}}, "Rackspace Connection Successful!",
                  "Rackspace Auth Failed: {}"),
       json_or_token},
  };
  return clouds;
}

// The monitor reads the members of the credential form, without defaults.
MonitorForm monitor_form(const TemplateCloud& cloud) {
  MonitorForm form{cloud.monitor_reading, {}};
  for (const auto& field : cloud.credential_form.fields) form.members.push_back({field.name});
  return form;
}

// The texts of a template cloud's account, as its form reads them; unused fields stay empty.
rest_template::TemplateCredentials template_credentials(const accounts::CredentialFields& fields) {
  return {.token = fields.get("token"),
          .username = fields.get("username"),
          .password = fields.get("password"),
          .client_id = fields.get("client_id"),
          .client_secret = fields.get("client_secret"),
          .endpoint = fields.get("endpoint"),
          .project_id = fields.get("project_id"),
          .region_id = fields.get("region_id")};
}

scan::ProviderScan template_scan(std::string_view key, std::span<const Step<TemplateScanner>> steps) {
  return {[key, steps](scan::AccountRun& account, const scan::ScannerInputs& inputs) {
            const TemplateScanner scanner = build_template_scanner(key, inputs);
            scan::run_steps(account, steps, scanner);
          },
          scan::step_rule_ids(steps)};
}

accounts::Probe template_probe(std::string_view key) {
  return [key](const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
    rest_template::TemplateOptions options;
    options.api = api_options(key, context);
    options.login_url = context.endpoints.base_url(key, contabo::kLoginService, "");
    TemplateScanner(rest_template::template_member(key), template_credentials(fields), options).check_auth();
    return std::string();
  };
}

// A cloud on the shared REST template: the values of its monitor form's members, in order.
monitor::LiveScannerBuilder template_live_checks(const TemplateCloud& cloud) {
  return [key = cloud.key, members = monitor_form(cloud).members](const std::vector<std::string>& values,
                                                                  const monitor::LiveCheckContext& c) {
    accounts::CredentialFields fields;
    for (std::size_t i = 0; i < members.size(); ++i) fields.set(members[i].name, values.at(i));
    rest_template::TemplateOptions options;
    options.api = api_options(c);
    options.login_url = c.endpoints.base_url(key, contabo::kLoginService, "");
    auto scanner = std::make_shared<const TemplateScanner>(rest_template::template_member(key),
                                                           template_credentials(fields), options);
    return checks_of<TemplateScanner>(scanner, {&TemplateScanner::judge_instances, &TemplateScanner::judge_volumes});
  };
}

}  // namespace

TemplateScanner build_template_scanner(std::string_view provider_key, const scan::ScannerInputs& inputs) {
  const auto* form = find_credential_form(provider_key);
  if (!form) throw std::logic_error("no credential form for " + std::string(provider_key));
  rest_template::TemplateOptions options;
  options.api = api_options(provider_key, inputs);
  options.login_url = inputs.endpoints.base_url(provider_key, contabo::kLoginService, "");
  return TemplateScanner(rest_template::template_member(provider_key),
                         template_credentials(accounts::read_credentials(*form, inputs.credentials)),
                         std::move(options));
}

std::vector<ProviderDescription> describe_template_clouds() {
  std::vector<ProviderDescription> described;
  for (const auto& cloud : template_clouds())
    described.push_back({.key = cloud.key,
                         .label = cloud.label,
                         .credential_form = cloud.credential_form,
                         .monitor_form = monitor_form(cloud),
                         .scan = template_scan(cloud.key, cloud.steps),
                         .probe = template_probe(cloud.key),
                         .monitor = template_live_checks(cloud)});
  return described;
}

}  // namespace veydrin::providers
