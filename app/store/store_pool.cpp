#include "app/store/store_pool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "app/store/schema.h"
#include "platform/secret_protector.h"

namespace veydrin::store {

using Clock = std::chrono::steady_clock;

struct StorePool::Pooled {
  sql::Connection connection;
  Clock::time_point born;
  Clock::time_point idle_since;
};

class StorePool::Impl {
 public:
  Impl(std::filesystem::path path, std::shared_ptr<const platform::SecretProtector> secrets, PoolLimits limits)
      : path_(std::move(path)), secrets_(std::move(secrets)), limits_(limits) {}

  // Waits its turn, then takes an idle connection or opens one while fewer than the most are.
  std::unique_ptr<Pooled> take() {
    std::unique_lock lock(mutex_);
    std::uint64_t ticket = next_ticket_++;
    queue_.push_back(ticket);
    auto ready = [&] { return queue_.front() == ticket && (!idle_.empty() || open_ < limits_.max_connections); };
    if (!wait_.wait_for(lock, limits_.acquire_timeout, ready)) {
      std::erase(queue_, ticket);
      wait_.notify_all();
      throw Error("pool timed out while waiting for an open connection");
    }
    queue_.pop_front();
    drop_expired();
    if (!idle_.empty()) {
      std::unique_ptr<Pooled> pooled = std::move(idle_.back());
      idle_.pop_back();
      wait_.notify_all();
      return pooled;
    }
    ++open_;
    wait_.notify_all();
    lock.unlock();
    try {
      Clock::time_point now = Clock::now();
      return std::make_unique<Pooled>(Pooled{sql::Connection::open(path_), now, now});
    } catch (...) {
      lock.lock();
      --open_;
      wait_.notify_all();
      throw;
    }
  }

  void give_back(std::unique_ptr<Pooled> pooled) {
    // A connection left inside a transaction by a failed step is not handed out again as is.
    if (pooled->connection.in_transaction()) pooled->connection.try_exec("ROLLBACK");
    pooled->idle_since = Clock::now();
    bool keep = !pooled->connection.in_transaction() && pooled->idle_since - pooled->born <= limits_.max_lifetime;
    std::lock_guard lock(mutex_);
    if (keep) {
      idle_.push_back(std::move(pooled));
    } else {
      --open_;
    }
    wait_.notify_all();
  }

  const std::filesystem::path& path() const { return path_; }
  const platform::SecretProtector* secrets() const { return secrets_.get(); }

 private:
  void drop_expired() {
    Clock::time_point now = Clock::now();
    std::erase_if(idle_, [&](const std::unique_ptr<Pooled>& pooled) {
      bool expired = now - pooled->idle_since > limits_.idle_timeout || now - pooled->born > limits_.max_lifetime;
      if (expired) --open_;
      return expired;
    });
  }

  const std::filesystem::path path_;
  const std::shared_ptr<const platform::SecretProtector> secrets_;
  const PoolLimits limits_;
  std::mutex mutex_;
  std::condition_variable wait_;
  std::deque<std::uint64_t> queue_;  // tickets of the callers waiting, in order of arrival
  std::uint64_t next_ticket_ = 0;
  std::vector<std::unique_ptr<Pooled>> idle_;
  int open_ = 0;  // idle and lent out
};

StorePool::Lease::Lease(std::shared_ptr<Impl> pool, std::unique_ptr<Pooled> connection)
    : pool_(std::move(pool)), connection_(std::move(connection)) {}

StorePool::Lease::Lease(Lease&&) noexcept = default;

StorePool::Lease::~Lease() {
  if (connection_) pool_->give_back(std::move(connection_));
}

sql::Connection& StorePool::Lease::operator*() const { return connection_->connection; }

StorePool::StorePool(std::filesystem::path path, std::shared_ptr<const platform::SecretProtector> secrets,
                     PoolLimits limits)
    : impl_(std::make_shared<Impl>(std::move(path), std::move(secrets), limits)) {}

StorePool::Lease StorePool::acquire() const { return Lease(impl_, impl_->take()); }

const std::filesystem::path& StorePool::path() const { return impl_->path(); }

const platform::SecretProtector* StorePool::secrets() const { return impl_->secrets(); }

namespace {

// The database holds the user's findings and protected secrets: mode 0600 for it and its
// write-ahead files (SQLite gives those the database file's mode). Nothing here opens the file
// once it exists: closing any descriptor of a file drops every POSIX lock the process holds on
// it, the live connections' included, and another process would then write over their
// transactions. A new file is made here with its mode (no connection of ours can hold a lock on
// a file that did not exist); an older, wider one is tightened by its path.
void keep_database_files_private(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);  // already there, or it cannot be made: SQLite opens or reports why
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = path.string() + suffix;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
      ::chmod(file.c_str(), info.st_mode & 07700);
  }
}

}  // namespace

StorePool init_db(const std::filesystem::path& path, std::shared_ptr<const platform::SecretProtector> secrets) {
  keep_database_files_private(path);
  StorePool pool(path, std::move(secrets));
  {
    StorePool::Lease connection = pool.acquire();
    enable_wal(*connection);
    prepare_schema(*connection);
    seed(*connection);
  }
  return pool;
}

}  // namespace veydrin::store
