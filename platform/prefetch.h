// Decoding ahead: files the game is about to load are decoded on a few
// threads while it does other work, and the load that asks for one then
// finds it done. Pictures (PNG, JPEG) and sounds played once (Ogg Vorbis,
// by the ".ogg" ending). A failed decoding is kept as such: the load then
// fails where it would have. What no load asks for stays decoded until the
// program ends, so only files that will be loaded belong here.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Decodes the files in this order, each once.
void PrefetchFiles(const std::vector<std::string>& paths);

}  // namespace plat
