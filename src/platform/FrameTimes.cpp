/*
 * Reads the thread's CPU clock and condenses the collected frame times, kept in seconds, into one
 * line in milliseconds. A run without frames prints zeros.
 */
#include "platform/FrameTimes.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace platform {

double FrameTimes::threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string FrameTimes::summary() const {
    double median = 0, p99 = 0, max = 0;
    if (!times_.empty()) {
        // Sorts a copy, so times_ keeps the order of the frames.
        std::vector<double> sorted = times_;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        // Nearest rank: the smallest time at least 99 % of the frames do not exceed.
        size_t rank = (n * 99 + 99) / 100;
        // The rank counts from 1, hence the minus one: 200 frames give rank 198 and index 197, and
        // a single frame gives rank 1.
        p99 = sorted[std::clamp<size_t>(rank, 1, n) - 1];
        max = sorted.back();
    }
    char line[128];
    std::snprintf(line, sizeof line, "frames: %zu  frame ms median %.2f  p99 %.2f  max %.2f",
                  times_.size(), median * 1e3, p99 * 1e3, max * 1e3);
    return line;
}

}  // namespace platform
