#pragma once
// What sets one cloud of the template apart from the others: its address rules, how it proves
// its credentials, its texts, how its replies page, and for each of the four checks the candidate
// paths, the member names probed on each item, the rule that selects waste and the prices. One
// row per cloud in template_members.cpp; the scanner and its checks read nothing else.
#include <optional>
#include <string_view>
#include <vector>

#include "core/json/lenient.h"
#include "core/net/timestamp.h"

namespace veydrin::rest_template {

// Replies whose shape varies by cloud are read with the lenient reader.
using json::lenient::collect_item_refs;
using json::lenient::extract_items;
using json::lenient::first_list_item_refs;
using json::lenient::first_list_items;
using json::lenient::holds_collected_list;
using json::lenient::holds_first_list;
using json::lenient::Names;
using json::lenient::parse_bool;
using json::lenient::parse_f64;
using json::lenient::parse_f64_path;
using json::lenient::str_field;
using json::lenient::str_field_path;
using json::lenient::text_field_path;
using json::lenient::value_by_path;

// A point in time, UTC, to the nanosecond; years 1 to 9999.
using Instant = net::PreciseInstant;

enum class Auth {
  bearer,            // Authorization: Bearer {token}
  basic,             // Authorization: Basic over user name and password
  lsw_header,        // x-lsw-auth: {token}
  x_auth_token,      // X-Auth-Token: {token}
  api_key,           // Authorization: APIKey {token}
  token_and_bearer,  // X-Auth-Token and Authorization: Bearer, the same token
  login_or_bearer,   // Bearer with the given token, or one obtained by logging in first
};

enum class EndpointRule {
  version_marker,  // the version path is appended unless the text holds the marker
  metal,           // kept with "/metal/v1" or a final "/v1"; "/metal" gains "/v1"; else "/metal/v1"
};

enum class Probing { plain, path };  // direct members, or dotted paths
enum class ItemForm { collecting, first_list };
// project_region: "{}" in a path takes "{project_id}/{region_id}" of the credentials.
enum class Scoping { none, project_prefix, per_project, project_region };

// How a listing's later pages are asked for, always on the same base address and path.
enum class PageKind {
  none,         // the API documents no paging: the first reply is the whole list
  page_number,  // "&{param}=N" while the page number is below the total of pages
  offset,       // "&{param}=N" (items read so far) while fewer than the total of items are read
  marker,       // "&{param}={last id}" while a "*_links" list names a "next" page
};
struct Paging {
  PageKind kind = PageKind::none;
  std::string_view param;
  std::string_view total;  // dotted path of the total of pages or of items; offset: none reads to an empty page
};

// Where a check's resources are listed. No paths: the cloud's API offers no such list, and the
// check fails with "{name} {what}: not offered by this API" rather than pass as clean.
struct Listing {
  Names paths;  // Equinix per project: "{}" takes the project id
  Names wrappers;
  Names list_keys;
  std::optional<Paging> paging = std::nullopt;  // this listing's own paging, when it differs from the member's
};

// The states in which a resource is settled and may be judged; in any other it is in use or on
// its way, and is left alone. With `required`, a resource that gives no state is unjudged;
// otherwise it is judged by its other members.
struct Settled {
  Names state;   // the member (dotted path in the path form) that holds it; empty: no such rule
  Names values;  // lower case
  bool required = true;
};

// Sizes in GB: a fallback for no number, byte counts turned into GB, and a floor.
struct SizeRule {
  enum class Floor { none, fallback_unless_positive, at_least_one };
  double fallback;
  bool bytes = false;  // 1 GiB (1,073,741,824) or more is a byte count
  Floor floor = Floor::none;
};

// A member whose value is set (true, a non-empty text or list, an object) shows the resource
// held by something: a task under way, a cluster, a gateway.
using Holders = Names;

// The dotted path of a boolean that, true, makes the provider refuse deletion (a lock, an image's
// protection): such a resource is left alone. A reply without a boolean there proves nothing, so
// a resource that would be advised DELETE is unjudged instead (REVIEW advice stands). Empty: the
// cloud has no such member.
using ProtectionFlag = std::string_view;

// One header sent with every request of a member (an API version to be answered in).
struct Header {
  std::string_view name, value;
};

struct InstanceCheck {
  enum class Stopped {
    contains_word,     // the status holds one of the stop words
    word_or_inactive,  // holds one of the stop words, or is exactly "inactive"
    settled_state,     // exactly one of the stop words: passing states are not judged
  };
  Listing listing;
  Holders kept_by;  // the instance belongs to something that keeps it (a scaling group)
  ProtectionFlag protected_by;
  Names status, id, name, region, type;
  Names stop_words;
  Stopped stopped = Stopped::contains_word;
  // Lower-case states that keep what the instance is made of for it to come back (a shelved
  // server boots again from its image): a signal the instance is still wanted, so REVIEW.
  Names review_states;
  // The dotted path of the instance's billing contract, and the lower-case contracts
  // without a term: under any other, deleting saves nothing until the term ends, so REVIEW.
  std::string_view contract;
  Names termless;
  // The dotted path of the contract's state, and the lower-case states of a contract already
  // ending (the instance goes with it): on its way out, so no finding.
  std::string_view contract_state;
  Names ending;
  double monthly_cost;
  std::string_view resource_type;
  std::string_view details;  // followed by "{label} ({type})"
};

// A listing of other resources that name a volume (dotted paths, arrays along the way walked).
struct VolumeNamedBy {
  enum class Outcome {
    held,   // the volume is in use by what names it: no finding
    backs,  // it backs what names it, and the provider refuses its deletion until that is gone: REVIEW
  };
  Listing listing;
  std::string_view what;  // in "{name} {what}: not offered by this API"
  Names volume;
  Outcome outcome;
};

struct VolumeCheck {
  enum class Kind { any, not_backup };
  Listing listing;
  Kind kind = Kind::any;
  Names kind_names;  // the type probed by `kind`
  Settled settled;
  // A second state the volume must be settled in (a migration): while it moves it is left alone.
  Settled moving;
  Holders kept_by;  // the volume belongs to something whose volumes cannot be deleted (a group)
  // Every listing is read before any volume is judged; one that fails fails the check.
  std::vector<VolumeNamedBy> named_by;
  Names attached;
  // An "attachments" element means attached unless it is an object that names no server (the
  // OpenStack compute API answers an unattached volume with [{}]).
  bool attachments_array = true;
  bool attached_flag = false;  // "attached" read as a boolean
  Names id, name, region, size;
  SizeRule size_rule;
  double price_per_gb;
  std::string_view details;  // followed by "{label} ({size:.0} GB)"
  // For listings that carry no attachment: a volume is then asked for by id at this path ("{}"
  // takes the id) and is attached when the dotted path `detail_servers` holds a non-empty array.
  std::string_view detail_path;
  std::string_view detail_servers;
};

struct AddressCheck {
  // assigned_object: an "assigned_to" object with a non-empty "id" means in use.
  enum class Extra { none, instance_member, assignments_array, in_use_flag, public_access, assigned_object };
  Listing listing;
  Names attached;
  Extra extra = Extra::none;
  Holders kept_by;  // the address belongs to something else (a management block, a gateway, a VRF)
  Settled settled;
  Names address;
  bool address_text_only = false;  // whole numbers (a prefix length) are no address
  Names region;
  double monthly_cost;
  std::string_view resource_type;
  std::string_view details;
};

struct SnapshotCheck {
  enum class Kind { any, snapshot_image, backup_storage };
  Listing listing;
  Kind kind = Kind::any;
  Names kind_names;
  Settled settled;
  Names id, created, name, region, size;
  // The members (dotted paths) of an image that name the instance it was made of: while that
  // instance exists the image may be what it boots from again (unshelving), so REVIEW. With
  // any set, the instances are listed too, and an image one of them names at `built_from` is in use.
  Names made_of;
  Names built_from;
  // A backup that names the storage it was taken of (at `origin`) may be made by a schedule that
  // also removes it when its retention ends: the storage's own backup rule (`rule`, a dotted path
  // in the details at `storage_detail`, "{}" the id) or the backup plan of a server it is attached
  // to (`servers` in those details, each server's `plan` in the details at `server_detail`; "no"
  // is none). Either is a signal, not proof, that the backup is kept: REVIEW. A storage that is no
  // more (404) keeps nothing.
  struct OriginSchedules {
    std::string_view origin, storage_detail, rule, servers, server_detail, plan;
  };
  std::optional<OriginSchedules> schedules = std::nullopt;
  ProtectionFlag protected_by;
  // The member that says who may use an image, and the lower-case values under which only its
  // own project can: under any other (public, shared, community) other projects may build from
  // it, so REVIEW.
  std::string_view visibility;
  Names own_visibility;
  SizeRule size_rule;
  double price_per_gb;
  int decimals = 0;
  std::string_view details;  // followed by "{label} ({size} GB)"
};

struct Member {
  std::string_view key;               // the provider key of saved accounts
  std::string_view name;              // in findings and texts
  std::string_view json_name;         // in "Invalid {} JSON: {}"
  std::string_view default_base_url;  // "" when the cloud has no address of its own
  std::string_view endpoint_error;    // the text when it has none and no endpoint is given
  EndpointRule endpoint_rule = EndpointRule::version_marker;
  std::string_view version_path;
  std::string_view version_marker;
  Auth auth;
  std::string_view credential_error;
  std::string_view scope_error;  // project_region: the text when the project or region is missing
  bool leading_slash = false;    // paths without a leading "/" gain one
  bool request_id = false;       // every request carries a new random "x-request-id"
  Probing probing = Probing::plain;
  ItemForm item_form = ItemForm::collecting;
  Scoping scoping = Scoping::none;
  Paging paging;
  Holders busy;  // members that show any resource of this cloud held by a task under way
  std::vector<Header> headers;
  Names auth_probe_paths;
  InstanceCheck instances;
  VolumeCheck volumes;
  AddressCheck addresses;
  SnapshotCheck snapshots;
};

// The member of a provider key; throws std::logic_error for a key the template does not serve.
const Member& template_member(std::string_view key);

}  // namespace veydrin::rest_template
