#pragma once
// Scanners of any member pointed at a fake store on 127.0.0.1, with the fake's keys.
#include <chrono>
#include <string>

#include "core/providers/s3_compatible/store_scanner.h"
#include "tests/support/fake_s3_store.h"
#include "tests/support/printers.h"

namespace veydrin::s3_compatible {

inline StoreScanner scanner_at(const std::string& endpoint,
                               const StoreMember& member = store_member(StoreMemberId::minio),
                               StoreConnection connection = {}) {
  return StoreScanner(member, testing::kFakeAwsAccessKey, testing::kFakeAwsSecretKey, "us-east-1", endpoint,
                      std::move(connection));
}

// A clock fixed at 2026-03-01T00:00:00Z.
inline constexpr std::int64_t kNow = 1772323200;
inline net::sign::Clock fixed_clock(std::int64_t seconds = kNow) {
  return [seconds] { return std::chrono::system_clock::time_point(std::chrono::seconds(seconds)); };
}

}  // namespace veydrin::s3_compatible
