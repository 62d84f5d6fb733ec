// The register bus: one table of registers by address, each with its name,
// stored value, reset value and the read and write hooks of the one
// peripheral model that owns it. The CLR, SET and INV forms are resolved
// here once, so a model only ever sees the register's new whole value.
#pragma once
#include <cstdint>
#include "Chip.h"
#include "Peripheral.h"

// Called after the new value is stored; `old` is what was there before.
using SfrWriteHook = void (*)(uint32_t addr, uint32_t value, uint32_t old);
// Returns what a read sees; `stored` is the register's stored value.
using SfrReadHook = uint32_t (*)(uint32_t addr, uint32_t stored);

// A model claims its registers at its reset. A register has one owner: a
// second model claiming it is a wiring fault, reported with both names.
void SfrAttach(const Peripheral &owner, uint32_t addr, SfrReadHook read, SfrWriteHook write);
uint32_t SfrStored(uint32_t addr);     // raw access for the models: no hooks
void SfrStore(uint32_t addr, uint32_t value);
// The stored value itself, for a model's hot path (the interrupt controller).
uint32_t *SfrCell(uint32_t addr);
void SfrSetBits(uint32_t addr, uint32_t bits);
void SfrResetAll(void);                // every register to its reset value, hooks kept
// One byte lane of the register page, as the data bus moves it; false
// outside the page. Where the page has no register a read gives 0 and a
// write is ignored.
bool SfrRead8(uint32_t addr, uint8_t *value);
bool SfrWrite8(uint32_t addr, uint8_t value);
