// Pixmaps: PNG/JPEG decoding and encoding, resizing, grabbing the frame.
// jpeglib.h needs size_t and FILE first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files.h"
#include "platform/gfx_internal.h"

namespace plat {
namespace gfxi {

namespace {

struct MemReader {
  const std::uint8_t* data;
  size_t size;
  size_t pos;
  png_uint_32 height = 0;  // once the rows are being read
  bool rowsDone = false;   // and once the last of them is in
};

// Past the last row libpng goes on inflating what is left of the image
// data, which a few megabytes can make last for gigabytes: a read then ends
// the decode, with the rows as they are. An interlaced image is done once
// its seventh pass is; a row number counts in its pass, so only a plain
// image's reaches the height.
bool PngRowsDone(png_structp png, png_uint_32 height) {
  return png_get_current_pass_number(png) >= 7 || png_get_current_row_number(png) >= height;
}

void PngRead(png_structp png, png_bytep out, png_size_t len) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  if (r->height != 0 && PngRowsDone(png, r->height)) {
    r->rowsDone = true;
    png_error(png, "rows done");
  }
  if (len > r->size - r->pos) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, len);
  r->pos += len;
}

// libpng's default handlers print and abort; ours jump back to the caller.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}
void JpegSilence(j_common_ptr) {}

struct PngState {
  MemReader reader{};
  PixmapRef pm = std::make_shared<Pixmap>();
  std::vector<png_bytep> rows;
};

struct RowState {
  std::vector<std::uint8_t> row;
  PixmapRef pm = std::make_shared<Pixmap>();
};

bool SizeAcceptable(png_uint_32 w, png_uint_32 h, int maxWidth, int maxHeight) {
  return w > 0 && h > 0 && w <= static_cast<png_uint_32>(maxWidth) &&
         h <= static_cast<png_uint_32>(maxHeight);
}

// Ancillary chunks the game never reads. Text and the others here are
// allocated at their declared length (up to 2 GB from a 57-byte file)
// before libpng looks at them; skipped, they cost nothing.
const png_byte kSkippedChunks[] = {
    't', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0, 'i', 'C', 'C', 'P', 0,
    's', 'P', 'L', 'T', 0, 'p', 'C', 'A', 'L', 0, 's', 'C', 'A', 'L', 0, 'e', 'X', 'I', 'f', 0,
};
constexpr png_alloc_size_t kPngChunkMallocMax = 1 << 20;
constexpr png_uint_32 kPngChunkCacheMax = 32;

// The scans a decode has begun and the blocks they walk.
struct JpegScanCount {
  jpeg_progress_mgr mgr;  // first: libjpeg sees only this
  int scan = 0;
  long long blocks = 0;
};

// Called as the scans of a progressive JPEG are read, each time before the
// decoder walks a scan's blocks; our error exit jumps back out of it.
void JpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* count = reinterpret_cast<JpegScanCount*>(cinfo->progress);
  if (d->input_scan_number == count->scan) return;
  count->scan = d->input_scan_number;
  for (int i = 0; i < d->comps_in_scan; ++i) {
    const jpeg_component_info* c = d->cur_comp_info[i];
    count->blocks += static_cast<long long>(c->width_in_blocks) * c->height_in_blocks;
  }
  if (count->scan > kMaxJpegScans || count->blocks > kMaxJpegScanBlocks) {
    cinfo->err->error_exit(cinfo);
  }
}

// The scans a JPEG holds, counted by walking its segments without decoding
// anything: a file of thousands of scans is refused before the decoder sets
// up its buffers for the whole picture, which on a big one costs more than
// the scans themselves. Entropy-coded bytes never hold a marker (0xFF is
// stuffed), so they are stepped over a byte at a time.
int CountJpegScans(const std::uint8_t* d, size_t n) {
  int scans = 0;
  size_t i = 2;
  while (i + 1 < n) {
    if (d[i] != 0xFF || d[i + 1] == 0xFF) {
      ++i;
      continue;
    }
    const std::uint8_t m = d[i + 1];
    if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // stuffing, TEM, restarts
      i += 2;
      continue;
    }
    if (m == 0xD9 || i + 3 >= n) break;  // end of image
    if (m == 0xDA) ++scans;
    i += 2 + (size_t(d[i + 2]) << 8 | d[i + 3]);
  }
  return scans;
}

}  // namespace

PixmapRef DecodePng(const std::uint8_t* data, size_t size, int maxWidth, int maxHeight) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  // Everything the jump back may need lives on the heap, untouched by setjmp.
  auto st = std::make_unique<PngState>();
  st->reader = MemReader{data, size, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return st->reader.rowsDone ? st->pm : nullptr;
  }
  png_set_read_fn(png, &st->reader, PngRead);
  png_set_user_limits(png, static_cast<png_uint_32>(maxWidth), static_cast<png_uint_32>(maxHeight));
  png_set_chunk_malloc_max(png, kPngChunkMallocMax);
  png_set_chunk_cache_max(png, kPngChunkCacheMax);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                              static_cast<int>(sizeof kSkippedChunks / 5));
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  if (!SizeAcceptable(w, h, maxWidth, maxHeight)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  int colorType = png_get_color_type(png, info);
  bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "layout");
  Pixmap& pm = *st->pm;
  pm.width = static_cast<int>(w);
  pm.height = static_cast<int>(h);
  pm.hasAlpha = alpha;
  pm.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  st->rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) st->rows[y] = pm.At(0, static_cast<int>(y));
  st->reader.height = h;
  png_read_image(png, st->rows.data());
  // Nor is png_read_end called: the chunks after the rows hold nothing the
  // game reads.
  png_destroy_read_struct(&png, &info, nullptr);
  return st->pm;
}

PixmapRef DecodeJpeg(const std::uint8_t* data, size_t size, int maxWidth, int maxHeight) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
  if (CountJpegScans(data, size) > kMaxJpegScans) return nullptr;
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = JpegSilence;
  auto st = std::make_unique<RowState>();
  JpegScanCount progress{};
  progress.mgr.progress_monitor = JpegProgress;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress.mgr;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!SizeAcceptable(cinfo.image_width, cinfo.image_height, maxWidth, maxHeight)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  Pixmap& pm = *st->pm;
  std::vector<std::uint8_t>& row = st->row;
  pm.width = w;
  pm.height = h;
  pm.hasAlpha = false;
  pm.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
  row.resize(static_cast<size_t>(w) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rp = row.data();
    int y = static_cast<int>(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, &rp, 1);
    std::uint8_t* out = pm.At(0, y);
    for (int x = 0; x < w; ++x) {
      out[x * 4] = row[x * 3];
      out[x * 4 + 1] = row[x * 3 + 1];
      out[x * 4 + 2] = row[x * 3 + 2];
    }
  }
  // Done once the stated rows are in: nothing after them is read.
  jpeg_destroy_decompress(&cinfo);
  return st->pm;
}

}  // namespace gfxi

PixmapRef LoadPixmapFromMemory(const std::string& bytes) {
  auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (auto pm = gfxi::DecodePng(p, bytes.size())) return pm;
  return gfxi::DecodeJpeg(p, bytes.size());
}

PixmapRef LoadNetworkPixmap(const std::string& bytes, int maxWidth, int maxHeight) {
  maxWidth = std::min(maxWidth, kNetworkPictureMaxSide);
  maxHeight = std::min(maxHeight, kNetworkPictureMaxSide);
  auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (auto pm = gfxi::DecodePng(p, bytes.size(), maxWidth, maxHeight)) return pm;
  return gfxi::DecodeJpeg(p, bytes.size(), maxWidth, maxHeight);
}

PixmapRef LoadPixmap(const std::string& path) {
  // A folder under a picture's name is no picture (a stream read of one throws).
  const auto bytes = ReadWholeFile(path);
  return bytes ? LoadPixmapFromMemory(*bytes) : nullptr;
}

PixmapRef GrabPixmap(int x, int y, int w, int h) {
  if (!gfxi::HaveDisplay() || w <= 0 || h <= 0) return nullptr;
  if (w > gfxi::kMaxSide || h > gfxi::kMaxSide) return nullptr;
  gfxi::FlushBatch();
  gfxi::BindLogicalTarget();
  auto pm = std::make_shared<Pixmap>();
  pm->width = w;
  pm->height = h;
  pm->rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  // Only the part on the surface is read; the rest stays black.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, kScreenWidth), y1 = std::min(y + h, kScreenHeight);
  if (x1 > x0 && y1 > y0) {
    int cw = x1 - x0, ch = y1 - y0;
    std::vector<std::uint8_t> buf(static_cast<size_t>(cw) * ch * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, kScreenHeight - y1, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
    for (int row = 0; row < ch; ++row) {
      // GL rows run bottom to top.
      const std::uint8_t* src = &buf[static_cast<size_t>(ch - 1 - row) * cw * 4];
      std::memcpy(pm->At(x0 - x, y0 - y + row), src, static_cast<size_t>(cw) * 4);
    }
  }
  // Blending leaves odd values in the surface's alpha; a frame is opaque.
  for (size_t i = 3; i < pm->rgba.size(); i += 4) pm->rgba[i] = 255;
  return pm;
}

PixmapRef ResizePixmap(const Pixmap& src, int w, int h) {
  if (w <= 0 || h <= 0 || w > gfxi::kMaxSide || h > gfxi::kMaxSide) return nullptr;
  if (src.width <= 0 || src.height <= 0) return nullptr;
  auto pm = std::make_shared<Pixmap>();
  pm->width = w;
  pm->height = h;
  pm->hasAlpha = src.hasAlpha;
  pm->rgba.resize(static_cast<size_t>(w) * h * 4);
  const float fx = static_cast<float>(src.width) / w, fy = static_cast<float>(src.height) / h;
  for (int y = 0; y < h; ++y) {
    float sy = std::clamp((y + 0.5f) * fy - 0.5f, 0.0f, static_cast<float>(src.height - 1));
    int y0 = static_cast<int>(sy);
    int y1 = std::min(y0 + 1, src.height - 1);
    float ty = sy - y0;
    for (int x = 0; x < w; ++x) {
      float sx = std::clamp((x + 0.5f) * fx - 0.5f, 0.0f, static_cast<float>(src.width - 1));
      int x0 = static_cast<int>(sx);
      int x1 = std::min(x0 + 1, src.width - 1);
      float tx = sx - x0;
      const std::uint8_t *a = src.At(x0, y0), *b = src.At(x1, y0);
      const std::uint8_t *c = src.At(x0, y1), *d = src.At(x1, y1);
      std::uint8_t* out = pm->At(x, y);
      for (int k = 0; k < 4; ++k) {
        float top = a[k] + (b[k] - a[k]) * tx;
        float bottom = c[k] + (d[k] - c[k]) * tx;
        out[k] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
      }
    }
  }
  return pm;
}

bool SavePixmapPNG(const Pixmap& pm, const std::string& path, int compression) {
  if (pm.width <= 0 || pm.height <= 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, gfxi::PngError, gfxi::PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  auto st = std::make_unique<gfxi::RowState>();
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, std::clamp(compression, 0, 9));
  const int channels = pm.hasAlpha ? 4 : 3;
  png_set_IHDR(png, info, pm.width, pm.height, 8,
               pm.hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t>& row = st->row;
  row.resize(static_cast<size_t>(pm.width) * channels);
  for (int y = 0; y < pm.height; ++y) {
    const std::uint8_t* src = pm.At(0, y);
    for (int x = 0; x < pm.width; ++x)
      for (int k = 0; k < channels; ++k) row[x * channels + k] = src[x * 4 + k];
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool SavePixmapJPEG(const Pixmap& pm, const std::string& path, int quality) {
  if (pm.width <= 0 || pm.height <= 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  gfxi::JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = gfxi::JpegErrorExit;
  err.mgr.output_message = gfxi::JpegSilence;
  auto st = std::make_unique<gfxi::RowState>();
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(pm.width);
  cinfo.image_height = static_cast<JDIMENSION>(pm.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 0, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t>& row = st->row;
  row.resize(static_cast<size_t>(pm.width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* src = pm.At(0, static_cast<int>(cinfo.next_scanline));
    for (int x = 0; x < pm.width; ++x)
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = src[x * 4 + k];
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

}  // namespace plat
