#pragma once
// Which finding a handled mark or a lifecycle record belongs to. A row that names an account
// belongs to the finding of its resource id, provider and account alone, so that two accounts'
// resources of the same name never share one; a row stored without an account (as every row was
// before findings named their account) belongs to every finding of its resource id, as it always
// has. Of two rows that belong to one finding, the one of its own account counts.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/wasted_resource.h"

namespace veydrin::store {

// An account as rows are keyed by it: none when it is absent or empty.
inline std::optional<std::string> account_key(const std::optional<std::string>& account_id) {
  if (!account_id || account_id->empty()) return std::nullopt;
  return account_id;
}

// The conditions that pick one row by its key: ?1 the resource id, and with an account ?2 the
// account and ?3 the provider.
inline constexpr std::string_view row_of_the_account = "resource_id = ?1 AND account_id = ?2 AND provider = ?3";
inline constexpr std::string_view row_without_account = "resource_id = ?1 AND account_id IS NULL";

// Rows (with `resource_id`, `provider` and `account_id`) looked up by the finding they belong to.
template <class Row>
class RowsByFinding {
 public:
  RowsByFinding() = default;
  explicit RowsByFinding(std::vector<Row> rows) : rows_(std::move(rows)) {
    by_id_.reserve(rows_.size());
    for (const Row& row : rows_) by_id_[row.resource_id].push_back(&row);
  }
  // Moving keeps the rows where they are; a copy would point into the rows it was copied from.
  RowsByFinding(RowsByFinding&&) noexcept = default;
  RowsByFinding& operator=(RowsByFinding&&) noexcept = default;
  RowsByFinding(const RowsByFinding&) = delete;
  RowsByFinding& operator=(const RowsByFinding&) = delete;

  // The row that belongs to the finding of that id, provider and account; null when none does.
  const Row* find(std::string_view id, std::string_view provider, const std::optional<std::string>& account_id) const {
    const auto found = by_id_.find(id);
    if (found == by_id_.end()) return nullptr;
    const std::optional<std::string> account = account_key(account_id);
    const Row* without_account = nullptr;
    for (const Row* row : found->second) {
      const std::optional<std::string> own = account_key(row->account_id);
      if (!own) {
        if (!without_account) without_account = row;
      } else if (account && *own == *account && row->provider == provider) {
        return row;
      }
    }
    return without_account;
  }
  const Row* find(const WastedResource& finding) const {
    return find(finding.id, finding.provider, finding.account_id);
  }

 private:
  std::vector<Row> rows_;
  std::unordered_map<std::string_view, std::vector<const Row*>> by_id_;
};

}  // namespace veydrin::store
