#pragma once
// A scan fixture for the clouds read over one REST API with a token or signed keys: the real
// steps, builders and credential reading, with only the API address the fake's and every
// connection test passing.
#include <gmock/gmock.h>

#include <ctime>

#include "app/providers/wiring.h"
#include "core/providers/akamai/akamai_scanner.h"
#include "core/providers/digitalocean/digitalocean_scanner.h"
#include "core/providers/exoscale/exoscale_scanner.h"
#include "core/providers/hetzner/hetzner_scanner.h"
#include "core/providers/ionos/ionos_scanner.h"
#include "core/providers/linode/linode_scanner.h"
#include "core/providers/ovh/ovh_scanner.h"
#include "core/providers/scaleway/scaleway_scanner.h"
#include "core/providers/vultr/vultr_scanner.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/cloud_signature_verifiers.h"
#include "tests/support/exoscale_v2_verifier.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::scan {

class RestApiStepsTest : public ScanFixture {
 protected:
  RestApiStepsTest() {
    // The real steps, builders and credential reading; only the API address is the fake's.
    for (const char* key : {"digitalocean", "akamai", "hetzner", "scaleway", "ionos", "exoscale"})
      endpoints_.endpoints.set(key, net::kApiService, api.base_url());
    endpoints_.endpoints.set("ovh", ovh::kEuropeService, api.base_url());
    endpoints_.probes = &passing_probes_;
  }
  // The progress texts of the account's steps, without the scan's own and the pre-check's.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : api.requests()) out.push_back(r.target);
    return out;
  }

  testing::FakeHttpServer api;
  ScanEndpoints endpoints_;
  accounts::ProbeTable passing_probes_ = {
      {"digitalocean", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"akamai", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"hetzner", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"scaleway", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"ionos", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"exoscale", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"ovh", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }}};
};

}  // namespace veydrin::scan
