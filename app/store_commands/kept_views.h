#pragma once
// The views a screen keeps open in this process, by number: the screen opens one (its rows read
// once) and asks it for each page it shows. Only the newest of a kind is kept, since a view of a
// large account holds much of its findings; a screen that finds its view closed opens another.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace veydrin::store_commands {

template <typename View>
class KeptViews {
 public:
  explicit KeptViews(std::string closed_text) : closed_text_(std::move(closed_text)) {}

  // Keeps `view` under a new number; the views that closes are put in `closed`, for the caller
  // to let go of after its answer (the last copy of a large view frees most of its findings).
  std::int64_t add(std::shared_ptr<View> view, std::vector<std::shared_ptr<View>>& closed) {
    const std::scoped_lock hold(lock_);
    const std::int64_t number = ++last_;
    views_.emplace(number, std::move(view));
    while (views_.size() > kKept) {
      closed.push_back(std::move(views_.begin()->second));
      views_.erase(views_.begin());
    }
    return number;
  }
  std::shared_ptr<View> find(std::int64_t number) const {
    const std::scoped_lock hold(lock_);
    const auto found = views_.find(number);
    if (found == views_.end()) throw std::runtime_error(closed_text_);
    return found->second;
  }

 private:
  static constexpr std::size_t kKept = 1;
  std::string closed_text_;
  mutable std::mutex lock_;
  std::int64_t last_ = 0;
  std::map<std::int64_t, std::shared_ptr<View>> views_;
};

}  // namespace veydrin::store_commands
