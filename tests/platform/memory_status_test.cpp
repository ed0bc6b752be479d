/*
 * Checks the available-memory figure at three levels: parsing meminfo text, the real probe, and an
 * override that replaces the probe. The override outlasts a single call, so tests clear it by
 * setting an empty function.
 */
#include "platform/memory_status.h"

#include <gtest/gtest.h>

TEST(MemoryStatus, ReadsMemAvailable)
{
    const QByteArray meminfo = "MemTotal:       24563588 kB\n"
                               "MemFree:        20187372 kB\n"
                               "MemAvailable:   23036012 kB\n"
                               "Buffers:          101504 kB\n";
    // The kB figure is scaled to 23588876288 bytes, beyond 32 bits, hence the cast before
    // multiplying.
    EXPECT_EQ(ParseMemAvailable(meminfo), uint64_t(23036012) * 1024);
    EXPECT_EQ(ParseMemAvailable("MemTotal: 5 kB\n"), 0u);
    EXPECT_EQ(ParseMemAvailable("MemAvailable: lots kB\n"), 0u);
    EXPECT_EQ(ParseMemAvailable(""), 0u);
}

TEST(MemoryStatus, RealFigureIsThere)
{
    SetAvailPhysMemOverride({});
    const uint64_t bytes = GetAvailPhysMem();
    EXPECT_GT(bytes, 0u);
    // The two calls probe separately and memory use may shift between them, so 256 MiB of
    // difference is allowed.
    EXPECT_NEAR(double(GetAvailPhysMem(true)), double(bytes / 1048576), 256.0);
}

TEST(MemoryStatus, SeamReplacesTheProbe)
{
    // One byte short of 301 MiB, which shows that the figure is rounded down.
    SetAvailPhysMemOverride([] { return uint64_t(300) * 1048576 + 1048575; });
    EXPECT_EQ(GetAvailPhysMem(), uint64_t(300) * 1048576 + 1048575);
    EXPECT_EQ(GetAvailPhysMem(true), 300u); // whole mebibytes
    SetAvailPhysMemOverride([] { return uint64_t(0); });
    EXPECT_EQ(GetAvailPhysMem(true), 0u);
    SetAvailPhysMemOverride({});
}
