#pragma once
// The DigitalOcean API answers as the checks read them. Listed members are required unless
// optional; other members are ignored; a repeated member, a negative or fractional count fails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record_macro.h"

namespace veydrin::digitalocean {

// A member whose value may be anything: only whether it is there and not null counts.
struct AnyValue {};

// A member the answer may send as null, told apart from one it leaves out: the description sends
// some only to tokens with the right scope, and says nothing of what the others get.
template <class T>
struct Sent {
  bool sent = false;
  std::optional<T> value;  // nullopt: sent as null
};

struct Region {
  std::string slug;
};

// The image a droplet was built from: a distribution, an application or one of the account's
// snapshots.
struct ImageRef {
  std::optional<std::uint64_t> id;
};

struct Droplet {
  static constexpr std::string_view list_key = "droplets";
  std::uint64_t id = 0;
  std::string name;
  std::string status;
  std::string size_slug;
  Region region;
  std::optional<bool> locked;  // an action on the droplet is under way
  std::optional<ImageRef> image;
  // A Kubernetes cluster tags its worker droplets "k8s:{cluster id}": its node pool keeps them.
  std::optional<std::vector<std::string>> tags;
};

struct Volume {
  static constexpr std::string_view list_key = "volumes";
  std::string id;
  std::string name;
  std::optional<Region> region;
  Sent<std::vector<std::uint64_t>> droplet_ids;  // null or empty: attached to none
  std::uint64_t size_gigabytes = 0;
};

struct FloatingIp {
  static constexpr std::string_view list_key = "floating_ips";
  std::string ip;
  Sent<AnyValue> droplet;  // null: assigned to none
  std::optional<Region> region;
  std::optional<bool> locked;  // an action on the address is under way
};

struct LoadBalancer {
  static constexpr std::string_view list_key = "load_balancers";
  std::string id;
  std::string name;
  std::optional<std::string> type;  // REGIONAL, REGIONAL_NETWORK or GLOBAL
  std::optional<Region> region;     // none for a global load balancer
  Sent<std::vector<std::uint64_t>> droplet_ids;
  std::optional<std::string> tag;  // droplets carrying this tag join it as they come
  // The regional load balancers a global one sends its traffic to.
  std::optional<std::vector<std::string>> target_load_balancer_ids;
  std::string status;  // new (no droplets yet), active, errored
};

struct Snapshot {
  static constexpr std::string_view list_key = "snapshots";
  std::string id;
  std::string name;
  std::vector<std::string> regions;
  double size_gigabytes = 0;  // what is billed; min_disk_size is the disk a restore needs
  std::string created_at;
};

struct CdnEndpoint {
  static constexpr std::string_view list_key = "endpoints";
  std::string id;
  std::string origin;
};

// Paging: `links.pages.next` is there while another page follows.
struct PageLinks {
  std::optional<std::string> next;
};
struct Links {
  std::optional<PageLinks> pages;
};

// One page of a listing; each item record names the member that holds the items (`list_key`).
template <class Item>
struct Page {
  std::vector<Item> items;
  std::optional<Links> links;

  bool follows(std::int64_t) const { return links && links->pages && links->pages->next; }
};

VEYDRIN_JSON_RECORD(Region, required("slug", &T::slug))
VEYDRIN_JSON_RECORD(ImageRef, optional("id", &T::id))
VEYDRIN_JSON_RECORD(Droplet, required("id", &T::id), required("name", &T::name), required("status", &T::status),
                    required("size_slug", &T::size_slug), required("region", &T::region),
                    optional("locked", &T::locked), optional("image", &T::image), optional("tags", &T::tags))
VEYDRIN_JSON_RECORD(Volume, required("id", &T::id), required("name", &T::name), optional("region", &T::region),
                    defaulted("droplet_ids", &T::droplet_ids), required("size_gigabytes", &T::size_gigabytes))
VEYDRIN_JSON_RECORD(FloatingIp, required("ip", &T::ip), defaulted("droplet", &T::droplet),
                    optional("region", &T::region), optional("locked", &T::locked))
VEYDRIN_JSON_RECORD(LoadBalancer, required("id", &T::id), required("name", &T::name), optional("type", &T::type),
                    optional("region", &T::region), defaulted("droplet_ids", &T::droplet_ids), optional("tag", &T::tag),
                    required("status", &T::status), optional("target_load_balancer_ids", &T::target_load_balancer_ids))
VEYDRIN_JSON_RECORD(Snapshot, required("id", &T::id), required("name", &T::name), required("regions", &T::regions),
                    required("size_gigabytes", &T::size_gigabytes), required("created_at", &T::created_at))
VEYDRIN_JSON_RECORD(CdnEndpoint, required("id", &T::id), required("origin", &T::origin))
VEYDRIN_JSON_RECORD(PageLinks, optional("next", &T::next))
VEYDRIN_JSON_RECORD(Links, optional("pages", &T::pages))

template <class Item>
constexpr auto json_record(json::Type<Page<Item>>) {
  using T = Page<Item>;
  return json::record("Page",
                      std::tuple{json::required(Item::list_key, &T::items), json::optional("links", &T::links)});
}

}  // namespace veydrin::digitalocean

template <>
struct veydrin::json::Codec<veydrin::digitalocean::AnyValue> {
  static digitalocean::AnyValue read(Source& s) {
    s.skip_value();
    return {};
  }
  static void write(Writer& w, const digitalocean::AnyValue&) { w.null(); }
};

template <class T>
struct veydrin::json::Codec<veydrin::digitalocean::Sent<T>> {
  static digitalocean::Sent<T> read(Source& s) { return {true, Codec<std::optional<T>>::read(s)}; }
  static void write(Writer& w, const digitalocean::Sent<T>& v) { Codec<std::optional<T>>::write(w, v.value); }
};
