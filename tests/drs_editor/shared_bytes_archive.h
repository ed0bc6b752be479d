#pragma once
// An archive that is tiny on disk and costly to show: many entries of its
// SLP table point at the same few bytes. Made by the tests and the
// benchmark of the SLP list window.

#include <QByteArray>
#include <vector>

#include "formats/drs_file.h"
#include "tests/formats/drs_test_util.h"
#include "tests/formats/slp_test_bytes.h"

namespace preview_test {

// A tiny archive whose SLP table holds `n` entries that all point at the
// same few bytes: one sprite whose only frame claims 8192 x 255 pixels,
// none of them drawn. Each entry costs 12 bytes of the file, each thumbnail
// of it 8 MB.
inline QByteArray SharedBytesSlpArchive(int n)
{
    TTestRow empty;
    empty.Left = empty.Right = kEmptyRowEdge;
    TTestFrame wide;
    wide.Width = kMaxFrameWidth;
    wide.Rows.assign(255, empty);
    std::vector<drs_test::TEntrySpec> entries{{0, BuildSlp({wide})}};
    for (int i = 1; i < n; ++i)
        entries.push_back({i, QByteArray()});
    QByteArray b = drs_test::Build(dftAOE, {{drs_test::Ext4(" pls"), entries}});
    const qsizetype list = drs_test::Header(dftAOE).size() + 12;
    for (int i = 1; i < n; ++i) {
        drs_test::PutI32(b, list + 12 * i + 4, drs_test::GetI32(b, list + 4));
        drs_test::PutI32(b, list + 12 * i + 8, drs_test::GetI32(b, list + 8));
    }
    return b;
}

} // namespace preview_test
