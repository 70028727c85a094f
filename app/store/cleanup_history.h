#pragma once
// The record of a confirmed cleanup: the cleaned finding in the cleanup history, its removal
// from the current findings and its "CLEANUP" audit row, standing or falling together.
#include <optional>
#include <string>

#include "app/store/store_pool.h"

namespace veydrin::store {

// The audit details, "Deleted {type} (Saved ${amount})", the amount in its shortest form that
// reads back the same ("40", "3.6").
std::string cleanup_audit_details(const std::string& resource_type, double saved_amount);

// One transaction stamped with the current time; any failure rolls all three statements back.
// Only the current findings of the account that cleaned it are removed (and those stored before
// findings named their account): another account's resource of the same id still stands.
void record_cleanup(const StorePool& pool, const std::string& resource_id, const std::string& resource_type,
                    double saved_amount, const std::optional<std::string>& account_id);

}  // namespace veydrin::store
