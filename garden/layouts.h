// The six garden layouts, by the path a garden file names them with. The
// game registers them at start-up; the gallery server accepts only gardens
// on one of them.
#pragma once

inline constexpr const char* kLayoutPaths[] = {
    "gfx/backgrounds/wiocha", "gfx/backgrounds/plaza", "gfx/backgrounds/park",
    "gfx/backgrounds/hotdog", "gfx/backgrounds/plac",  "gfx/backgrounds/market",
};
