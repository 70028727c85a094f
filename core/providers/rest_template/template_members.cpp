// The clouds of the template, one row each: every path, member name, rule, price and text that
// sets one apart. OpenStack and Rackspace share one row shape and differ only in their texts.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/providers/rest_template/template_member.h"

namespace veydrin::rest_template {
namespace {

using Floor = SizeRule::Floor;

// A size that is missing or not above 0 counts as `gb`.
constexpr SizeRule at_least_positive(double gb) { return {gb, false, Floor::fallback_unless_positive}; }

Member civo() {
  Member m{.key = "civo",
           .name = "Civo",
           .json_name = "Civo",
           .default_base_url = "https://api.civo.com/v2",
           .version_path = "/v2",
           .version_marker = "/v",
           .auth = Auth::bearer,
           .credential_error = "Civo API token is required"};
  m.paging = {PageKind::page_number, "page", "pages"};
  m.auth_probe_paths = {"/instances?per_page=1", "/instances", "/kubernetes/clusters?per_page=1"};
  m.instances = {
      .listing = {{"/instances?per_page=200", "/instances"}, {"instances", "result", "data"}, {"instances", "items"}},
      .status = {"status", "state", "power_state"},
      .id = {"id", "instance_id"},
      .name = {"hostname", "name"},
      .region = {"region", "zone"},
      .type = {"size", "instance_type"},
      .stop_words = {"stop", "off", "shut", "inactive"},
      .monthly_cost = 9.0,
      .resource_type = "Instance",
      .details = "Stopped Civo instance: "};
  // A volume of a Kubernetes cluster names the cluster instead of an instance.
  m.volumes = {.listing = {{"/volumes?per_page=200", "/volumes", "/storage/volumes?per_page=200"},
                           {"volumes", "result", "data"},
                           {"volumes", "items"}},
               // An available volume is free; attaching, attached, detaching and the like are not.
               .settled = {{"status"}, {"available"}, false},
               .attached = {"instance_id", "cluster_id", "server_id", "attached_to"},
               .id = {"id", "volume_id"},
               .name = {"name"},
               .region = {"region", "zone"},
               .size = {"size_gb", "size", "capacity"},
               .size_rule = at_least_positive(20),
               .price_per_gb = 0.08,
               .details = "Unattached Civo volume: "};
  // Reserved IPs are listed at /ips; an assigned one names its instance or load balancer in
  // an "assigned_to" object.
  m.addresses = {.listing = {{"/ips?per_page=200", "/reserved_ips?per_page=200", "/network/ips?per_page=200"},
                             {"ips", "reserved_ips", "result", "data"},
                             {"ips", "reserved_ips", "items"}},
                 .attached = {"instance_id", "server_id", "attached_to"},
                 .extra = AddressCheck::Extra::assigned_object,
                 .address = {"ip", "address", "id"},
                 .region = {"region", "zone"},
                 .monthly_cost = 1.5,
                 .resource_type = "Public IP",
                 .details = "Unassigned Civo reserved/public IP"};
  // Volume snapshots are listed as a bare array at /snapshots?resource_type=volume and tell
  // their time as creation_time.
  m.snapshots = {.listing = {{"/snapshots?resource_type=volume", "/snapshots?per_page=200",
                              "/volume_snapshots?per_page=200", "/backups?per_page=200"},
                             {"snapshots", "result", "data"},
                             {"snapshots", "items"}},
                 // A snapshot that is not Ready yet is still being taken.
                 .settled = {{"state"}, {"ready"}, false},
                 .id = {"id", "snapshot_id"},
                 .created = {"creation_time", "created_at", "created", "creation_date", "timestamp"},
                 .name = {"name"},
                 .region = {"region", "zone"},
                 .size = {"size_gb", "restore_size", "size", "capacity"},
                 .size_rule = at_least_positive(20),
                 .price_per_gb = 0.02,
                 .details = "Old Civo snapshot: "};
  return m;
}

// Gcore and Contabo read their items alike; they differ in paths, list names and texts.
struct GcoreLikeTexts {
  std::string_view key, name, base_url, version_path, version_marker, credential_error;
  Auth auth;
  Paging paging;
  Names auth_probe_paths, instance_paths, volume_paths, address_paths, snapshot_paths;
  Names volume_wrappers, address_wrappers, address_keys;
  std::string_view stopped, unattached, unassigned, old;
};

Member gcore_like(const GcoreLikeTexts& t) {
  Member m{.key = t.key,
           .name = t.name,
           .json_name = t.name,
           .default_base_url = t.base_url,
           .version_path = t.version_path,
           .version_marker = t.version_marker,
           .auth = t.auth,
           .credential_error = t.credential_error};
  m.paging = t.paging;
  m.auth_probe_paths = t.auth_probe_paths;
  const Names region = {"region", "location", "zone"};
  const Names size = {"size", "size_gb", "sizeGB", "capacity"};
  const Names attached = {"instance_id", "server_id", "attached_to", "resource_id"};
  m.instances = {.listing = {t.instance_paths, {"instances", "servers", "results"}, {"instances", "servers", "items"}},
                 .status = {"status", "state", "power_state"},
                 .id = {"id", "instance_id", "server_id"},
                 .name = {"name", "display_name", "hostname"},
                 .region = region,
                 .type = {"flavor", "plan", "type"},
                 .stop_words = {"stop", "off", "shut", "inactive"},
                 .monthly_cost = 10.0,
                 .resource_type = "Instance",
                 .details = t.stopped};
  m.volumes = {.listing = {t.volume_paths, t.volume_wrappers, {"volumes", "items"}},
               .attached = attached,
               .id = {"id", "volume_id"},
               .name = {"name", "display_name"},
               .region = region,
               .size = size,
               .size_rule = at_least_positive(20),
               .price_per_gb = 0.08,
               .details = t.unattached};
  m.addresses = {.listing = {t.address_paths, t.address_wrappers, t.address_keys},
                 .attached = attached,
                 .address = {"address", "ip", "id"},
                 .region = region,
                 .monthly_cost = 1.5,
                 .resource_type = "Public IP",
                 .details = t.unassigned};
  m.snapshots = {.listing = {t.snapshot_paths, {"snapshots", "backups", "results"}, {"snapshots", "backups", "items"}},
                 .id = {"id", "snapshot_id", "backup_id"},
                 .created = {"created_at", "created", "creation_date", "timestamp"},
                 .name = {"name", "display_name"},
                 .region = region,
                 .size = size,
                 .size_rule = at_least_positive(20),
                 .price_per_gb = 0.02,
                 .details = t.old};
  return m;
}

// Gcore's cloud API lists per project and region (/cloud/v1/{resource}/{project_id}/{region_id})
// with offset paging over "count" and "results", and takes permanent API tokens in the APIKey
// scheme. A floating IP is in use while it is bound to a port.
Member gcore() {
  Member m = gcore_like({.key = "gcore",
                         .name = "Gcore",
                         .base_url = "https://api.gcore.com/cloud/v1",
                         .version_path = "/cloud/v1",
                         .version_marker = "/cloud/v",
                         .credential_error = "Gcore API token is required",
                         .auth = Auth::api_key,
                         .paging = {PageKind::offset, "offset", "count"},
                         .auth_probe_paths = {"/instances/{}?limit=1"},
                         .instance_paths = {"/instances/{}?limit=200"},
                         .volume_paths = {"/volumes/{}?limit=200"},
                         .address_paths = {"/floatingips/{}?limit=200"},
                         .snapshot_paths = {"/snapshots/{}?limit=200"},
                         .volume_wrappers = {"volumes", "results"},
                         .address_wrappers = {"floatingips", "ips", "results"},
                         .address_keys = {"floatingips", "ips", "items"},
                         .stopped = "Stopped Gcore instance: ",
                         .unattached = "Unattached Gcore volume: ",
                         .unassigned = "Unassigned Gcore public IP",
                         .old = "Old Gcore snapshot: "});
  m.scoping = Scoping::project_region;
  m.scope_error = "Gcore project_id and region_id are required";
  // A shelved instance keeps its disks and image to be unshelved, and is meant to come back
  // (SHELVED_OFFLOADED holds "off", the stop word of SHUTOFF).
  m.instances.review_states = {"shelved", "shelved_offloaded"};
  // A resource locked by a task names it; an instance in a transition names its task state.
  m.busy = {"task_id", "task_state"};
  // Volume statuses: attaching, available, creating, detaching, in-use, reserved, extending,
  // restoring-backup, ...: only an available volume is settled and free.
  m.volumes.settled = {{"status"}, {"available"}};
  // A floating IP is DOWN while unassigned, ACTIVE on a port, ERROR when broken; the status may
  // be absent, and then the port decides.
  m.addresses.attached = {"port_id", "fixed_ip_address", "instance_id"};
  m.addresses.settled = {{"status"}, {"down"}, false};
  m.addresses.address = {"floating_ip_address", "address", "id"};
  m.snapshots.settled = {{"status"}, {"available"}};
  return m;
}

// Contabo's API (https://api.contabo.com/v1): tokens come from its separate login host, every
// request carries a fresh x-request-id, lists hold their items in "data" and page by "page" up
// to "_pagination.totalPages"; ids are numbers. Additional IPs are listed at /vips and name the
// resource that uses them. There is no volume collection, and snapshots exist per instance only:
// those two checks are not offered.
Member contabo() {
  Member m = gcore_like(
      {.key = "contabo",
       .name = "Contabo",
       .base_url = "https://api.contabo.com/v1",
       .version_path = "/v1",
       .version_marker = "/v",
       .credential_error = "Contabo credentials required: token, or client id, client secret, username and password",
       .auth = Auth::login_or_bearer,
       .paging = {PageKind::page_number, "page", "_pagination.totalPages"},
       .auth_probe_paths = {"/compute/instances?size=1"},
       .instance_paths = {"/compute/instances?size=100"},
       .volume_paths = {},
       .address_paths = {"/vips?size=100"},
       .snapshot_paths = {},
       .volume_wrappers = {},
       .address_wrappers = {},
       .address_keys = {"data"},
       .stopped = "Stopped Contabo instance: ",
       .unattached = "Unattached Contabo volume: ",
       .unassigned = "Unassigned Contabo public IP",
       .old = "Old Contabo snapshot: "});
  m.request_id = true;
  m.probing = Probing::path;
  m.instances.listing.wrappers = {};
  m.instances.listing.list_keys = {"data"};
  m.instances.id = {"instanceId"};
  m.instances.name = {"displayName", "name"};
  m.instances.type = {"productId"};
  m.instances.stop_words = {"stopped"};
  m.instances.stopped = InstanceCheck::Stopped::settled_state;
  // An instance with a cancelDate is cancelled already and goes on that date.
  m.instances.kept_by = {"cancelDate"};
  m.addresses.attached = {"resourceId"};
  m.addresses.address = {"v4.ip", "v6.ip", "vipId"};
  return m;
}

Member upcloud() {
  Member m{.key = "upcloud",
           .name = "UpCloud",
           .json_name = "UpCloud",
           .default_base_url = "https://api.upcloud.com/1.3",
           .version_path = "/1.3",
           .version_marker = "/1.",
           .auth = Auth::basic,
           .credential_error = "UpCloud username and password are required"};
  m.auth_probe_paths = {"/account", "/server?limit=1", "/server"};
  const Names region = {"zone", "location"};
  const Names size = {"size", "size_gib", "storage_size"};
  const Names type = {"type", "storage_type"};
  m.instances = {.listing = {{"/server", "/servers"}, {"servers", "server"}, {"server", "servers"}},
                 .status = {"state", "status"},
                 .id = {"uuid", "id"},
                 .name = {"hostname", "title", "name"},
                 .region = region,
                 .type = {"plan", "server_plan"},
                 .stop_words = {"stop", "off", "halt", "inactive"},
                 .monthly_cost = 10.0,
                 .resource_type = "Instance",
                 .details = "Stopped UpCloud instance: "};
  // The whole storage list also holds public templates and CD-ROM images, and no entry names its
  // servers: the private disks are listed by type, and each one's details name its servers.
  // Storage states: online, maintenance, cloning, backuping, syncing, error: only an online one is
  // settled; the others are being copied, backed up or repaired.
  const Settled online = {{"state"}, {"online"}};
  m.volumes = {.listing = {{"/storage/normal"}, {"storages", "storage"}, {"storage", "storages"}},
               .kind = VolumeCheck::Kind::not_backup,
               .kind_names = type,
               .settled = online,
               .attached = {"server", "server_uuid", "server_id"},
               .attachments_array = false,
               .id = {"uuid", "id"},
               .name = {"title", "name"},
               .region = region,
               .size = size,
               .size_rule = at_least_positive(20),
               .price_per_gb = 0.08,
               .details = "Unattached UpCloud volume: ",
               .detail_path = "/storage/{}",
               .detail_servers = "storage.servers.server"};
  m.addresses = {.listing = {{"/ip_address", "/ip_addresses", "/ip-addresses"},
                             {"ip_addresses", "ip_address", "ipAddresses"},
                             {"ip_address", "ip", "address"}},
                 .attached = {"server", "server_uuid", "server_id", "resource"},
                 .extra = AddressCheck::Extra::public_access,
                 .address = {"address", "ip", "id"},
                 .region = region,
                 .monthly_cost = 1.5,
                 .resource_type = "Public IP",
                 .details = "Unassigned UpCloud public IP"};
  m.snapshots = {.listing = {{"/storage", "/storages", "/backup", "/backups"},
                             {"storages", "storage", "backups", "backup"},
                             {"storage", "backup", "storages", "backups"}},
                 .kind = SnapshotCheck::Kind::backup_storage,
                 .kind_names = type,
                 .settled = online,
                 .id = {"uuid", "id"},
                 .created = {"created", "create_time", "timestamp", "time"},
                 .name = {"title", "name"},
                 .region = region,
                 .size = size,
                 // A backup names its storage as origin; that storage's backup rule, or the simple
                 // backup plan of its server ("no" or "{hhmm},{dailies|weeklies|monthlies}"),
                 // makes backups and deletes them after their retention.
                 .schedules = SnapshotCheck::OriginSchedules{.origin = "origin",
                                                             .storage_detail = "/storage/{}",
                                                             .rule = "storage.backup_rule.retention",
                                                             .servers = "storage.servers.server",
                                                             .server_detail = "/server/{}",
                                                             .plan = "server.simple_backup"},
                 .size_rule = at_least_positive(20),
                 .price_per_gb = 0.02,
                 .details = "Old UpCloud snapshot: "};
  return m;
}

// Leaseweb's Public Cloud API (/hosting/v2 serves hosting and DNS, not the cloud). It lists
// instances with offset paging over "_metadata.totalCount"; a stopped instance is STOPPED, one
// that an Auto Scaling Group started names it, and one whose contract is DELETE_SCHEDULED goes
// when the contract ends. The API has no volumes, and its IPs and snapshots are listed per
// instance only: those three checks are not offered.
Member leaseweb() {
  Member m{.key = "leaseweb",
           .name = "Leaseweb",
           .json_name = "Leaseweb",
           .default_base_url = "https://api.leaseweb.com/publicCloud/v1",
           .version_path = "/publicCloud/v1",
           .version_marker = "/publicCloud/v",
           .auth = Auth::lsw_header,
           .credential_error = "Leaseweb API token is required",
           .item_form = ItemForm::first_list};
  m.paging = {PageKind::offset, "offset", "_metadata.totalCount"};
  m.auth_probe_paths = {"/instances?limit=1"};
  m.instances = {.listing = {{"/instances?limit=50"}, {}, {"instances"}},
                 .kept_by = {"autoScalingGroup"},
                 .status = {"state"},
                 .id = {"id"},
                 .name = {"reference", "name"},
                 .region = {"region", "location", "zone", "datacenter"},
                 .type = {"type"},
                 .stop_words = {"stopped"},
                 .stopped = InstanceCheck::Stopped::settled_state,
                 // A MONTHLY contract runs for its term whether the instance runs or not.
                 .contract = "contract.type",
                 .termless = {"hourly"},
                 .contract_state = "contract.state",
                 .ending = {"delete_scheduled"},
                 .monthly_cost = 11.0,
                 .resource_type = "Instance",
                 .details = "Stopped Leaseweb instance: "};
  return m;
}

Member equinix() {
  Member m{.key = "equinix",
           .name = "Equinix Metal",
           .json_name = "Equinix",
           .default_base_url = "https://api.equinix.com/metal/v1",
           .endpoint_rule = EndpointRule::metal,
           .auth = Auth::x_auth_token,
           .credential_error = "Equinix Metal API token is required",
           .leading_slash = true,
           .probing = Probing::path,
           .scoping = Scoping::per_project};
  m.paging = {PageKind::page_number, "page", "meta.last_page"};
  m.auth_probe_paths = {"/projects/{}/devices?per_page=1", "/projects/{}/devices"};
  const Names region = {"metro.code", "metro", "facility.code", "facility"};
  // A locked device refuses deletion; a device on a hardware reservation is paid for by the
  // reservation's term whether it runs or not, and one billed monthly or yearly by its cycle.
  m.instances = {.listing = {{"/projects/{}/devices?per_page=200", "/projects/{}/devices"},
                             {"devices", "data", "result"},
                             {"devices", "items"}},
                 .kept_by = {"hardware_reservation"},
                 .protected_by = "locked",
                 .status = {"state", "status"},
                 .id = {"id", "short_id"},
                 .name = {"hostname", "name"},
                 .region = region,
                 .type = {"plan.slug", "plan.name", "plan"},
                 // Devices that are queued, provisioning, powering on or off and the like are
                 // on their way somewhere; only a powered-off or failed device is judged.
                 .stop_words = {"inactive", "failed"},
                 .stopped = InstanceCheck::Stopped::settled_state,
                 .contract = "billing_cycle",
                 .termless = {"hourly"},
                 .monthly_cost = 45.0,
                 .resource_type = "Device",
                 .details = "Inactive device: "};
  // The API has no volumes or volume snapshots: those checks are not offered.
  // A project's IP reservations are listed under ip_addresses. A reservation assigned to a device
  // lists its assignments; the management block of a device, a Metal Gateway's block and a VRF's
  // block belong to them; one being requested or removed is in a state other than created.
  m.addresses = {.listing = {{"/projects/{}/ips?per_page=1000"}, {"ip_addresses"}, {"ip_addresses"}},
                 .attached = {"assigned_to", "instance_id", "device_id"},
                 .extra = AddressCheck::Extra::assignments_array,
                 .kept_by = {"management", "metal_gateway", "vrf"},
                 .settled = {{"state"}, {"created"}},
                 .address = {"cidr", "address", "id"},
                 .address_text_only = true,
                 .region = region,
                 .monthly_cost = 2.0,
                 .resource_type = "Reserved IP",
                 .details = "Unassigned reserved IP block"};
  return m;
}

struct ComputeTexts {
  std::string_view key, name, base_url, endpoint_error, credential_error, stopped, unattached, unassigned, old;
};

// The OpenStack compute API, as OpenStack clouds and Rackspace serve it.
Member openstack_like(const ComputeTexts& t) {
  Member m{.key = t.key,
           .name = t.name,
           .json_name = t.name,
           .default_base_url = t.base_url,
           .endpoint_error = t.endpoint_error,
           .version_path = "/v2",
           .version_marker = "/v2",
           .auth = Auth::token_and_bearer,
           .credential_error = t.credential_error,
           .leading_slash = true,
           .probing = Probing::path,
           .scoping = Scoping::project_prefix};
  m.paging = {PageKind::marker, "marker", {}};
  // A server in a transition (powering-on, shelving, ...) names its task state.
  m.busy = {"OS-EXT-STS:task_state"};
  // Servers tell whether they are locked from compute microversion 2.9 on; the compute API's
  // volume, snapshot, image and floating IP listings answer up to 2.35. Other services ignore it.
  m.headers = {{"OpenStack-API-Version", "compute 2.9"}, {"X-OpenStack-Nova-API-Version", "2.9"}};
  m.auth_probe_paths = {"/servers/detail?limit=1", "/servers?limit=1", "/servers/detail", "/servers"};
  // A locked server cannot be deleted until it is unlocked. From microversion 2.47 a server
  // names its flavor by `original_name` instead of `id`.
  const Listing servers = {{"/servers/detail?limit=200", "/servers?limit=200", "/servers/detail", "/servers"},
                           {"servers", "data", "result"},
                           {"servers", "items"}};
  m.instances = {.listing = servers,
                 .protected_by = "locked",
                 .status = {"status", "server.status", "state", "OS-EXT-STS:vm_state"},
                 .id = {"id"},
                 .name = {"name", "metadata.name"},
                 .region = {"OS-EXT-AZ:availability_zone", "availability_zone", "region"},
                 .type = {"flavor.id", "flavor.original_name", "flavor.name", "flavorRef"},
                 .stop_words = {"shut", "stop", "off", "suspend", "inactive"},
                 // A shelved server keeps its image to be unshelved from, and is meant to come back.
                 .review_states = {"shelved", "shelved_offloaded"},
                 .monthly_cost = 18.0,
                 .resource_type = "Instance",
                 .details = t.stopped};
  // The compute API (and the block storage API) pages volumes and snapshots by offset and limit,
  // and names no total: the listing reads on to an empty page. Only an available volume is
  // settled and free (in-use, attaching, reserved, creating, ... are not); an unattached one
  // lists its attachments as [{}]. The block storage service refuses to delete a volume while it
  // migrates, while it belongs to a group or consistency group, or while it has snapshots.
  const Paging by_offset{PageKind::offset, "offset", {}};
  m.volumes = {
      .listing = {{"/os-volumes/detail?limit=200", "/os-volumes?limit=200", "/volumes/detail?limit=200",
                   "/volumes?limit=200"},
                  {"volumes", "data", "result"},
                  {"volumes", "items"},
                  by_offset},
      .settled = {{"status", "state", "volume.status"}, {"available"}},
      .moving = {{"migration_status", "os-vol-mig-status-attr:migstat"}, {"deleting", "error", "success"}, false},
      .kept_by = {"group_id", "consistencygroup_id"},
      .named_by = {{.listing = servers,
                    .what = "instances",
                    .volume = {"os-extended-volumes:volumes_attached.id"},
                    .outcome = VolumeNamedBy::Outcome::held},
                   {.listing = {{"/os-snapshots/detail?limit=200", "/snapshots/detail?limit=200"},
                                {"snapshots"},
                                {"snapshots"},
                                by_offset},
                    .what = "volume snapshots",
                    .volume = {"volumeId", "volume_id"},
                    .outcome = VolumeNamedBy::Outcome::backs}},
      .id = {"id", "volume_id"},
      // The compute API names a volume's label and zone displayName and availabilityZone.
      .name = {"name", "display_name", "displayName"},
      .region = {"availability_zone", "availabilityZone", "os-vol-host-attr:host", "region"},
      .size = {"size", "volume.size", "capacity"},
      .size_rule = at_least_positive(50),
      .price_per_gb = 0.08,
      .details = t.unattached};
  m.addresses = {.listing = {{"/os-floating-ips", "/floatingips", "/os-floating-ips-bulk"},
                             {"floating_ips", "floatingips", "addresses", "data", "result"},
                             {"floating_ips", "floatingips", "items", "public"}},
                 .attached = {"instance_id", "port_id", "fixed_ip", "fixed_ip_address", "server_id"},
                 .extra = AddressCheck::Extra::instance_member,
                 // The networking API's floating IP forwards ports to servers without a port of its own.
                 .kept_by = {"port_forwardings"},
                 .address = {"ip", "floating_ip_address", "address", "id"},
                 .region = {"pool", "region", "availability_zone"},
                 .monthly_cost = 2.5,
                 .resource_type = "Public IP",
                 .details = t.unassigned};
  m.snapshots = {
      .listing = {{"/images/detail?limit=200&type=snapshot", "/images/detail?limit=200", "/images?limit=200"},
                  {"images", "data", "result"},
                  {"images", "items"}},
      .kind = SnapshotCheck::Kind::snapshot_image,
      .kind_names = {"metadata.image_type", "image_type", "type"},
      .settled = {{"status"}, {"active"}},  // SAVING is under way; DELETED, ERROR and UNKNOWN are not judged
      .id = {"id"},
      .created = {"created", "created_at", "updated"},
      .name = {"name"},
      .region = {"region", "availability_zone"},
      .size = {"OS-EXT-IMG-SIZE:size", "size", "minDisk"},
      // A server's snapshot (and the image shelving makes) names the server (the image service
      // gives the property at the top); a server built from an image names it as image.id (""
      // when it boots from a volume).
      .made_of = {"server.id", "metadata.instance_uuid", "instance_uuid"},
      .built_from = {"image.id"},
      // The image service refuses to delete a protected image. The compute API's image answer
      // does not tell, so its images are unjudged.
      .protected_by = "protected",
      .visibility = "visibility",
      .own_visibility = {"private"},
      .size_rule = {10, true, Floor::at_least_one},
      .price_per_gb = 0.03,
      .decimals = 1,
      .details = t.old};
  return m;
}

std::vector<Member> build_members() {
  std::vector<Member> members;
  members.push_back(civo());
  members.push_back(gcore());
  members.push_back(upcloud());
  members.push_back(leaseweb());
  members.push_back(contabo());
  members.push_back(equinix());
  members.push_back(openstack_like({.key = "openstack",
                                    .name = "OpenStack",
                                    .endpoint_error = "OpenStack endpoint is required",
                                    .credential_error = "OpenStack API token is required",
                                    .stopped = "Stopped OpenStack instance: ",
                                    .unattached = "Unattached OpenStack volume: ",
                                    .unassigned = "Unassigned OpenStack floating IP",
                                    .old = "Old OpenStack snapshot: "}));
  members.push_back(openstack_like({.key = "rackspace",
                                    .name = "Rackspace",
                                    .base_url = "https://dfw.servers.api.rackspacecloud.com/v2",
                                    .credential_error = "Rackspace API token is required",
                                    .stopped = "Stopped Rackspace instance: ",
                                    .unattached = "Unattached Rackspace volume: ",
                                    .unassigned = "Unassigned Rackspace floating IP",
                                    .old = "Old Rackspace snapshot: "}));
  return members;
}

}  // namespace

const Member& template_member(std::string_view key) {
  static const std::vector<Member> members = build_members();
  for (const auto& m : members)
    if (m.key == key) return m;
  throw std::logic_error("no template member for " + std::string(key));
}

}  // namespace veydrin::rest_template
