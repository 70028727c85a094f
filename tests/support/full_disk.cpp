#include "tests/support/full_disk.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace veydrin::testing {
namespace {

FullDisk* installed = nullptr;
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs full_vfs{};

// A file of the wrapper: its methods first, then the real file it passes calls to.
struct WrappedFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<WrappedFile*>(file)->real; }

bool refuse() {
  FullDisk* disk = installed;
  if (!disk || !disk->full()) return false;
  disk->count_refusal();
  return true;
}

int file_close(sqlite3_file* file) {
  sqlite3_file* real = real_of(file);
  const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  return rc;
}
int file_read(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
  return real_of(file)->pMethods->xRead(real_of(file), into, amount, offset);
}
int file_write(sqlite3_file* file, const void* from, int amount, sqlite3_int64 offset) {
  if (refuse()) return SQLITE_FULL;
  return real_of(file)->pMethods->xWrite(real_of(file), from, amount, offset);
}
int file_truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (refuse()) return SQLITE_FULL;
  return real_of(file)->pMethods->xTruncate(real_of(file), size);
}
int file_sync(sqlite3_file* file, int flags) { return real_of(file)->pMethods->xSync(real_of(file), flags); }
int file_size(sqlite3_file* file, sqlite3_int64* size) {
  return real_of(file)->pMethods->xFileSize(real_of(file), size);
}
int file_lock(sqlite3_file* file, int level) { return real_of(file)->pMethods->xLock(real_of(file), level); }
int file_unlock(sqlite3_file* file, int level) { return real_of(file)->pMethods->xUnlock(real_of(file), level); }
int file_check_lock(sqlite3_file* file, int* out) {
  return real_of(file)->pMethods->xCheckReservedLock(real_of(file), out);
}
int file_control(sqlite3_file* file, int op, void* arg) {
  // A size hint grows the file before the writes: on a full disk that fails too.
  if (op == SQLITE_FCNTL_SIZE_HINT && refuse()) return SQLITE_FULL;
  return real_of(file)->pMethods->xFileControl(real_of(file), op, arg);
}
int file_sector_size(sqlite3_file* file) { return real_of(file)->pMethods->xSectorSize(real_of(file)); }
int file_device(sqlite3_file* file) { return real_of(file)->pMethods->xDeviceCharacteristics(real_of(file)); }
int file_shm_map(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  return real_of(file)->pMethods->xShmMap(real_of(file), page, size, extend, out);
}
int file_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
  return real_of(file)->pMethods->xShmLock(real_of(file), offset, n, flags);
}
void file_shm_barrier(sqlite3_file* file) { real_of(file)->pMethods->xShmBarrier(real_of(file)); }
int file_shm_unmap(sqlite3_file* file, int remove) { return real_of(file)->pMethods->xShmUnmap(real_of(file), remove); }
// No memory-mapped reads: every page comes through xRead.
int file_fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int file_unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods wrapped_methods = {
    3,
    file_close,
    file_read,
    file_write,
    file_truncate,
    file_sync,
    file_size,
    file_lock,
    file_unlock,
    file_check_lock,
    file_control,
    file_sector_size,
    file_device,
    file_shm_map,
    file_shm_lock,
    file_shm_barrier,
    file_shm_unmap,
    file_fetch,
    file_unfetch,
};

int vfs_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* wrapped = reinterpret_cast<WrappedFile*>(file);
  wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
  std::memset(wrapped->real, 0, static_cast<std::size_t>(real_vfs->szOsFile));
  const int rc = real_vfs->xOpen(real_vfs, name, wrapped->real, flags, out_flags);
  // Only a file the real system opened has methods to close it with.
  wrapped->base.pMethods = wrapped->real->pMethods ? &wrapped_methods : nullptr;
  return rc;
}

}  // namespace

FullDisk::FullDisk() {
  if (installed) throw std::logic_error("one FullDisk at a time");
  real_vfs = sqlite3_vfs_find(nullptr);
  full_vfs = *real_vfs;
  full_vfs.zName = "veydrin-full-disk";
  full_vfs.szOsFile = static_cast<int>(sizeof(WrappedFile)) + real_vfs->szOsFile;
  full_vfs.xOpen = vfs_open;
  installed = this;
  sqlite3_vfs_register(&full_vfs, 1);
}

FullDisk::~FullDisk() {
  sqlite3_vfs_unregister(&full_vfs);
  sqlite3_vfs_register(real_vfs, 1);
  installed = nullptr;
}

FullDisk* FullDisk::current() { return installed; }

}  // namespace veydrin::testing
