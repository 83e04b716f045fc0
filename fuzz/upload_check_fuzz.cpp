// The gallery server's checks of an upload on arbitrary bytes: the garden
// file, the Base64 text and the JPEG inside it come from any client.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/upload_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  gallery::IsGardenFile(bytes, kGardenFileMaxObjects);
  gallery::IsThumbnailJpeg(bytes);
  if (const auto decoded = gallery::DecodeBase64(bytes)) {
    // Nothing decodes to more than three bytes for four.
    if (decoded->size() > bytes.size() / 4 * 3) __builtin_trap();
    gallery::IsThumbnailJpeg(*decoded);
  }
  return 0;
}
