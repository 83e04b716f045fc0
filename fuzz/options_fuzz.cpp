// The options reader over arbitrary files, then a write and a re-read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/globals.h"
#include "common/options.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char templ[] = "/tmp/options-fuzz-XXXXXX";
    std::string d = mkdtemp(templ) ? templ : "/tmp";
    plat::CreateDir(d + "/data");
    return d;
  }();
  myDocsFolder = dir;
  plat::WriteWholeFile(dir + "/data/options.ini",
                       std::string(reinterpret_cast<const char*>(data), size));
  ReadOptions();
  const int full = fullScreen;
  const int help = helpShow;
  const std::string name = userName;
  WriteOptions();
  ReadOptions();
  // What was written reads back the same, apart from the volumes' rounding.
  if ((full != 0) != (fullScreen != 0) || help != helpShow) std::abort();
  if (name.find_first_of(std::string("\r\n\0", 3)) == std::string::npos && name != userName) {
    std::abort();
  }
  return 0;
}
