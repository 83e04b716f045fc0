#include "platform/audio.h"

namespace plat {

SoundRef LoadSound(const std::string&, bool) { return nullptr; }
ChannelRef PlaySound(const SoundRef&, float) { return nullptr; }
ChannelRef SilentChannel() { return nullptr; }
bool AudioAvailable() { return false; }
void InitAudio() {}
void ShutdownAudio() {}

}  // namespace plat
