#pragma once
// The tables of hostile inputs the tests run each file reader through: the
// inputs made once per test program, the rows every reader has, and the run
// of one table.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "tests/hostile_inputs.h"

namespace hostile {

// The inputs, each made once for the whole program in one folder.
enum TInput
{
    iFifo,
    iDevice,
    iSparse3G,
    iLineBreaks63M,
    iSlpRefusedFrame1G,
    iSlpRefusedFrame3G,
    iSlpSecondFrameAtEnd1G,
    iSlpOneFrame6G,
    iBmpInside1G,
    iDrsEmptyEntries1G,
    iDrsHeaderOnly3G,
    iAnchors13M,
    iSlpOneFrame1G,
};

class TInputs
{
public:
    static TInputs& Get()
    {
        static TInputs inputs;
        return inputs;
    }
    // The path of the input, made on first use; empty when it cannot be made.
    QString Path(TInput input)
    {
        if (input == iDevice)
            return QStringLiteral("/dev/zero");
        if (input == iFifo)
            return FFifo.Ok() ? FFifo.Path() : QString();
        auto it = FMade.find(input);
        if (it != FMade.end())
            return it->second;
        const QString p = FDir.filePath(QStringLiteral("input%1").arg(int(input)));
        bool ok = false;
        switch (input) {
        case iSparse3G: ok = hostile::MakeSparse(p, 3 * GiB, {}); break;
        case iLineBreaks63M: ok = hostile::MakeRun(p, '\r', 63 * MiB); break;
        case iSlpRefusedFrame1G: ok = hostile::MakeSlpRefusedSecondFrame(p, GiB); break;
        case iSlpRefusedFrame3G: ok = hostile::MakeSlpRefusedSecondFrame(p, 3 * GiB); break;
        case iSlpSecondFrameAtEnd1G: ok = hostile::MakeSlpSecondFrameAtEnd(p, GiB); break;
        case iSlpOneFrame6G: ok = hostile::MakeSlpTrailing(p, 6 * GiB); break;
        case iBmpInside1G: ok = hostile::MakeBmpInHugeFile(p, GiB); break;
        case iDrsEmptyEntries1G: ok = hostile::MakeDrsEmptyEntries(p, GiB); break;
        case iDrsHeaderOnly3G: ok = hostile::MakeDrsHeaderOnly(p, 3 * GiB); break;
        case iAnchors13M: ok = hostile::MakeAnchorPoints(p, 13 * 1000 * 1000); break;
        case iSlpOneFrame1G: ok = hostile::MakeSlpTrailing(p, GiB); break;
        default: break;
        }
        return FMade[input] = ok ? p : QString();
    }
    QString Folder() const { return FDir.path(); }

private:
    TInputs() : FFifo(FDir.filePath(QStringLiteral("fifo"))) {}
    QTemporaryDir FDir;
    hostile::TSilentFifo FFifo;
    std::map<TInput, QString> FMade;
};

inline const char* const kInputNames[] = {"Fifo",           "Device",          "Sparse3G",        "LineBreaks63M",
                                   "SlpRefusedFrame1G", "SlpRefusedFrame3G", "SlpSecondFrameAtEnd1G",
                                   "SlpOneFrame6G",  "BmpInside1G",     "DrsEmptyEntries1G", "DrsHeaderOnly3G",
                                   "Anchors13M",     "SlpOneFrame1G"};

// One row of a reader's table: the input, what must come of it, a text
// the refusal must hold, and how much address space the reader may take
// beyond what it held before.
struct TRow
{
    TInput Input;
    TOutcome::TKind Expected;
    const char* MessagePart;
    qint64 Ceiling;
};

inline const char* const kNotRegular = "\xE5\xAE\x83\xE4\xB8\x8D\xE6\x98\xAF\xE6\x99\xAE\xE9\x80\x9A\xE6\x96\x87\xE4\xBB\xB6"; // 它不是普通文件
inline const char* const kTooManyLines = "1048576";

// The rows every reader of a file has: a FIFO and a device are refused as
// no regular files, a sparse file of 3 GB and a run of line breaks are
// refused cheaply.
inline std::vector<TRow> CommonRows(TOutcome::TKind sparse, const char* sparseMessage, TOutcome::TKind breaks,
                             const char* breaksMessage)
{
    return {
        {iFifo, TOutcome::Refused, kNotRegular, 64 * MiB},
        {iDevice, TOutcome::Refused, kNotRegular, 64 * MiB},
        {iSparse3G, sparse, sparseMessage, 256 * MiB},
        {iLineBreaks63M, breaks, breaksMessage, 512 * MiB},
    };
}

inline void RunTable(const char* reader, const std::vector<TRow>& rows, const std::function<void(const QString&)>& read)
{
    for (const TRow& row : rows) {
        const QString path = TInputs::Get().Path(row.Input);
        SCOPED_TRACE(std::string(reader) + " on " + kInputNames[row.Input]);
        ASSERT_FALSE(path.isEmpty()) << "the input could not be made";
        const TOutcome out = hostile::RunBounded([&] { read(path); }, row.Ceiling);
        EXPECT_EQ(hostile::KindName(out.Kind), std::string(hostile::KindName(row.Expected)))
            << out.Message.toStdString() << " (" << out.Seconds << " s)";
        if (row.Expected == TOutcome::Refused && row.MessagePart) {
            EXPECT_TRUE(out.Message.contains(QString::fromUtf8(row.MessagePart))) << out.Message.toStdString();
        }
    }
}

} // namespace hostile
