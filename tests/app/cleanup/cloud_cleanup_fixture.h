#pragma once
// The cleanup of the clouds reached over HTTPS (Azure, Google Cloud) through the confirm_cleanup
// command on a real store file, against one fake cloud on 127.0.0.1: accounts saved with their
// proxy, the latest scan naming the account that found each finding, and the requests the fake saw.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/store_access.h"
#include "app/jobs/attribution.h"
#include "app/providers/provider_labels.h"
#include "app/store/cloud_profiles.h"
#include "core/json/value.h"
#include "tests/app/cleanup/cleanup_fixture.h"
#include "tests/support/fake_cloud_tokens.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::cleanup::testing {

class CloudCleanupTest : public CleanupTest {
 protected:
  void SetUp() override {
    CleanupTest::SetUp();
    CleanupEndpoints endpoints{&environment, cloud.ca_file().string()};
    endpoints.endpoints.set("azure", "management", cloud.base_url());
    endpoints.endpoints.set("azure", "login", cloud.base_url());
    endpoints.endpoints.set("gcp", "compute", cloud.base_url());
    install_cleanup_endpoints(std::move(endpoints));
    // What a cleanup reads again before it deletes, unless a test answers otherwise: a Compute
    // Engine disk (disks.get) unattached since long before the look-back, and a subscription
    // without management locks.
    cloud.on("GET", "*", [](const veydrin::testing::FakeRequest& r) {
      if (r.path.ends_with("/providers/Microsoft.Authorization/locks"))
        return veydrin::testing::FakeResponse::text(200, R"({"value":[]})", "application/json");
      if (const auto at = r.path.find("/disks/"); at != std::string::npos)
        return veydrin::testing::FakeResponse::text(
            200,
            R"({"kind":"compute#disk","name":")" + r.path.substr(at + 7) +
                R"(","status":"READY","creationTimestamp":"2023-06-01T00:00:00.000-07:00"})",
            "application/json");
      return veydrin::testing::FakeResponse::text(404, R"({"error":{"code":404,"message":"not found"}})");
    });
  }
  store::CloudProfile save_account(const std::string& id, const std::string& provider, const std::string& credentials,
                                   std::optional<std::string> proxy_profile = std::nullopt) {
    store::CloudProfile account{id, provider, id, credentials, 0, std::nullopt, std::nullopt, std::move(proxy_profile)};
    store::save_cloud_profile(base::open_store(db_path), account);
    return account;
  }
  // The latest completed scan, which found each finding in the account given with it.
  void scanned(const std::vector<std::pair<WastedResource, store::CloudProfile>>& found) {
    json::Value attribution = json::Value::object();
    for (const auto& [finding, account] : found)
      attribution[jobs::resource_attribution_key(finding)] =
          json::to_value(providers::cloud_account_attribution(account));
    auto connection = raw();
    store::sql::Statement(connection,
                          "INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json, "
                          "scan_meta) VALUES (5, 1, 1, 'completed', '[]', ?)")
        .bind_all(json::dump(json::Value{{"resource_attribution", attribution}}))
        .step();
  }
  // A saved Google Cloud account `id` of `project`, whose key the fake's "/token-{id}" takes for
  // the access token "tok-{id}".
  store::CloudProfile save_gcp_account(const std::string& id, const std::string& project,
                                       std::optional<std::string> proxy_profile = std::nullopt) {
    if (!gcp_key) gcp_key = veydrin::testing::RsaTestKey::create();
    veydrin::testing::serve_gcp_token(cloud, "/token-" + id, gcp_key->public_pem, "sa@" + id, "tok-" + id);
    return save_account(id, "gcp",
                        veydrin::testing::gcp_key_json(cloud, "/token-" + id, gcp_key->pkcs8_pem, project, "sa@" + id),
                        std::move(proxy_profile));
  }
  // The finding as a scan of `account` leaves it: naming that account.
  static WastedResource found_by(WastedResource finding, const store::CloudProfile& account) {
    const auto who = providers::cloud_account_attribution(account);
    finding.account_id = who.account_id;
    finding.account_name = who.account_name;
    return finding;
  }
  // The Authorization header of every DELETE, in order.
  std::vector<std::string> delete_authorizations() const {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      if (r.method == "DELETE") out.push_back(r.header("Authorization").value_or(""));
    return out;
  }
  // Every request whose target holds the text (a project, subscription or token path).
  std::vector<std::string> requests_naming(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      if (r.target.find(text) != std::string::npos) out.push_back(r.method + " " + r.target);
    return out;
  }
  std::vector<std::string> deletes() const {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      if (r.method == "DELETE") out.push_back(r.target);
    return out;
  }

  veydrin::testing::FakeHttpServer cloud{{.tls = true}};
  std::optional<veydrin::testing::RsaTestKey> gcp_key;
};

}  // namespace veydrin::cleanup::testing
