#pragma once
// A scan fixture for the clouds whose every host reaches one fake that checks signatures, through
// the connect-to map: the real pre-checks, builders and steps into a real SQLite file.
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/cloud_profiles.h"
#include "app/store/scan_results.h"
#include "core/providers/alibaba/alibaba_scanner.h"
#include "core/providers/huawei/huawei_scanner.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tencent/tencent_scanner.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/core/providers/shared/signed_api_fixture.h"

namespace veydrin::scan {

class SignedCloudStepsTest : public ScanFixture {
 protected:
  void point_at(const std::string& provider, const testing::SignedCloud& cloud) {
    endpoints_.extra_ca_file = cloud.client().extra_ca_file;
    endpoints_.endpoints.set(provider, signed_api::kFakeAddressService, cloud.server().base_url());
  }
  std::string keys(const testing::SignedCloud& cloud, const char* id, const char* secret) const {
    return std::string("{\"") + id + "\":\"" + cloud.keys().key_id + "\",\"" + secret + "\":\"" + cloud.keys().secret +
           "\"";
  }

  ScanEndpoints endpoints_;
};

}  // namespace veydrin::scan
