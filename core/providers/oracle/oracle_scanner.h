#pragma once
// The Oracle Cloud Infrastructure scanner: a tenancy, a user, the fingerprint and private key of
// the user's API key, and one region. Every request is a GET signed with HTTP Signatures over
// "(request-target) host date"; the key is read anew for each request. Lists follow the
// provider's `opc-next-page` header (at most net::kMaxApiPages). Checks throw on failure: a key
// that is not an unencrypted PKCS#8 RSA key, a region that cannot stand in a host name, a
// transport error, an answer outside 200 to 299 ("OCI Error: {body}") or an answer of another
// shape.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/http_client.h"

namespace veydrin::oracle {

// Hosts are "{service}.{region}.{domain}".
inline constexpr std::string_view kApiDomain = "oraclecloud.com";
inline constexpr std::string_view kDefaultRegion = "us-ashburn-1";

struct OracleSettings {
  std::string domain = std::string(kApiDomain);
  // Service word -> base address that replaces the regional host (the endpoint overrides of
  // "oracle": "iaas", "identity", "objectstorage").
  std::map<std::string, std::string, std::less<>> service_base_urls;
  net::Route route;
  net::Limits limits;
  std::string extra_ca_file;
  std::vector<std::string> connect_to;  // tests: the client's connect-to map
  std::function<std::int64_t()> clock;  // Unix seconds of the date header; empty: the system clock

  static OracleSettings with_endpoints(const net::EndpointOverrides& endpoints);
};

class OracleScanner {
 public:
  // Keeps the five texts as given. Sends nothing; a bad key fails each request before sending.
  OracleScanner(std::string tenancy_id, std::string user_id, std::string fingerprint, std::string private_key,
                std::string region, OracleSettings settings = {});

  // The Authorization value for a request, signed over "(request-target) host date".
  std::string sign_request(std::string_view method, std::string_view path, std::string_view host,
                           std::string_view date) const;
  // One signed GET of {service host}{path}; the parsed JSON of a 2xx answer.
  json::Value request(std::string_view service, std::string_view path) const;
  // Every element of a list, page after page.
  std::vector<json::Value> list(std::string_view service, std::string_view path) const;

  // STOPPED instances that no instance pool of the tenancy holds; one on a dedicated host or in a
  // capacity reservation is for review. One without its id or lifecycle state is unjudged.
  CheckResult scan_instances() const;
  // Settled AVAILABLE volumes (hydrated, replicating nowhere) that no attachment in any accessible
  // compartment of the tenancy holds (ATTACHING, ATTACHED or DETACHING); one in a volume group
  // (volumeGroupId) or with a backup policy assigned is for review. One without its id, lifecycle
  // state or (boot volumes) availability domain, or whose backup policy assignment cannot be
  // read, is unjudged.
  CheckResult scan_boot_volumes() const;
  CheckResult scan_block_volumes() const;
  // Active load balancers without backend sets and not protected from deletion; one with
  // listeners is for review. One without its id or lifecycle state is unjudged.
  CheckResult scan_load_balancers() const;
  // Reserved public IPs that nothing is assigned; one without its lifecycle state is unjudged.
  CheckResult scan_reserved_ips() const;
  // Empty: approximateCount 0, no replication policy copying from or into it (replicationEnabled,
  // isReadOnly), and neither a version nor an upload listed; one that a pre-authenticated request
  // not yet expired opens is for review. Lacking a lifecycle
  // policy: above 1 GB and its policy answers 404. A bucket whose details, listings or policy are
  // refused or unreadable is unjudged.
  CheckResult scan_object_storage() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

 private:
  // One signed GET; the answer whatever its status, or throws when it could not be sent.
  net::Response send_any(std::string_view service, std::string_view path) const;
  // The same; an answer outside 200 to 299 throws "OCI Error: {body}".
  net::Response send(std::string_view service, std::string_view path) const;
  // The tenancy and every ACTIVE compartment below it the user may read.
  std::vector<std::string> compartment_ids() const;
  struct VolumeKind;
  // The kind's AVAILABLE volumes that are settled; one without its id or state is unjudged.
  std::vector<json::Value> settled_volumes(const VolumeKind& kind, std::vector<Unjudged>& unjudged) const;
  // Adds the volumes that no attachment holds to `out`, each for deletion unless something keeps it.
  void judge_unattached(const std::vector<json::Value>& volumes, const std::set<std::string>& in_use,
                        const VolumeKind& kind, CheckResult& out) const;
  // Unix seconds: the clock of the settings, else the system's.
  std::int64_t now_seconds() const;
  // "?compartmentId=" with the tenancy, percent-encoded as it is signed.
  std::string compartment() const;

  std::string tenancy_id_, user_id_, fingerprint_, private_key_, region_;
  OracleSettings settings_;
  net::HttpClient http_;
};

}  // namespace veydrin::oracle
