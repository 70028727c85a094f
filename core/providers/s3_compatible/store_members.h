#pragma once
// The S3-compatible object stores the program scans: one row per store product or kind of store.
// The stores share one scanner (store_scanner.h); a row holds all that sets one store apart.
#include <span>
#include <string>
#include <string_view>

namespace veydrin::s3_compatible {

// In the order the program lists the stores.
enum class StoreMemberId {
  wasabi,
  backblaze,
  idrive,
  storj,
  dreamhost,
  cloudian,
  generic_s3,
  minio,
  ceph,
  lyve,
  dell,
  storagegrid,
  scality,
  hcp,
  qumulo,
  nutanix,
  flashblade,
  greenlake,
};

struct StoreMember {
  StoreMemberId id;
  std::string_view key;            // the saved account's provider key; begins the four rule ids
  std::string_view type_name;      // "WasabiScanner"
  std::string_view display_name;   // findings' provider; heads every message
  std::string_view progress_name;  // heads the scan's progress texts
  std::string_view default_region;
  // Where a blank endpoint leads: "{region}" takes the settled region; empty: none, so the
  // endpoint is required (so for stores whose endpoints are each user's own, as IDrive e2's and
  // Cloudian's are: no host is guessed for them).
  std::string_view default_endpoint;
  std::string_view credentials_label;  // the name of the static credentials
  // False for a store whose S3 gateway has no lifecycle configuration at all: nothing it answers
  // can show rules missing.
  bool lifecycle_api = true;

  bool endpoint_required() const { return default_endpoint.empty(); }
  // The default endpoint for a settled region. A region that is not a DNS label (letters, digits,
  // dashes) never becomes part of a host name: the endpoint stays empty, so every request fails
  // before it is sent.
  std::string default_endpoint_for(std::string_view region) const;
};

std::span<const StoreMember> store_members();
const StoreMember& store_member(StoreMemberId id);
// The member of a provider key (exact); null for any other key.
const StoreMember* find_store_member(std::string_view key);

}  // namespace veydrin::s3_compatible
