// The check tables beside the scanners, one per provider: the order of the scanner's whole scan
// and the order of the scan's steps, both drawn from the same rows and each pinned here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/providers/registry.h"
#include "core/providers/digitalocean/digitalocean_check_table.h"
#include "core/providers/linode/linode_check_table.h"
#include "core/providers/vultr/vultr_check_table.h"

namespace veydrin::providers {
namespace {

using Ids = std::vector<std::string>;

template <class Scanner, std::size_t N>
Ids whole_scan_order(const CheckRow<Scanner> (&table)[N]) {
  Ids ids;
  for (const auto* row : rows_in_order(table, &CheckRow<Scanner>::scan_position)) ids.emplace_back(row->rule.id);
  return ids;
}

Ids step_order(std::string_view key) {
  Ids ids;
  for (auto id : find_description(key)->scan.rule_ids) ids.emplace_back(id);
  return ids;
}

TEST(CheckTables, TheWholeScanAndTheStepsEachKeepTheirOrder) {
  EXPECT_EQ(whole_scan_order(digitalocean::kChecks), (Ids{"dig_droplet_idle", "dig_vol_unused", "dig_ip_unused",
                                                          "dig_lb_idle", "dig_snap_old", "dig_spaces_unused"}));
  EXPECT_EQ(step_order("digitalocean"), whole_scan_order(digitalocean::kChecks));

  // The whole scan looks at oversized instances right after the instances; the steps after the
  // snapshots.
  EXPECT_EQ(whole_scan_order(linode::kChecks),
            (Ids{"lin_linode_idle", "lin_oversized", "lin_vol_unused", "lin_ip_unused", "lin_nodebal_unused",
                 "lin_snap_old", "lin_obj_unused"}));
  EXPECT_EQ(step_order("linode"), (Ids{"lin_linode_idle", "lin_vol_unused", "lin_ip_unused", "lin_nodebal_unused",
                                       "lin_snap_old", "lin_oversized", "lin_obj_unused"}));

  EXPECT_EQ(whole_scan_order(vultr::kChecks), (Ids{"vultr_vps_idle", "vultr_blk_unused", "vultr_snap_old",
                                                   "vultr_ip_unused", "vultr_lb_idle", "vultr_obj_unused"}));
  EXPECT_EQ(step_order("vultr"), whole_scan_order(vultr::kChecks));
}

}  // namespace
}  // namespace veydrin::providers
