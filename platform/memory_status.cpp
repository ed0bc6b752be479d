#include "platform/memory_status.h"

#include <QFile>
#include <QList>
#include <utility>

namespace {
std::function<uint64_t()>& Override()
{
    static std::function<uint64_t()> probe;
    return probe;
}
} // namespace

uint64_t ParseMemAvailable(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // "MemAvailable:   12345678 kB"
        const QList<QByteArray> parts = line.mid(13).simplified().split(' ');
        bool ok = false;
        // value() gives an empty array for a missing piece, so a line without a figure fails the
        // conversion.
        const uint64_t value = parts.value(0).toULongLong(&ok);
        if (!ok)
            return 0;
        const QByteArray unit = parts.value(1).toLower();
        // 2 kB gives 2048 bytes; a product too large for 64 bits is held at the maximum instead of
        // wrapping.
        if (unit == "kb")
            return value > UINT64_MAX / 1024 ? UINT64_MAX : value * 1024;
        // A figure without a unit counts as bytes.
        return unit.isEmpty() ? value : 0;
    }
    return 0;
}

uint64_t GetAvailPhysMem(bool inMegabytes)
{
    uint64_t bytes = 0;
    if (Override()) {
        bytes = Override()();
    } else {
        QFile f(QStringLiteral("/proc/meminfo"));
        // /proc files report no size, so read them to the end.
        if (f.open(QIODevice::ReadOnly))
            bytes = ParseMemAvailable(f.readAll());
    }
    if (inMegabytes && bytes != 0)
        return bytes / 1048576;
    return bytes;
}

std::function<uint64_t()> AvailPhysMemProbe()
{
    return [] { return GetAvailPhysMem(false); };
}

void SetAvailPhysMemOverride(std::function<uint64_t()> probe) { Override() = std::move(probe); }
