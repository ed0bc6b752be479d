#pragma once
// Exact reads and writes on a QIODevice: a short read or write becomes the
// stream error that the models report.

#include <QByteArray>
#include <QIODevice>
#include <cstdint>

#include "formats/errors.h"

inline void ReadExact(QIODevice& s, void* buf, qint64 n)
{
    if (n < 0 || (n > 0 && s.read(static_cast<char*>(buf), n) != n))
        RaiseError(SStreamReadError);
}

inline QByteArray ReadBytes(QIODevice& s, qint64 n)
{
    if (n < 0)
        RaiseError(SStreamReadError);
    // Never reserve memory for more than the stream can still deliver.
    if (!s.isSequential() && n > s.size() - s.pos())
        RaiseError(SStreamReadError);
    QByteArray out = s.read(n);
    if (out.size() != n)
        RaiseError(SStreamReadError);
    return out;
}

inline void WriteExact(QIODevice& s, const void* buf, qint64 n)
{
    if (n > 0 && s.write(static_cast<const char*>(buf), n) != n)
        RaiseError(SStreamWriteError);
}

inline void WriteExact(QIODevice& s, const QByteArray& data) { WriteExact(s, data.constData(), data.size()); }

inline uint32_t GetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void PutLE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
