#include "saves/saves_manager.h"

TSavesManager* savesMgr = nullptr;
