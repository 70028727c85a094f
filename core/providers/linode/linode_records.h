#pragma once
// The Linode API (version 4) answers as the checks read them; the Akamai scanner reads the same.
// Listed members are required unless optional (absent or null is none); other members are
// ignored; a repeated member, a negative or fractional count fails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record_macro.h"

namespace veydrin::linode {

struct Bucket {
  std::string label;
  std::string region;
  std::string created;
  std::uint64_t size = 0;
  std::uint64_t objects = 0;
};

struct Volume {
  std::uint64_t id = 0;
  std::string label;
  std::uint64_t size = 0;  // gigabytes
  std::string region;
  std::optional<std::uint64_t> linode_id;
  std::string status;  // creating, active, resizing, contact_support
};

struct Specs {
  std::uint64_t disk = 0;
  std::uint64_t memory = 0;  // megabytes
};

struct Instance {
  std::uint64_t id = 0;
  std::string label;
  std::string status;
  std::string region;
  Specs specs;
  std::optional<std::uint64_t> lke_cluster_id;  // a node of a Kubernetes cluster's pool
  std::optional<std::string> image;             // the image it was deployed from
};

// A resource as the v4beta listing gives it, for its locks ("cannot_delete",
// "cannot_delete_with_subresources"); the v4 answer leaves them out.
struct Locked {
  std::uint64_t id = 0;
  std::optional<std::vector<std::string>> locks;
};

struct Image {
  std::string id;
  std::string label;
  std::uint64_t size = 0;  // megabytes
  std::string created;
  bool is_public = false;
  std::string status;  // creating, pending_upload, available
};

// What holds an address besides an instance: a NodeBalancer or another service.
struct AssignedEntity {
  std::uint64_t id = 0;
  std::string type;
};

// The VPC address an address is the 1:1 NAT of.
struct VpcNat {
  std::string address;
};

struct Ip {
  std::string address;
  std::string region;
  std::optional<std::uint64_t> linode_id;
  std::string type;
  std::optional<AssignedEntity> assigned_entity;
  std::optional<std::uint64_t> interface_id;
  std::optional<VpcNat> vpc_nat_1_1;
};

// The Kubernetes cluster whose Service a NodeBalancer serves.
struct LkeCluster {
  std::uint64_t id = 0;
};

struct NodeBalancer {
  std::uint64_t id = 0;
  std::string label;
  std::string region;
  std::optional<LkeCluster> lke_cluster;
};

struct NodesStatus {
  std::uint64_t up = 0;
  std::uint64_t down = 0;
};

struct NodeBalancerConfig {
  std::optional<NodesStatus> nodes_status;
};

struct StatsData {
  std::vector<std::vector<double>> cpu;  // points: [time, per cent, ...]
};

struct Stats {
  StatsData data;
};

// One page of a listing: `pages` says how many there are.
template <class Item>
struct Page {
  std::vector<Item> items;
  std::optional<std::uint64_t> page;
  std::optional<std::uint64_t> pages;

  bool follows(std::int64_t number) const { return pages && static_cast<std::uint64_t>(number) < *pages; }
};

VEYDRIN_JSON_RECORD(Bucket, required("label", &T::label), required("region", &T::region),
                    required("created", &T::created), required("size", &T::size), required("objects", &T::objects))
VEYDRIN_JSON_RECORD(Volume, required("id", &T::id), required("label", &T::label), required("size", &T::size),
                    required("region", &T::region), optional("linode_id", &T::linode_id),
                    required("status", &T::status))
VEYDRIN_JSON_RECORD(Specs, required("disk", &T::disk), required("memory", &T::memory))
VEYDRIN_JSON_RECORD(Instance, required("id", &T::id), required("label", &T::label), required("status", &T::status),
                    required("region", &T::region), required("specs", &T::specs),
                    optional("lke_cluster_id", &T::lke_cluster_id), optional("image", &T::image))
VEYDRIN_JSON_RECORD(Locked, required("id", &T::id), optional("locks", &T::locks))
VEYDRIN_JSON_RECORD(Image, required("id", &T::id), required("label", &T::label), required("size", &T::size),
                    required("created", &T::created), required("is_public", &T::is_public),
                    required("status", &T::status))
VEYDRIN_JSON_RECORD(AssignedEntity, required("id", &T::id), required("type", &T::type))
VEYDRIN_JSON_RECORD(VpcNat, required("address", &T::address))
VEYDRIN_JSON_RECORD(Ip, required("address", &T::address), required("region", &T::region),
                    optional("linode_id", &T::linode_id), required("type", &T::type),
                    optional("assigned_entity", &T::assigned_entity), optional("interface_id", &T::interface_id),
                    optional("vpc_nat_1_1", &T::vpc_nat_1_1))
VEYDRIN_JSON_RECORD(LkeCluster, required("id", &T::id))
VEYDRIN_JSON_RECORD(NodeBalancer, required("id", &T::id), required("label", &T::label), required("region", &T::region),
                    optional("lke_cluster", &T::lke_cluster))
VEYDRIN_JSON_RECORD(NodesStatus, required("up", &T::up), required("down", &T::down))
VEYDRIN_JSON_RECORD(NodeBalancerConfig, optional("nodes_status", &T::nodes_status))
VEYDRIN_JSON_RECORD(StatsData, required("cpu", &T::cpu))
VEYDRIN_JSON_RECORD(Stats, required("data", &T::data))

template <class Item>
constexpr auto json_record(json::Type<Page<Item>>) {
  using T = Page<Item>;
  return json::record("Page", std::tuple{json::required("data", &T::items), json::optional("page", &T::page),
                                         json::optional("pages", &T::pages)});
}

}  // namespace veydrin::linode
