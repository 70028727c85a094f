#pragma once
// The Vultr API (version 2) answers as the checks read them. Listed members are required and
// never null unless optional; other members are ignored; a repeated member, a negative or
// fractional size fails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record_macro.h"

namespace veydrin::vultr {

struct Instance {
  static constexpr std::string_view list_key = "instances";
  std::string id;
  std::string label;
  std::string status;                        // active, pending, suspended, resizing: the subscription, not the power
  std::optional<std::string> power_status;   // running, stopped
  std::optional<std::string> server_status;  // none, locked (an action under way), installingbooting, ok
  std::string region;
  std::optional<std::string> snapshot_id;  // the snapshot it was deployed from; empty: none
};

struct Block {
  static constexpr std::string_view list_key = "blocks";
  std::string id;
  std::string label;
  std::uint64_t size_gb = 0;
  std::string attached_to_instance;  // empty: attached to no instance
  std::string status;                // active, pending
};

struct Snapshot {
  static constexpr std::string_view list_key = "snapshots";
  std::string id;
  std::string description;
  std::uint64_t size = 0;  // bytes
  std::string status;
  std::optional<std::string> date_created;
};

struct ReservedIp {
  static constexpr std::string_view list_key = "reserved_ips";
  std::string id;
  std::string ip_type;
  std::string instance_id;  // empty: assigned to no instance
};

struct LoadBalancer {
  static constexpr std::string_view list_key = "load_balancers";
  std::string id;
  std::string label;
  std::string region;
  std::vector<std::string> instances;
  std::string status;  // active, pending
};

struct ObjectStorage {
  static constexpr std::string_view list_key = "object_storages";
  std::string id;
  std::string label;
  std::string s3_hostname;
};

// Paging: `meta.links.next` is the cursor of the next page, empty on the last one.
struct Links {
  std::optional<std::string> next;
};
struct Meta {
  std::optional<Links> links;
};

// One page of a listing; each item record names the member that holds the items (`list_key`).
template <class Item>
struct Page {
  std::vector<Item> items;
  std::optional<Meta> meta;

  std::string next_cursor() const {
    return meta && meta->links && meta->links->next ? *meta->links->next : std::string();
  }
};

VEYDRIN_JSON_RECORD(Instance, required("id", &T::id), required("label", &T::label), required("status", &T::status),
                    optional("power_status", &T::power_status), optional("server_status", &T::server_status),
                    required("region", &T::region), optional("snapshot_id", &T::snapshot_id))
VEYDRIN_JSON_RECORD(Block, required("id", &T::id), required("label", &T::label), required("size_gb", &T::size_gb),
                    required("attached_to_instance", &T::attached_to_instance), required("status", &T::status))
VEYDRIN_JSON_RECORD(Snapshot, required("id", &T::id), required("description", &T::description),
                    required("size", &T::size), required("status", &T::status),
                    optional("date_created", &T::date_created))
VEYDRIN_JSON_RECORD(ReservedIp, required("id", &T::id), required("ip_type", &T::ip_type),
                    required("instance_id", &T::instance_id))
VEYDRIN_JSON_RECORD(LoadBalancer, required("id", &T::id), required("label", &T::label), required("region", &T::region),
                    required("instances", &T::instances), required("status", &T::status))
VEYDRIN_JSON_RECORD(ObjectStorage, required("id", &T::id), required("label", &T::label),
                    required("s3_hostname", &T::s3_hostname))
VEYDRIN_JSON_RECORD(Links, optional("next", &T::next))
VEYDRIN_JSON_RECORD(Meta, optional("links", &T::links))

template <class Item>
constexpr auto json_record(json::Type<Page<Item>>) {
  using T = Page<Item>;
  return json::record("Page", std::tuple{json::required(Item::list_key, &T::items), json::optional("meta", &T::meta)});
}

}  // namespace veydrin::vultr
