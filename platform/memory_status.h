#pragma once
// The free physical memory, which decides whether an open DRS archive is
// held in memory or in a temporary file.

#include <QByteArray>
#include <cstdint>
#include <functional>

// The memory available to programs (MemAvailable of /proc/meminfo) in bytes;
// in whole mebibytes when inMegabytes is set. 0 when it cannot be read.
uint64_t GetAvailPhysMem(bool inMegabytes = false);

// GetAvailPhysMem in bytes as a function, for the readers that check a
// declared size against the free memory before they decode.
std::function<uint64_t()> AvailPhysMemProbe();

// The MemAvailable figure of a /proc/meminfo text, in bytes; 0 without one.
uint64_t ParseMemAvailable(const QByteArray& meminfo);

// Tests replace the probe (the figure in bytes); an empty function restores
// the real one.
void SetAvailPhysMemOverride(std::function<uint64_t()> probe);
