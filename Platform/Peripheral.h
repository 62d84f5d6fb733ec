// The registry of the board's peripheral models. Each model registers itself
// once, from its own file: its name (for wiring faults), its reset and its
// idle policy. Power-up and every reset put every register back to its reset
// value, empty the event queue, then run each model's reset; a reset touches
// only its own model's state and registers, so their order does not matter.
#pragma once

struct Peripheral {
  const char *name;
  void (*reset)(void);   // claims the model's registers (SfrAttach) and clears its state
  // The idle policy for the events scheduled as deferrable for this model
  // (ClockSchedule): while busy() says no, an idle sleep need not wake for
  // them; they run late, in order, when the board wakes. Null: never busy.
  bool (*busy)(void);
};

// For an initialiser at namespace scope in the model's file, so a new model
// is one new file:  [[maybe_unused]] const bool registered = PeripheralRegister(kModel);
bool PeripheralRegister(const Peripheral &model);
void PeripheralsReset(void);
