#include "server/upload_check.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

// After <cstdio>: it uses FILE without including it.
#include <jpeglib.h>

#include "garden/garden_text.h"
#include "garden/layouts.h"
#include "platform/files.h"

namespace gallery {
namespace {

constexpr int kThumbWidth = 192;
constexpr int kThumbHeight = 144;

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// An optional "-" and one to nine digits: always inside the int range, so
// the game's reader gives back exactly what is written.
bool IsSmallInteger(const std::string& text, std::size_t from, std::size_t to) {
  if (from < to && text[from] == '-') ++from;
  if (from >= to || to - from > 9) return false;
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool IsObjectLine(const std::string& line) {
  const std::size_t first = line.find('?');
  if (first == std::string::npos) return false;
  const std::size_t second = line.find('?', first + 1);
  if (second == std::string::npos) return false;
  return IsSmallInteger(line, 0, first) && IsSmallInteger(line, first + 1, second) &&
         IsSmallInteger(line, second + 1, line.size());
}

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
  bool warned = false;
};

void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

// Warnings are what libjpeg says about truncated or corrupt data that it
// papers over with grey: a thumbnail like that is broken.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level < 0) reinterpret_cast<JpegErrors*>(info->err)->warned = true;
}

}  // namespace

bool IsEntryText(const std::string& text, std::size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '&') return false;
  }
  return true;
}

std::optional<std::string> DecodeBase64(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;    // alphabet characters in the current quantum
  int padding = 0;  // "=" seen; only line breaks may follow them
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    if (c == '=') {
      if (count + padding < 2) return std::nullopt;
      ++padding;
      if (count + padding > 4) return std::nullopt;
      continue;
    }
    const int v = Base64Value(c);
    if (v < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8);
      out += static_cast<char>(bits);
      bits = 0;
      count = 0;
    }
  }
  if (padding == 0) return count == 0 ? std::optional<std::string>(out) : std::nullopt;
  if (count + padding != 4) return std::nullopt;
  if (count == 2) {
    out += static_cast<char>(bits >> 4);
  } else {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2);
  }
  return out;
}

bool IsGardenFile(const std::string& bytes, std::size_t maxObjects, std::size_t maxName) {
  if (bytes.find('\0') != std::string::npos) return false;
  // The lines as the game's reader splits them, for their form...
  std::vector<std::string> lines;
  plat::LineReader in(bytes);
  while (!in.Eof()) {
    if (lines.size() > maxObjects + 3) return false;
    lines.push_back(in.ReadLine());
  }
  if (lines.size() < 3 || lines.size() - 3 > maxObjects) return false;
  if (lines[0].size() > maxName) return false;
  if (lines[2] != "0" && lines[2] != "1" && lines[2] != "2") return false;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (!IsObjectLine(lines[i])) return false;
  }
  // ...and what the game makes of them.
  const TGardenText garden = ReadGardenText(bytes);
  bool knownLayout = false;
  for (const char* layout : kLayoutPaths) knownLayout = knownLayout || garden.layout == layout;
  return knownLayout && garden.grass >= 0 && garden.grass <= 2 &&
         garden.objects.size() == lines.size() - 3;
}

bool IsThumbnailJpeg(const std::string& bytes) {
  // Made before the jump point, so that a jump back skips no destructor.
  std::vector<unsigned char> row(kThumbWidth * 3);
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnJpegError;
  errors.manager.emit_message = OnJpegMessage;
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  // Grey or colour only; rows come out as RGB, three bytes a pixel, which
  // is what the row holds.
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      info.image_width != static_cast<JDIMENSION>(kThumbWidth) ||
      info.image_height != static_cast<JDIMENSION>(kThumbHeight) ||
      (info.num_components != 1 && info.num_components != 3)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width != static_cast<JDIMENSION>(kThumbWidth)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  // Nothing may follow the end marker.
  const bool whole = !errors.warned && info.src->bytes_in_buffer == 0;
  jpeg_destroy_decompress(&info);
  return whole;
}

CheckedUpload CheckUpload(const UploadFields& fields, const UploadLimits& limits) {
  CheckedUpload result;
  if (!IsEntryText(fields.name, limits.maxText)) {
    result.refusal = "bad garden name";
  } else if (!IsEntryText(fields.author, limits.maxText)) {
    result.refusal = "bad author";
  } else if (!IsEntryText(fields.playerId, limits.maxPlayerId)) {
    result.refusal = "bad player id";
  } else if (fields.save.empty() || fields.save.size() > limits.maxSave ||
             !IsGardenFile(fields.save, limits.maxObjects, limits.maxText)) {
    result.refusal = "not a garden file";
  } else {
    // Base64 grows by a third, plus CR LF after every 76 characters.
    const std::size_t encoded = (limits.maxThumbnail + 2) / 3 * 4;
    std::optional<std::string> jpeg;
    if (fields.thumb.size() <= encoded + encoded / 38 + 2) {
      jpeg = DecodeBase64(fields.thumb);
    }
    if (!jpeg || jpeg->empty() || jpeg->size() > limits.maxThumbnail || !IsThumbnailJpeg(*jpeg)) {
      result.refusal = "not a 192x144 JPEG thumbnail";
    } else {
      result.garden =
          NewGarden{fields.name, fields.author, fields.playerId, fields.save, std::move(*jpeg)};
    }
  }
  return result;
}

}  // namespace gallery
