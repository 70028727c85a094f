#pragma once
// How the start-up's opening of the data file (the store) stands, for the window: while another
// program holds the file's lock the start-up waits; a file that cannot be opened is left exactly
// as it is, and the window says so, with why and where, instead of showing an empty dashboard.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/json/codec.h"

namespace veydrin::base {

struct DataFileStatus {
  // "opening", "waiting" (another program holds its lock), "open" or "unavailable".
  std::string state = "opening";
  std::string path;
  std::optional<std::string> reason;  // why it waits or cannot be opened: the store's error text

  bool operator==(const DataFileStatus&) const = default;
};

// The status of one program's start, shared by the start-up that sets it and the commands that
// read it.
class DataFileWatch {
 public:
  void set(DataFileStatus status) {
    std::lock_guard lock(mutex_);
    status_ = std::move(status);
  }
  DataFileStatus get() const {
    std::lock_guard lock(mutex_);
    return status_;
  }

 private:
  mutable std::mutex mutex_;
  DataFileStatus status_;
};

// The event the page hears whenever the status changes; its payload is the status.
inline constexpr std::string_view data_file_status_event = "data-file-status";

constexpr auto json_record(json::Type<DataFileStatus>) {
  using T = DataFileStatus;
  return json::record("DataFileStatus", std::tuple{
                                            json::required("state", &T::state),
                                            json::required("path", &T::path),
                                            json::omitted("reason", &T::reason),
                                        });
}

}  // namespace veydrin::base
