#pragma once
// How much memory a process holds, from what Linux says of it in /proc: for tests that hold a reader of
// someone else's file to a few times the file's size.
#include <cstdint>
#include <functional>
#include <string>

namespace rirazovar::testing {

// A figure of /proc/<pid>/status in kilobytes ("VmRSS", "VmHWM": the most the process has held at once);
// -1 when the process has gone or has no such figure. "self" names this process.
[[nodiscard]] std::int64_t statusKilobytes(const std::string& pid, const std::string& field);

// Gives back to the system what the allocator holds free, then lets this process's VmHWM start again
// from what it holds now; false where the system cannot reset it.
bool resetPeakMemory();

// How far this process's resident memory rose above where it stood while the call ran, in kilobytes,
// from a peak reset as resetPeakMemory resets it; -1 where the system cannot reset the peak.
[[nodiscard]] std::int64_t residentGrowth(const std::function<void()>& call);

}  // namespace rirazovar::testing
