#pragma once
// Hand-built SLP bytes for the tests, the fuzz seeds and the benchmarks:
// frames described row by row as command bytes, laid out the way this suite
// writes a file (header, frame table, then per frame its row edges, row
// offset table and command data).

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "formats/slp_file.h"
#include "formats/stream_io.h"

struct TTestRow
{
    std::vector<uint8_t> Cmds; // the row's commands, normally ending in 0x0F
    int16_t Left = 0;          // kEmptyRowEdge marks a row with nothing drawn
    int16_t Right = 0;
};

struct TTestFrame
{
    int32_t Width = 0;
    std::vector<TTestRow> Rows;
    int32_t HotspotX = 0;
    int32_t HotspotY = 0;
    uint32_t Properties = 0;
    uint32_t PaletteOffset = 0;
    QByteArray Extra = {}; // bytes after the frame's command data
};

// Offsets of the fields of frame i's record in the file.
inline int FrameInfoPos(int i) { return 32 + 32 * i; }
constexpr int kCmdOffsetField = 0;
constexpr int kOutlineOffsetField = 4;
constexpr int kWidthField = 16;
constexpr int kHeightField = 20;

inline uint32_t GetLE32At(const QByteArray& b, qsizetype pos)
{
    return GetLE32(reinterpret_cast<const uint8_t*>(b.constData()) + pos);
}
inline void PutLE32At(QByteArray& b, qsizetype pos, uint32_t v) { PutLE32(reinterpret_cast<uint8_t*>(b.data()) + pos, v); }

inline QByteArray SlpHeaderBytes(int32_t numFrames, TFileVersion flavour = fvAoe2)
{
    QByteArray h(32, '\0');
    std::memcpy(h.data(), "2.0N", 4);
    PutLE32At(h, 4, uint32_t(numFrames));
    const char* comment = flavour == fvAoe1 ? "RGE RLE shape file" : "ArtDesk 1.00 SLP Writer";
    std::memcpy(h.data() + 8, comment, std::strlen(comment));
    return h;
}

inline QByteArray BuildSlp(const std::vector<TTestFrame>& frames, TFileVersion flavour = fvAoe2,
                           const QByteArray& trailer = {})
{
    QByteArray out = SlpHeaderBytes(int32_t(frames.size()), flavour);
    out.append(QByteArray(qsizetype(32 * frames.size()), '\0'));
    for (size_t i = 0; i < frames.size(); ++i) {
        const TTestFrame& f = frames[i];
        const uint32_t height = uint32_t(f.Rows.size());
        const uint32_t outline = uint32_t(out.size());
        const uint32_t cmdTable = outline + 4 * height;
        const qsizetype info = FrameInfoPos(int(i));
        PutLE32At(out, info + 0, cmdTable);
        PutLE32At(out, info + 4, outline);
        PutLE32At(out, info + 8, f.PaletteOffset);
        PutLE32At(out, info + 12, f.Properties);
        PutLE32At(out, info + 16, uint32_t(f.Width));
        PutLE32At(out, info + 20, height);
        PutLE32At(out, info + 24, uint32_t(f.HotspotX));
        PutLE32At(out, info + 28, uint32_t(f.HotspotY));
        for (const TTestRow& r : f.Rows) {
            uint8_t e[4];
            PutLE16(e, uint16_t(r.Left));
            PutLE16(e + 2, uint16_t(r.Right));
            out.append(reinterpret_cast<const char*>(e), 4);
        }
        uint32_t pos = cmdTable + 4 * height;
        QByteArray table(qsizetype(4 * height), '\0');
        for (uint32_t r = 0; r < height; ++r) {
            PutLE32At(table, 4 * r, pos);
            pos += uint32_t(f.Rows[r].Cmds.size());
        }
        out.append(table);
        for (const TTestRow& r : f.Rows)
            out.append(reinterpret_cast<const char*>(r.Cmds.data()), qsizetype(r.Cmds.size()));
        out.append(f.Extra);
    }
    out.append(trailer);
    return out;
}

// Readable failure messages for QString values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void LoadSlpBytes(TSlpFile& slp, const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    slp.LoadFromStream(buf);
}

inline QByteArray SaveSlpBytes(TSlpFile& slp)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    slp.SaveToStream(buf);
    return buf.data();
}
