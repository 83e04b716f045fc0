// The game's fixed content: layouts, dialogs, the shovel button, the garden
// and palette menus, brushes and sounds, registered once at start-up.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One loading-screen step, e.g. [] { loader->Update(); }.
using LoadingStep = std::function<void()>;

// Six layouts, three dialogs, the shovel button, the garden menu and the
// seven palette groups, with loading steps 3 to 12 between the groups.
// Needs bgManager, dialogList, gardenMenu and paletteMenu.
void RegisterLayoutsDialogsMenus(const LoadingStep& step);
// The six brush groups, then the effects, tracks and packs, with loading
// steps 13 to 19. Needs palette and soundEngine.
void RegisterBrushesAndSounds(const LoadingStep& step);

// Every file the two registrations load, in the order they load them, each
// prefixed with bundleDir: the pictures, the effects and the pack sounds.
std::vector<std::string> CatalogueFiles();
