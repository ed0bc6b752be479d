// The showable check that the sprite windows run before they open a file,
// against the hostile inputs (tests/hostile_inputs.h).
#include "tests/hostile_table.h"

#include "ui/sprite_limits.h"

namespace {

using namespace hostile;

TEST(HostileInputs, SpriteShowableCheck)
{
    auto rows = CommonRows(TOutcome::Refused, "Incorrect file type", TOutcome::Refused, "Incorrect file type");
    rows.push_back({iSlpRefusedFrame3G, TOutcome::Accepted, nullptr, 64 * MiB}); // its records are small
    rows.push_back({iSlpOneFrame6G, TOutcome::Accepted, nullptr, 64 * MiB});
    RunTable("sprite showable check", rows, [](const QString& f) { CheckSpriteFileShowable(f); });
}

} // namespace
