/*
 * Gives the steady clock's milliseconds cut to 32 bits, unless a replacement clock is set in the
 * static that both functions share.
 */
#include "platform/tick_count.h"

#include <chrono>

namespace {
std::function<uint32_t()>& Override()
{
    static std::function<uint32_t()> clock;
    return clock;
}
} // namespace

uint32_t GetTickCount()
{
    if (Override())
        return Override()();
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetTickCountOverride(std::function<uint32_t()> clock) { Override() = std::move(clock); }
