/*
 * Holds the fixed content tables: dialogs, garden menu buttons, palette groups and their items,
 * brushes, effects, tracks and sound packs. Two registration functions hand the entries to the
 * global bgManager, dialogList, gardenMenu, paletteMenu, palette and soundEngine. They call the
 * loading step after each group, so the table shapes set how many steps pass. CatalogueFiles walks
 * the same tables in the same order to list the files those registrations read, so a table change
 * reaches both.
 */
#include "shell/catalogue.h"

#include <iterator>

#include "common/globals.h"
#include "garden/background.h"
#include "garden/brush.h"
#include "garden/layouts.h"
#include "garden/palette.h"
#include "platform/files.h"
#include "sound/sound_engine.h"
#include "widgets/dialogs.h"
#include "widgets/kvl_button.h"
#include "widgets/main_menu.h"

namespace {

// A dialog's picture, id and cancel flag, as AddDialog takes them. An empty picture is still
// registered but is left out of CatalogueFiles.
struct DialogEntry {
  const char* picture;
  int id;
  int hasCancel;
};
const DialogEntry kDialogs[] = {
    {"gfx/text/clear.png", 2, 0},
    {"gfx/text/save.png", 1, 1},
    {"", 3, 0},
};

// Placement, picture, id and frame flag, passed unchanged to addSubMenu or addSubMenuItem.
struct ButtonEntry {
  int x, y, w, h;
  const char* picture;
  int id;
  int threeFrames;
};

const ButtonEntry kGardenMenu[] = {
    {813, 720, 192, 45, "gfx/buttons/cleanScreen.png", 2, 0},
    {5, 720, 197, 45, "gfx/buttons/backToMenu.png", 1, 0},
};

// The head goes in as a submenu, followed by its items. first and count must stay inside
// kPaletteItems.
struct PaletteGroup {
  ButtonEntry head;
  int first, count;  // its items in kPaletteItems
};

// Kept in group order, since kPaletteGroups addresses it by index. For example, the path group has
// first 18 and count 5, which gives items 18 to 22, kupa1 to kamyczki. Ring icons carry the ring's
// first tile id, and grass carries -100 to -102.
constexpr ButtonEntry kPaletteItems[] = {
    // fountains
    {20, 315, 184, 144, "gfx/icons/fontanna1.png", 5, 1},
    {64, 453, 133, 125, "gfx/icons/fontanna2.png", 6, 1},
    {13, 568, 130, 120, "gfx/icons/fontanna3.png", 7, 1},
    // gnomes and balloons
    {52, 402, 62, 75, "gfx/icons/krasnal1.png", 1, 1},
    {116, 474, 65, 75, "gfx/icons/krasnal2.png", 2, 1},
    {26, 511, 68, 77, "gfx/icons/krasnal3.png", 3, 1},
    {64, 595, 79, 80, "gfx/icons/krasnal4.png", 4, 1},
    {20, 260, 101, 114, "gfx/icons/balony1.png", 100, 1},
    {90, 330, 99, 111, "gfx/icons/balony2.png", 101, 1},
    // bushes
    {93, 243, 79, 111, "gfx/icons/krzaczek1.png", 8, 1},
    {25, 313, 81, 106, "gfx/icons/krzaczek2.png", 9, 1},
    {148, 309, 83, 94, "gfx/icons/krzaczek3.png", 10, 1},
    {88, 362, 78, 88, "gfx/icons/krzaczek4.png", 11, 1},
    {14, 428, 112, 100, "gfx/icons/krzaczek5.png", 12, 1},
    {127, 419, 82, 93, "gfx/icons/krzaczek6.png", 13, 1},
    {4, 543, 92, 93, "gfx/icons/krzaczek7.png", 14, 1},
    {88, 506, 108, 77, "gfx/icons/krzaczek8.png", 15, 1},
    {49, 601, 104, 104, "gfx/icons/krzaczek9.png", 16, 1},
    // first tile of each path ring
    {106, 328, 120, 76, "gfx/icons/kupa1.png", 1200, 1},
    {7, 404, 130, 96, "gfx/icons/kupa2.png", 1100, 1},
    {80, 477, 121, 101, "gfx/icons/kupa3.png", 1000, 1},
    {0, 549, 144, 137, "gfx/icons/kupa4.png", 1300, 1},
    {50, 330, 27, 56, "gfx/icons/kamyczki.png", 1400, 1},
    // flowers; the two combined icons select nothing
    {97, 334, 74, 74, "gfx/icons/kwiatek1.png", 21, 1},
    {15, 397, 85, 83, "gfx/icons/kwiatek2.png", 22, 1},
    {125, 400, 85, 80, "gfx/icons/kwiatek3.png", 23, 1},
    {9, 616, 67, 72, "gfx/icons/kwiatek4.png", 24, 1},
    {79, 657, 63, 68, "gfx/icons/kwiatek5.png", 25, 1},
    {65, 467, 37, 46, "gfx/icons/kwiatek6.png", 26, 1},
    {107, 468, 46, 43, "gfx/icons/kwiatek7.png", 27, 1},
    {32, 537, 47, 49, "gfx/icons/kwiatek8.png", 28, 1},
    {75, 552, 36, 46, "gfx/icons/kwiatek9.png", 29, 1},
    {111, 559, 38, 50, "gfx/icons/kwiatek10.png", 30, 1},
    {60, 491, 97, 37, "gfx/icons/kwiatek6-7.png", 0, 1},
    {28, 556, 128, 69, "gfx/icons/kwiatek8-9-10.png", 0, 1},
    // trees
    {91, 295, 130, 102, "gfx/icons/kwiat1.png", 31, 1},
    {14, 391, 87, 80, "gfx/icons/kwiat2.png", 32, 1},
    {65, 417, 122, 135, "gfx/icons/kwiat3.png", 33, 1},
    {9, 569, 131, 97, "gfx/icons/kwiat4.png", 34, 1},
    // grass variants 0, 1, 2
    {58, 291, 166, 104, "gfx/icons/wozek1.png", -100, 1},
    {9, 387, 187, 156, "gfx/icons/wozek2.png", -101, 1},
    {2, 538, 162, 159, "gfx/icons/wozek3.png", -102, 1},
};

// The counts 3, 6, 9, 5, 12, 4 and 3 cover all 42 items without a gap. Each group is one loading
// step, so the seven groups make steps 6 to 12.
const PaletteGroup kPaletteGroups[] = {
    {{857, 253, 137, 110, "gfx/icons/fontanny.png", 0, 1}, 0, 3},
    {{886, 488, 121, 94, "gfx/icons/krasnale.png", 0, 1}, 3, 6},
    {{778, 238, 87, 80, "gfx/icons/krzaczki.png", 0, 1}, 9, 9},
    {{865, 537, 163, 153, "gfx/icons/kupy.png", 0, 1}, 18, 5},
    {{840, 330, 81, 81, "gfx/icons/kwiatki.png", 0, 1}, 23, 12},
    {{836, 132, 126, 123, "gfx/icons/kwiaty.png", 0, 1}, 35, 4},
    {{840, 380, 175, 114, "gfx/icons/wozki.png", 0, 1}, 39, 3},
};

// path has no extension. CatalogueFiles adds ".png", and for kinds other than Path it also adds
// "-sh.png" and "-col.png". alternateId is the next tile in a path ring and 0 elsewhere.
struct BrushEntry {
  const char* path;
  int id;
  int kind;
  int alternateId;
};

// One loading step after each group; a group ends where the next begins.
constexpr BrushEntry kBrushes[] = {
    // fountains
    {"gfx/brushes/fontanna3", 5, Fountain, 0},
    {"gfx/brushes/fontanna1", 6, Fountain, 0},
    {"gfx/brushes/fontanna2", 7, Fountain, 0},
    // gnomes and balloons
    {"gfx/brushes/krasnal3", 1, Figure, 0},
    {"gfx/brushes/krasnal1", 2, Figure, 0},
    {"gfx/brushes/krasnal2", 3, Figure, 0},
    {"gfx/brushes/krasnal4", 4, Figure, 0},
    {"gfx/brushes/balony1", 100, Figure, 0},
    {"gfx/brushes/balony2", 101, Figure, 0},
    // plants 8 to 16
    {"gfx/brushes/drzewko6", 8, Plant, 0},
    {"gfx/brushes/drzewko1", 9, Plant, 0},
    {"gfx/brushes/drzewko22", 10, Plant, 0},
    {"gfx/brushes/drzewko5", 11, Plant, 0},
    {"gfx/brushes/krzew czerw1", 12, Plant, 0},
    {"gfx/brushes/krzew4", 13, Plant, 0},
    {"gfx/brushes/drzewko4", 14, Plant, 0},
    {"gfx/brushes/drzewko3", 15, Plant, 0},
    {"gfx/brushes/krzew3", 16, Plant, 0},
    // path rings: each tile names the next, the last the first
    {"gfx/brushes/kamyki1", 1000, Path, 1001},
    {"gfx/brushes/kamyki2", 1001, Path, 1002},
    {"gfx/brushes/kamyki3", 1002, Path, 1003},
    {"gfx/brushes/kamyki4", 1003, Path, 1004},
    {"gfx/brushes/kamyki5", 1004, Path, 1005},
    {"gfx/brushes/kamyki6", 1005, Path, 1006},
    {"gfx/brushes/kamyki7", 1006, Path, 1007},
    {"gfx/brushes/kamyki8", 1007, Path, 1008},
    {"gfx/brushes/kamyki9", 1008, Path, 1000},
    {"gfx/brushes/jasnaDroga1", 1100, Path, 1101},
    {"gfx/brushes/jasnaDroga2", 1101, Path, 1102},
    {"gfx/brushes/jasnaDroga3", 1102, Path, 1100},
    {"gfx/brushes/ciemnaDroga1", 1200, Path, 1201},
    {"gfx/brushes/ciemnaDroga2", 1201, Path, 1202},
    {"gfx/brushes/ciemnaDroga3", 1202, Path, 1200},
    {"gfx/brushes/kamienista1", 1300, Path, 1301},
    {"gfx/brushes/kamienista2", 1301, Path, 1302},
    {"gfx/brushes/kamienista3", 1302, Path, 1300},
    {"gfx/brushes/kamyczek1", 1400, Path, 1401},
    {"gfx/brushes/kamyczek2", 1401, Path, 1402},
    {"gfx/brushes/kamyczek3", 1402, Path, 1403},
    {"gfx/brushes/kamyczek4", 1403, Path, 1404},
    {"gfx/brushes/kamyczek5", 1404, Path, 1405},
    {"gfx/brushes/kamyczek6", 1405, Path, 1406},
    {"gfx/brushes/kamyczek7", 1406, Path, 1407},
    {"gfx/brushes/kamyczek8", 1407, Path, 1408},
    {"gfx/brushes/kamyczek9", 1408, Path, 1409},
    {"gfx/brushes/kamyczek10", 1409, Path, 1410},
    {"gfx/brushes/kamyczek11", 1410, Path, 1400},
    // flowers
    {"gfx/brushes/bukiet1", 21, Flower, 0},
    {"gfx/brushes/bukiet3", 22, Flower, 0},
    {"gfx/brushes/bukiet2", 23, Flower, 0},
    {"gfx/brushes/kwiat13", 24, Flower, 0},
    {"gfx/brushes/kwiat12", 25, Flower, 0},
    {"gfx/brushes/kwiat3", 26, Flower, 0},
    {"gfx/brushes/kwiat1", 27, Flower, 0},
    {"gfx/brushes/kwiat4", 28, Flower, 0},
    {"gfx/brushes/kwiat9", 29, Flower, 0},
    {"gfx/brushes/kwiat8", 30, Flower, 0},
    // plants 31 to 34
    {"gfx/brushes/krzew2", 31, Plant, 0},
    {"gfx/brushes/krzew1", 32, Plant, 0},
    {"gfx/brushes/slonek", 33, Plant, 0},
    {"gfx/brushes/biale_kwiaty", 34, Plant, 0},
};

// Where each brush group ends in kBrushes (loading steps 13 to 18).
constexpr int kBrushGroupEnds[] = {3, 9, 18, 47, 57, 61};

// A file or folder and the name it is registered and played under, such as "przycisk" or
// "muzyka1".
struct SoundEntry {
  const char* path;
  const char* name;
};

const SoundEntry kEffects[] = {
    {"sfx/droga.ogg", "droga"},         {"sfx/fontanna1.ogg", "fontanna1"},
    {"sfx/fontanna2.ogg", "fontanna2"}, {"sfx/fontanna3.ogg", "fontanna3"},
    {"sfx/krasnal.ogg", "krasnal"},     {"sfx/krzaczki.ogg", "krzaczek"},
    {"sfx/krzew.ogg", "krzew"},         {"sfx/kwiatki.ogg", "kwiatek"},
    {"sfx/przycisk.ogg", "przycisk"},   {"sfx/thumb.ogg", "thumb"},
    {"sfx/trawa.ogg", "trawa"},         {"sfx/usowanie.ogg", "usowanie"},
};

// Registered but not listed by CatalogueFiles.
const SoundEntry kTracks[] = {
    {"sfx/music1.ogg", "muzyka1"},
    {"sfx/music2.ogg", "muzyka2"},
    {"sfx/music3.ogg", "muzyka3"},
};

// Folders: CatalogueFiles lists the .ogg files it finds in each one.
const SoundEntry kPacks[] = {
    {"sfx/parki", "parki"},   {"sfx/market", "market"}, {"sfx/plaza", "plaza"},
    {"sfx/wioska", "wioska"}, {"sfx/plac", "plac"},
};

// The last group end must equal the brush count, 61, so that every brush is registered and the
// loop never reads past the table.
static_assert(static_cast<int>(std::size(kBrushes)) ==
              kBrushGroupEnds[std::size(kBrushGroupEnds) - 1]);
// 42 is the sum of the group counts in kPaletteGroups.
static_assert(std::size(kPaletteItems) == 42);

void AddButton(TMainMenu* menu, const ButtonEntry& e, bool item) {
  if (item) {
    menu->addSubMenuItem(e.x, e.y, e.w, e.h, e.picture, e.id, e.threeFrames);
  } else {
    menu->addSubMenu(e.x, e.y, e.w, e.h, e.picture, e.id, e.threeFrames);
  }
}

}  // namespace

// Steps follow the table shapes. The layouts give step 3, the dialogs and shovel give 4, the
// garden menu gives 5, and each palette group gives one of 6 to 12.
void RegisterLayoutsDialogsMenus(const LoadingStep& step) {
  for (const char* path : kLayoutPaths) bgManager->AddBackground(path);
  step();  // 3

  for (const DialogEntry& d : kDialogs) dialogList->AddDialog(d.picture, d.id, d.hasCancel);
  // The new button comes out of its unique_ptr as a raw pointer held by the global, so whatever
  // replaces it must delete it in the same way.
  delete reseter;  // the placeholder made with the other long-lived objects
  reseter = CreateAnimButton("gfx/buttons/szufla.png", 700.0f, 735.0f, 1, 1).release();
  step();  // 4

  for (const ButtonEntry& b : kGardenMenu) AddButton(gardenMenu, b, false);
  step();  // 5

  for (const PaletteGroup& g : kPaletteGroups) {
    AddButton(paletteMenu, g.head, false);
    for (int i = g.first; i < g.first + g.count; ++i)
      AddButton(paletteMenu, kPaletteItems[i], true);
    step();  // 6 to 12
  }
}

void RegisterBrushesAndSounds(const LoadingStep& step) {
  // next carries over between groups, so each group starts where the last one ended. The first
  // group loads 0 to 2, the second 3 to 8, and so on up to 61.
  int next = 0;
  for (int end : kBrushGroupEnds) {
    for (; next < end; ++next) {
      const BrushEntry& b = kBrushes[next];
      palette->addBrush(b.path, b.id, b.kind, b.alternateId, 0);
    }
    step();  // 13 to 18
  }

  for (const SoundEntry& s : kEffects) soundEngine->AddSfx(s.path, s.name);
  for (const SoundEntry& s : kTracks) soundEngine->AddMusic(s.path, s.name);
  for (const SoundEntry& s : kPacks) soundEngine->AddSoundPack(s.path, s.name);
  // All three sound tables share this one step, 19.
  step();  // 19
}

// The order mirrors the registrations so that prefetched files line up with the loads. The layouts
// and tracks are not in this list.
std::vector<std::string> CatalogueFiles() {
  std::vector<std::string> files;
  auto add = [&](const std::string& path) { files.push_back(bundleDir + path); };
  for (const DialogEntry& d : kDialogs) {
    // Skips the dialog with an empty picture, whose first character is the terminator.
    if (*d.picture) add(d.picture);
  }
  add("gfx/buttons/szufla.png");
  for (const ButtonEntry& b : kGardenMenu) add(b.picture);
  for (const PaletteGroup& g : kPaletteGroups) {
    add(g.head.picture);
    for (int i = g.first; i < g.first + g.count; ++i) add(kPaletteItems[i].picture);
  }
  for (const BrushEntry& b : kBrushes) {
    add(std::string(b.path) + ".png");
    // Path tiles have only their main picture.
    if (b.kind != Path) {
      add(std::string(b.path) + "-sh.png");
      add(std::string(b.path) + "-col.png");
    }
  }
  for (const SoundEntry& s : kEffects) add(s.path);
  for (const SoundEntry& s : kPacks) {
    // A pack folder that cannot be read adds nothing. The files follow in the order ReadDir gives
    // them.
    const auto entries = plat::ReadDir(bundleDir + s.path);
    if (!entries) continue;
    for (const std::string& entry : *entries) {
      const size_t dot = entry.rfind('.');
      // Only an exact "ogg" after the last dot counts, so "a.OGG" and names without a dot are
      // skipped.
      if (dot != std::string::npos && entry.substr(dot + 1) == "ogg") {
        add(std::string(s.path) + "/" + entry);
      }
    }
  }
  return files;
}
