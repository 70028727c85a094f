#pragma once
// A scan fixture for the signed-API clouds: each test starts a TLS fake that checks signatures
// with the test's keys and sends every host of its provider there.
#include <string>

#include "core/providers/signed_api/answer_reading.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/signed_fake.h"

namespace veydrin::scan {

class SignedFakeStepsTest : public ScanFixture {
 protected:
  void route(const char* provider, testing::SignedFake& fake) {
    endpoints_.endpoints.set(provider, signed_api::kFakeAddressService, fake.address());
    endpoints_.extra_ca_file = fake.server().ca_file().string();
  }
  std::string keys_json(const std::string& region_member) const {
    return R"({"access_key":")" + keys.access_key + R"(","secret_key":")" + keys.secret_key + "\"" + region_member +
           "}";
  }

  testing::FakeKeys keys;
  ScanEndpoints endpoints_;
};

}  // namespace veydrin::scan
