/*
 * Creates a brush from its picture files under bundleDir. A Path brush keeps its ring and rotation
 * ids, with an empty shadow and its own picture as mask. Other kinds load separate shadow and mask
 * pictures.
 */
#include "garden/brush.h"

#include "common/globals.h"
#include "platform/system.h"

std::unique_ptr<TBrush> TBrush::Create(const std::string& path, int id, int kind, int alternateId,
                                       int rotateId) {
  auto b = std::make_unique<TBrush>();
  b->id = id;
  b->kind = kind;
  b->image = plat::LoadImage(bundleDir + path + ".png", plat::kAutoImageFlags);
  if (!b->image) plat::Notify("Nie mozna zaladowac bitmapy dla " + path);
  if (kind == Path) {
    b->alternateId = alternateId;
    b->rotateId = rotateId;
    b->shadow = plat::CreateEmptyImage();
    b->mask = b->image;
  } else {
    b->shadow = plat::LoadImage(bundleDir + path + "-sh.png", plat::kAutoImageFlags);
    b->mask = plat::LoadImage(bundleDir + path + "-col.png", plat::kAutoImageFlags);
  }
  // The brush is returned even with pictures missing; Usable then keeps it from being placed.
  if (!b->shadow) plat::Notify("Nie mozna zaladowac cienia dla " + path);
  if (!b->mask) plat::Notify("Nie mozna zaladowac maski dla " + path);
  return b;
}
