#pragma once
// Google Cloud documents the scanner writes or reads as typed records. Listed members are
// required unless optional; other members are ignored; a repeated member or one of the wrong
// type fails the whole document. The other answers are read as generic JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record_macro.h"
#include "core/json/value.h"
#include "core/providers/gcp/gcp_scanner.h"

namespace veydrin::gcp {

// The claims of the signed assertion, written in this order as compact JSON.
struct GcpClaims {
  std::string iss;
  std::string scope;
  std::string aud;
  std::uint64_t exp = 0;
  std::uint64_t iat = 0;
};

struct GcpTokenResponse {
  std::string access_token;
};

struct GcpLifecycle {
  std::optional<std::vector<json::Value>> rule;
};
struct GcpBucketLogging {
  std::optional<std::string> logBucket;  // the bucket this one's usage logs go to
};
struct GcpBucket {
  std::string name;
  std::optional<std::string> timeCreated;
  std::optional<std::string> location;
  std::optional<std::string> storageClass;
  std::optional<GcpLifecycle> lifecycle;
  std::optional<GcpBucketLogging> logging;
};
struct GcpBucketList {
  std::optional<std::vector<GcpBucket>> items;
  std::optional<std::string> nextPageToken;
};

struct GcpCost {
  std::optional<std::string> units;
};
struct GcpCostProjection {
  GcpCost cost;
};
struct GcpImpact {
  std::optional<GcpCostProjection> costProjection;
};
struct GcpRecommendationStateInfo {
  std::optional<std::string> state;  // ACTIVE, CLAIMED, SUCCEEDED, FAILED, DISMISSED
};
struct GcpRecommendation {
  std::optional<std::string> name;
  std::string description;
  GcpImpact primaryImpact;
  std::optional<GcpRecommendationStateInfo> stateInfo;
};
struct GcpRecommendationList {
  std::optional<std::vector<GcpRecommendation>> recommendations;
  std::optional<std::string> nextPageToken;
};

VEYDRIN_JSON_RECORD(GcpServiceAccountKey, required("project_id", &T::project_id),
                    required("private_key", &T::private_key), required("client_email", &T::client_email),
                    required("token_uri", &T::token_uri))
VEYDRIN_JSON_RECORD(GcpClaims, required("iss", &T::iss), required("scope", &T::scope), required("aud", &T::aud),
                    required("exp", &T::exp), required("iat", &T::iat))
VEYDRIN_JSON_RECORD(GcpTokenResponse, required("access_token", &T::access_token))
VEYDRIN_JSON_RECORD(GcpLifecycle, optional("rule", &T::rule))
VEYDRIN_JSON_RECORD(GcpBucketLogging, optional("logBucket", &T::logBucket))
VEYDRIN_JSON_RECORD(GcpBucket, required("name", &T::name), optional("timeCreated", &T::timeCreated),
                    optional("location", &T::location), optional("storageClass", &T::storageClass),
                    optional("lifecycle", &T::lifecycle), optional("logging", &T::logging))
VEYDRIN_JSON_RECORD(GcpBucketList, optional("items", &T::items), optional("nextPageToken", &T::nextPageToken))
VEYDRIN_JSON_RECORD(GcpCost, optional("units", &T::units))
VEYDRIN_JSON_RECORD(GcpCostProjection, required("cost", &T::cost))
VEYDRIN_JSON_RECORD(GcpImpact, optional("costProjection", &T::costProjection))
VEYDRIN_JSON_RECORD(GcpRecommendationStateInfo, optional("state", &T::state))
VEYDRIN_JSON_RECORD(GcpRecommendation, optional("name", &T::name), required("description", &T::description),
                    required("primaryImpact", &T::primaryImpact), optional("stateInfo", &T::stateInfo))
VEYDRIN_JSON_RECORD(GcpRecommendationList, optional("recommendations", &T::recommendations),
                    optional("nextPageToken", &T::nextPageToken))

}  // namespace veydrin::gcp
