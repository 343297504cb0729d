#pragma once
// Wall time, processor time of the whole process (every thread) and peak resident memory of a stretch
// of work, for benchmarks whose work runs on many threads: Google Benchmark's own CPU column counts only
// the thread that runs the loop.
#include <sched.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/peak_memory.h"

namespace rirazovar::bench {

class ProcessUsage {
public:
    // Starts the clocks and lets the peak resident memory start again from the present size.
    ProcessUsage() : wall_(std::chrono::steady_clock::now()), processor_(processorSeconds()) { resetPeakMemory(); }

    [[nodiscard]] double wallSeconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    }
    [[nodiscard]] double processorSecondsSince() const { return processorSeconds() - processor_; }

    // Per iteration: "wall_s", "cpu_s" (user and system time of all threads), "busy_cores" (cpu ÷
    // wall), "cores" (the cores it may use), "efficiency" (busy cores ÷ cores) and "peak_MiB"; and
    // "ready_threads", the mean number of the process's threads running or waiting for a core
    // (sampled every millisecond), which shows the parallelism the work offers even on a machine
    // busy with other work, where busy_cores shows only what it got.
    void report(benchmark::State& state) const
    {
        const double iterations = static_cast<double>(state.iterations());
        const double wall = wallSeconds() / iterations;
        const double processor = processorSecondsSince() / iterations;
        const double cores = static_cast<double>(allowedCores());
        state.counters["wall_s"] = wall;
        state.counters["cpu_s"] = processor;
        state.counters["busy_cores"] = processor / wall;
        state.counters["cores"] = cores;
        state.counters["efficiency"] = processor / wall / cores;
        state.counters["peak_MiB"] = peakMemoryKilobytes() / 1024.0;
        if (samples_ > 0)
            state.counters["ready_threads"] = static_cast<double>(ready_) / static_cast<double>(samples_);
    }

    // Starts sampling the threads that are ready to run, until stopSampling.
    void startSampling()
    {
        sampling_ = true;
        sampler_ = std::thread([this] {
            while (sampling_) {
                std::int64_t ready = 0;
                for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                    std::ifstream stat(task.path() / "stat");
                    std::string line;
                    std::getline(stat, line);
                    const auto close = line.rfind(')');
                    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R')
                        ++ready;
                }
                ready_ += ready - 1;  // not the sampler itself
                ++samples_;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stopSampling()
    {
        sampling_ = false;
        if (sampler_.joinable())
            sampler_.join();
    }
    ~ProcessUsage() { stopSampling(); }

    // The cores this process may run on (taskset narrows them), which is what oneTBB uses.
    static int allowedCores()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    }

    static double processorSeconds()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }

private:
    std::chrono::steady_clock::time_point wall_;
    double processor_;
    std::atomic<bool> sampling_ = false;
    std::thread sampler_;
    std::int64_t ready_ = 0;
    std::int64_t samples_ = 0;
};

}  // namespace rirazovar::bench
