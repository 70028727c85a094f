#include "app/store_commands/proxy_profile_commands.h"

#include "app/store/proxy_profiles.h"
#include "app/store_commands/store_command.h"
#include "core/text/utf8.h"

namespace veydrin::store_commands {

ProxyProfileListing proxy_profile_listing(store::ProxyProfile p) {
  return {std::move(p.id),
          std::move(p.name),
          std::move(p.protocol),
          std::move(p.host),
          p.port,
          std::move(p.auth_username),
          p.auth_password && !text::is_blank(*p.auth_password),
          p.created_at};
}

std::vector<ProxyProfileListing> list_proxy_profiles_body(const base::AppHandle& app) {
  return with_store(app, [](const store::StorePool& pool) {
    std::vector<ProxyProfileListing> out;
    for (auto& p : store::list_proxy_profiles(pool)) out.push_back(proxy_profile_listing(std::move(p)));
    return out;
  });
}

void delete_proxy_profile_body(const base::AppHandle& app, std::string id) {
  with_store(app, [&](const store::StorePool& pool) { store::delete_proxy_profile(pool, id); });
}

}  // namespace veydrin::store_commands
