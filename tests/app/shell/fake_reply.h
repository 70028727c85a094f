#pragma once
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "platform/web_window.h"

namespace veydrin::testing {

// Records the one answer of a call.
class FakeReply final : public platform::IpcReply {
 public:
  struct Answer {
    bool ok = false;
    std::string json;
  };
  void resolve(std::string json) override { settle(true, std::move(json)); }
  void reject(std::string json) override { settle(false, std::move(json)); }
  // Waits up to 10 s for the answer.
  Answer wait() {
    if (future_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {false, "<no answer>"};
    return future_.get();
  }
  int answers() const { return answers_; }

 private:
  void settle(bool ok, std::string json) {
    if (answers_++ == 0) promise_.set_value({ok, std::move(json)});
  }
  std::promise<Answer> promise_;
  std::future<Answer> future_ = promise_.get_future();
  std::atomic<int> answers_{0};
};

}  // namespace veydrin::testing
