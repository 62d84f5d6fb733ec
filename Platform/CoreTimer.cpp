// Count is computed from the board's time; the one event waits for the
// next match and, after it, for the match one wrap of Count later.
#include "CoreTimer.h"
#include "BoardInternal.h"
#include "Clock.h"
#include "Interrupts.h"
#include "RegisterBus.h"

namespace {

constexpr uint64_t kCountsPerTick = 2;            // board counts per Count
constexpr uint64_t kWrap = 1ull << 32;

uint32_t countOffset;   // Count = board time / 2 + countOffset
uint32_t compare;

void CoreTimerReset();
const Peripheral kCoreTimer{"core timer", CoreTimerReset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kCoreTimer);

void Match(void *);

// The next time Count equals Compare, after now.
void ScheduleMatch() {
  uint32_t ticks = compare - CoreTimerCount();
  uint64_t wait = ticks ? ticks : kWrap;
  // Count steps on even board counts: the match is at the step that reaches Compare.
  uint64_t due = (g_board_now / kCountsPerTick + wait) * kCountsPerTick;
  ClockSchedule(Match, nullptr, due);
}

void Match(void *) {
  IrqRaise(IRQ_CT);
  ScheduleMatch();
}

void CoreTimerReset() {
  countOffset = 0;
  compare = 0;
  ClockCancel(Match, nullptr);
}

}  // namespace

uint32_t CoreTimerCount(void) { return (uint32_t)(g_board_now / kCountsPerTick) + countOffset; }
uint32_t CoreTimerCompare(void) { return compare; }

void CoreTimerSetCount(uint32_t value) {
  countOffset = value - (uint32_t)(g_board_now / kCountsPerTick);
  ScheduleMatch();
}

void CoreTimerSetCompare(uint32_t value) {
  compare = value;
  ScheduleMatch();
}
