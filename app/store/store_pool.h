#pragma once
// The open store: a shared handle to a small pool of connections to the one database file.
// Every operation opens its own pool with init_db, uses it and lets it go; copies of the handle
// share the pool, and the last copy closes its connections. Operations take the pool by
// reference and run synchronously (callers run them on the blocking pool).
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/store/sqlite.h"

namespace veydrin::platform {
class SecretProtector;
}

namespace veydrin::store {

struct PoolLimits {
  int max_connections = 5;
  std::chrono::milliseconds acquire_timeout{30'000};
  std::chrono::seconds idle_timeout{600};
  std::chrono::seconds max_lifetime{1800};
};

class StorePool {
 public:
  class Impl;
  struct Pooled;

  // One connection held for the life of the lease; given back to the pool afterwards.
  class Lease {
   public:
    Lease(std::shared_ptr<Impl> pool, std::unique_ptr<Pooled> connection);
    Lease(Lease&&) noexcept;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    sql::Connection& operator*() const;
    sql::Connection* operator->() const { return &**this; }

   private:
    std::shared_ptr<Impl> pool_;
    std::unique_ptr<Pooled> connection_;
  };

  StorePool(std::filesystem::path path, std::shared_ptr<const platform::SecretProtector> secrets,
            PoolLimits limits = {});

  // A free connection, opened when none is idle; waits its turn (first come, first served)
  // up to the acquire time-out, then fails with "pool timed out while waiting for an open
  // connection".
  Lease acquire() const;

  const std::filesystem::path& path() const;
  // The protector of the secrets this store keeps; null when none was configured, in which
  // case writing or reading a protected secret fails.
  const platform::SecretProtector* secrets() const;

 private:
  std::shared_ptr<Impl> impl_;
};

// Opens the store at `path`: the pool, write-ahead logging, the schema with its migrations and
// the seeds. Safe to call again and again; on a current file it only reads. Throws store::Error.
StorePool init_db(const std::filesystem::path& path, std::shared_ptr<const platform::SecretProtector> secrets);

}  // namespace veydrin::store
