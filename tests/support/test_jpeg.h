// JPEG files made by libjpeg for tests and benchmarks: plain ones of any
// component count, and progressive ones made to stall a decoder (a real
// encoder's file with one of its scans repeated thousands of times; the
// decoder only warns about a scan that refines nothing, and walks every block
// of it all the same). Header-only: the benchmarks use it too.
#pragma once

// jpeglib.h needs size_t and FILE first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A w x h picture of `components` samples a pixel, sample c of pixel (x, y)
// given by `sample`. `tune` changes libjpeg's defaults before compressing
// (scan scripts, sampling); whatever it points libjpeg at must outlive the call.
inline std::string EncodeJpeg(int w, int h, int components, J_COLOR_SPACE space,
                              const std::function<int(int x, int y, int c)>& sample,
                              const std::function<void(jpeg_compress_struct&)>& tune = {}) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  if (tune) tune(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * components);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < components; ++c) {
        row[static_cast<std::size_t>(x) * components + c] =
            static_cast<unsigned char>(sample(x, y, c));
      }
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

// A picture of one colour (so its AC scans are nearly empty) as libjpeg's
// progression writes it: grey (6 scans), or colour (10 scans) with
// full-size colour (4:4:4) or the usual half-size (4:2:0).
inline std::string ProgressiveJpeg(int w, int h, bool colour, bool fullSizeColour = false) {
  static constexpr int kPixel[3] = {90, 160, 70};
  return EncodeJpeg(
      w, h, colour ? 3 : 1, colour ? JCS_RGB : JCS_GRAYSCALE,
      [](int, int, int c) { return kPixel[c]; },
      [&](jpeg_compress_struct& cinfo) {
        if (colour && fullSizeColour) {
          cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
        }
        jpeg_simple_progression(&cinfo);
      });
}

// The file with its smallest scan of the first (full-size) component alone,
// with the tables written before it, repeated until the file holds `scans`
// scans.
inline std::string WithRepeatedScan(const std::string& jpg, int scans) {
  const auto* b = reinterpret_cast<const unsigned char*>(jpg.data());
  const std::size_t n = jpg.size();
  // [start, end) of each scan's piece: from the end of the last scan's data
  // to the end of its own.
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  std::vector<bool> firstComponentOnly;
  std::size_t pos = 2, pieceStart = 2;
  while (pos + 4 <= n && b[pos] == 0xFF) {
    const int marker = b[pos + 1];
    if (marker == 0xD9) break;  // end of image
    const std::size_t segment = (std::size_t{b[pos + 2]} << 8) | b[pos + 3];
    const std::size_t body = pos + 4;
    pos += 2 + segment;
    if (marker != 0xDA) continue;
    firstComponentOnly.push_back(b[body] == 1 && b[body + 1] == 1);
    // The coded data runs to the next marker that is neither a stuffed zero
    // nor a restart.
    while (pos + 1 < n &&
           !(b[pos] == 0xFF && b[pos + 1] != 0 && (b[pos + 1] < 0xD0 || b[pos + 1] > 0xD7))) {
      ++pos;
    }
    pieces.emplace_back(pieceStart, pos);
    pieceStart = pos;
  }
  const auto length = [&](std::size_t k) { return pieces[k].second - pieces[k].first; };
  std::size_t chosen = 0;  // the first piece holds the headers: never repeated
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    if (firstComponentOnly[k] && (chosen == 0 || length(k) < length(chosen))) chosen = k;
  }
  std::string out = jpg.substr(0, pieces.back().second);
  const std::string piece = jpg.substr(pieces[chosen].first, length(chosen));
  for (int k = static_cast<int>(pieces.size()); k < scans; ++k) out += piece;
  return out + "\xFF\xD9";
}

}  // namespace testsupport
