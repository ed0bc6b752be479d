#pragma once
// The memory of this process as the system counts it, for benchmarks that
// report what a run held and its peak.

#include <fstream>
#include <string>

// VmRSS (held now) or VmHWM (the peak so far) of this process, in bytes;
// 0 when the system does not say.
inline double ProcessStatusBytes(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::string(key).size())) * 1024;
    return 0;
}
