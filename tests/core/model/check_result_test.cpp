#include "core/model/check_result.h"

#include <gtest/gtest.h>

namespace veydrin {
namespace {

// Requests about one resource in a row count it once; another resource, or the same one after
// another, starts a new entry.
TEST(AddUnjudged, RequestsAboutOneResourceInARowCountOnce) {
  std::vector<Unjudged> unjudged;
  add_unjudged(unjudged, "i-1", "CPUUtilization", "denied");
  add_unjudged(unjudged, "i-1", "NetworkIn", "denied");
  add_unjudged(unjudged, "vol-2", "VolumeReadOps", "throttled");
  add_unjudged(unjudged, "vol-2", "VolumeWriteOps", "denied");
  add_unjudged(unjudged, "i-10", "CPUUtilization", "denied");  // not "i-1" again
  add_unjudged(unjudged, "i-1", "CPUUtilization", "denied");   // after another resource
  unjudged.push_back({1, "its id cannot be part of a path", "balancer skipped"});
  add_unjudged(unjudged, "", "IncomingBytes", "denied");  // a figure of no named resource
  EXPECT_EQ(unjudged_text(unjudged),
            "6 resource(s) could not be checked: i-1 CPUUtilization, NetworkIn: denied; "
            "vol-2 VolumeReadOps, VolumeWriteOps: throttled; denied; i-10 CPUUtilization: denied; "
            "i-1 CPUUtilization: denied; balancer skipped: its id cannot be part of a path; IncomingBytes: denied");
}

}  // namespace
}  // namespace veydrin
