// A fixed table, filled before main: it is zero before any initialiser
// runs, so models may register from their own files in any order.
#include "Peripheral.h"
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kMaxModels = 16;
const Peripheral *models[kMaxModels];
int count;
}  // namespace

bool PeripheralRegister(const Peripheral &model) {
  if (count == kMaxModels) {
    fprintf(stderr, "ondravel: no room to register %s\n", model.name);
    abort();
  }
  models[count++] = &model;
  return true;
}

void PeripheralsReset(void) {
  for (int i = 0; i < count; i++) models[i]->reset();
}
