// The upload's form on arbitrary bytes: the first line is the request's
// Content-Type, the rest its body. A form that parses goes through the
// upload checks, as the server takes it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "server/upload_check.h"
#include "server/upload_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  if (end == std::string::npos) return 0;
  const auto boundary = gallery::FormBoundary(input.substr(0, end));
  if (!boundary) return 0;
  const auto fields = gallery::ParseForm(std::string_view(input).substr(end + 1), *boundary);
  if (!fields) return 0;
  // No content holds its part's end, and the fields written again as the
  // game writes them read back the same.
  std::string again = "--" + *boundary;
  for (const auto& [name, content] : *fields) {
    if (content.find("\r\n--" + *boundary) != std::string::npos) __builtin_trap();
    if (name.find('"') != std::string::npos) __builtin_trap();
    again += "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + content +
             "\r\n--" + *boundary;
  }
  again += "--\r\n";
  const auto reread = gallery::ParseForm(again, *boundary);
  if (!reread || *reread != *fields) __builtin_trap();

  auto field = [&](const char* name) {
    const auto it = fields->find(name);
    return it == fields->end() ? std::string() : it->second;
  };
  gallery::CheckUpload(
      {field("name"), field("autor"), field("csum"), field("save"), field("thumb")},
      gallery::UploadLimits{});
  return 0;
}
