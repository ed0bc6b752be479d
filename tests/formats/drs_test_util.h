#pragma once
// Archives laid out by hand, independently of the writer, for the archive
// and store tests.

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/drs_file.h"
#include "formats/errors.h"

namespace drs_test {

struct TEntrySpec
{
    int32_t ID;
    QByteArray Data;
};

struct TTableSpec
{
    QByteArray Ext; // the 4 bytes as stored, e.g. " pls"
    std::vector<TEntrySpec> Entries;
};

inline void PutI32(QByteArray& b, qsizetype at, int64_t v)
{
    const uint32_t u = uint32_t(int32_t(v));
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(u >> (8 * i));
}

inline int32_t GetI32(const QByteArray& b, qsizetype at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return int32_t(u);
}

inline QByteArray Header(TDrsFileType type)
{
    const bool swbg = type == dftSWBG;
    QByteArray h(swbg ? 84 : 64, '\0');
    const char* copyright =
        swbg ? "Copyright (c) 2001 LucasArts Entertainment Company LLC\x1A" : "Copyright (c) 1997 Ensemble Studios.\x1A";
    std::memcpy(h.data(), copyright, std::strlen(copyright));
    std::memcpy(h.data() + (swbg ? 60 : 40), "1.00", 4);
    std::memcpy(h.data() + (swbg ? 64 : 44), swbg ? "swbg" : "tribe", swbg ? 4 : 5);
    return h;
}

// The layout the writer must produce: header, table headers, lists, bytes.
// Tables without entries are written too when keepEmpty is set (the writer
// drops them; the reader must accept them).
inline QByteArray Build(TDrsFileType type, const std::vector<TTableSpec>& tables, bool keepEmpty = false)
{
    QByteArray out = Header(type);
    const int H = int(out.size());
    std::vector<const TTableSpec*> written;
    int64_t E = 0;
    for (const auto& t : tables)
        if (keepEmpty || !t.Entries.empty()) {
            written.push_back(&t);
            E += int64_t(t.Entries.size());
        }
    const int64_t T = int64_t(written.size());
    const int64_t D = H + 12 * T + 12 * E;
    PutI32(out, H - 8, T);
    PutI32(out, H - 4, D);
    out.resize(qsizetype(D), '\0');
    int64_t list = H + 12 * T, data = D;
    for (int64_t i = 0; i < T; ++i) {
        const TTableSpec& t = *written[size_t(i)];
        std::memcpy(out.data() + H + 12 * i, t.Ext.constData(), 4);
        PutI32(out, H + 12 * i + 4, list);
        PutI32(out, H + 12 * i + 8, int64_t(t.Entries.size()));
        for (const auto& e : t.Entries) {
            PutI32(out, list, e.ID);
            PutI32(out, list + 4, data);
            PutI32(out, list + 8, e.Data.size());
            list += 12;
            data += e.Data.size();
        }
    }
    for (const TTableSpec* t : written)
        for (const auto& e : t->Entries)
            out += e.Data;
    return out;
}

inline QByteArray Ext4(const char* stored)
{
    return QByteArray(stored, 4);
}

inline TAOK_TableHeader TableHeaderOf(const char* stored)
{
    TAOK_TableHeader hd{};
    std::memcpy(hd.FileExt, stored, 4);
    return hd;
}

inline QByteArray Bytes(int n, int seed)
{
    QByteArray b(n, '\0');
    uint32_t x = uint32_t(seed) * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b;
}

inline void Load(TDrsFile& drs, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    drs.LoadFromStream(buf);
}

inline QByteArray Save(TDrsFile& drs)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    drs.SaveToStream(buf);
    return out;
}

// Appends the bytes to the store and adds an entry for them to the table.
inline void AddEntry(TDrsFile& drs, int table, int32_t id, const QByteArray& data)
{
    QByteArray copy = data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    const _TOffset at = drs.AddData(buf);
    drs.GetTable(table)->AddEntries(TAOK_TableEntries{id, int64_t(at.Offset), int32_t(at.Size)});
}

// A model of the tables, built through the editing operations.
inline void Fill(TDrsFile& drs, const std::vector<TTableSpec>& tables)
{
    for (const auto& t : tables) {
        drs.AddTable(TableHeaderOf(t.Ext.constData()));
        for (const auto& e : t.Entries)
            AddEntry(drs, drs.Count() - 1, e.ID, e.Data);
    }
}

// The text of the error `f` raises, or "(no error)".
inline std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TException& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace drs_test
