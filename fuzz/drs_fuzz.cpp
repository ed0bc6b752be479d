// Loads any bytes as a DRS archive; whatever loads must save, load back to
// the same tables and entries, and save again to the same bytes. The name an
// entry is written out under stays one plain name inside its folder,
// whatever its table's stored extension.
#include <QBuffer>
#include <cstdint>
#include <cstdlib>

#include "formats/drs_edit.h"
#include "formats/drs_file.h"
#include "formats/errors.h"

namespace {

QByteArray Save(TDrsFile& drs)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    drs.SaveToStream(buf);
    return out;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TDrsFile drs(MemoryStoreEnvironment());
    try {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        drs.LoadFromStream(in);
    } catch (const TException&) {
        return 0; // a damaged archive is refused, and that is all
    }

    // Saving what loaded may not fail, and the saved file reads back alike.
    QByteArray saved = Save(drs);
    TDrsFile again(MemoryStoreEnvironment());
    {
        QBuffer in(&saved);
        in.open(QIODevice::ReadOnly);
        again.LoadFromStream(in);
    }
    Check(again.FileType() == (drs.FileType() == dftSWBG ? dftSWBG : dftAOE));
    Check(again.GetEntriesCount() == drs.GetEntriesCount());
    int nonEmpty = 0;
    for (int t = 0; t < drs.Count(); ++t)
        nonEmpty += drs.GetTable(t)->Count() > 0;
    Check(again.Count() == nonEmpty);
    for (int i = 0; i < drs.GetEntriesCount(); ++i) {
        const TAOK_TableEntries& a = *drs.EntriesPByIndex(i);
        const TAOK_TableEntries& b = *again.EntriesPByIndex(i);
        Check(a.ID == b.ID && a.Size == b.Size);
        Check(drs.ReadEntryData(a) == again.ReadEntryData(b));
    }
    Check(Save(again) == saved);
    for (int t = 0; t < drs.Count(); ++t) {
        const QString name = EntryFileName(INT32_MIN, TableRealExt(*drs.GetTable(t)));
        Check(!name.contains(u'/') && !name.contains(u'\\') && name != "." && name != "..");
        for (const QChar c : name)
            Check(c.unicode() >= 32 && c.unicode() != 127);
    }
    return 0;
}
