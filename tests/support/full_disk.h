#pragma once
// A disk that fills up, for tests of what the program does when SQLite cannot write: while a
// FullDisk is in place, SQLite's default file system answers every write and size change of a
// database or its write-ahead log with SQLITE_FULL, as it does when the disk has no room (the
// wrapper then lets SQLite react as it does to a real full disk: it may end the whole
// transaction). Reads, locks and everything else reach the real files. Only one at a time.
#include <atomic>

namespace veydrin::testing {

class FullDisk {
 public:
  // Puts the wrapper in place (as the default file system, for connections opened from now
  // on) with room left: writes go through until fill() is called.
  FullDisk();
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  void fill() { full_.store(true); }
  void make_room() { full_.store(false); }
  bool full() const { return full_.load(); }
  // Writes refused since the wrapper was put in place.
  int refused() const { return refused_.load(); }

  static FullDisk* current();
  void count_refusal() { ++refused_; }

 private:
  std::atomic<bool> full_ = false;
  std::atomic<int> refused_ = 0;
};

}  // namespace veydrin::testing
