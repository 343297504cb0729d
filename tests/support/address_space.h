#pragma once
// How far a call makes the process's address space grow: what it reserves, whether or not it ever
// touches the memory. A hostile file that makes a library reserve gigabytes shows here even where the
// pages are never used.
#include <cstdint>
#include <functional>

namespace rirazovar::testing {

// Runs the call in a forked child, whose peak address space starts at its size, and gives the growth
// of that peak in kilobytes; -1 when the child did not report (it crashed, or ran past the alarm of
// 20 seconds). What the call throws is dropped.
[[nodiscard]] std::int64_t addressSpaceGrowth(const std::function<void()>& call);

}  // namespace rirazovar::testing
