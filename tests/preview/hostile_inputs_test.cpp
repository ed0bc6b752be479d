// The Animation Preview's unit loading against the hostile inputs
// (tests/hostile_inputs.h).
#include "tests/hostile_table.h"

#include "preview/unit_loader.h"

namespace {

using namespace hostile;

TEST(HostileInputs, UnitLoading)
{
    auto rows = CommonRows(TOutcome::Refused, "Incorrect file type", TOutcome::Refused, "Incorrect file type");
    // Too few frames is refused from the frame records, before the frames
    // (here a block of 1 GB) are read.
    const char* tooFew = "\xE4\xB8\x8D\xE6\x94\xAF\xE6\x8C\x81\xE5\xB8\xA7\xE6\x80\xBB\xE6\x95\xB0"; // 不支持帧总数
    rows.push_back({iSlpOneFrame1G, TOutcome::Refused, tooFew, 64 * MiB});
    rows.push_back({iSlpOneFrame6G, TOutcome::Refused, tooFew, 64 * MiB});
    RunTable("unit state", rows, [](const QString& f) {
        TSlpFile slp;
        TRenderBmpList bmps;
        TxyList points;
        LoadUnitState(slp, f, bmps, points, {});
    });
    RunTable("unit size check", CommonRows(TOutcome::Refused, "Incorrect file type", TOutcome::Refused,
                                           "Incorrect file type"),
             [](const QString& f) { CheckUnitFilesShowable({f}); });
}

} // namespace
