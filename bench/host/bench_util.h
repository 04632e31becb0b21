#pragma once
// Small helpers shared by the host benchmarks: medians and resident memory.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tarvo::bench {

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// VmRSS of a process in KiB, 0 when unknown.
inline long rss_kib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace tarvo::bench
