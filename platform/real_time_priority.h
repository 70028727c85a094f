#pragma once
// The window's share of real-time scheduling. The web engine gives some of its threads (the IPC
// threads above all) real-time priority whenever the process may set it, and a privileged process
// (root, or CAP_SYS_NICE) always may. Those threads wait on the engine's allocator lock by spinning
// with sched_yield, so on a machine with few cores a real-time spinner can keep the ordinary thread
// that holds the lock off the processor until the kernel's real-time limit stops it (~950 ms of each
// second): the window then freezes for about a second.
namespace veydrin::platform {

// Takes CAP_SYS_NICE out of the calling thread's effective and permitted sets, so that what it
// does and what threads it creates afterwards cannot raise a thread to real-time priority beyond
// the process's RLIMIT_RTPRIO. Other threads keep their capabilities, and programs it starts get
// theirs from the system as before (the capability stays in the bounding set). Returns whether
// the thread had the capability; false as well when the system refuses to tell or to change it.
bool drop_real_time_privilege_of_this_thread();

}  // namespace veydrin::platform
