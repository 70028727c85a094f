#pragma once
// What the governance operations share with their two callers, the page's commands and the
// local API's routes: how they get the store, and how they refuse.
#include <functional>
#include <stdexcept>
#include <string>

#include "app/store/store_pool.h"

namespace veydrin::governance {

// Opens the store for one operation; called only after the request's own checks have passed, so
// those answer even when the store cannot be opened.
using OpenStore = std::function<store::StorePool()>;

// A request refused before anything was stored. The text is the caller's error; the status is
// what the local API answers with it (the page shows only the text).
class Refusal : public std::runtime_error {
 public:
  Refusal(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace veydrin::governance
