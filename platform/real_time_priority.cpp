#include "platform/real_time_priority.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace veydrin::platform {

bool drop_real_time_privilege_of_this_thread() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // pid 0: the calling thread
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  constexpr unsigned word = CAP_SYS_NICE / 32;
  constexpr __u32 bit = 1u << (CAP_SYS_NICE % 32);
  if (!((data[word].effective | data[word].permitted) & bit)) return false;
  data[word].effective &= ~bit;
  data[word].permitted &= ~bit;
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace veydrin::platform
