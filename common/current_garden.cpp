/*
 * Tracks the newest TCurrentGarden in a global, cleared when that owner goes.
 */
#include "common/current_garden.h"

TCurrentGarden* currentGarden = nullptr;

TCurrentGarden::TCurrentGarden() { currentGarden = this; }

TCurrentGarden::~TCurrentGarden() {
  if (currentGarden == this) currentGarden = nullptr;
}
