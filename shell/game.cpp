#include "shell/game.h"

#include "platform/system.h"

Edition gEdition = Edition::Floravia;

int RunGame(Edition edition) {
  gEdition = edition;
  try {
    return 0;
  } catch (const plat::ProgramExit& e) {
    return e.status;
  }
}
