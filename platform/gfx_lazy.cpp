// Pictures opened by their header and decoded when first needed.
// jpeglib.h needs size_t and FILE first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/gfx_internal.h"

namespace plat {

namespace {

struct ProbeError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void ProbeExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ProbeError*>(cinfo->err)->jump, 1);
}
void ProbeSilence(j_common_ptr) {}

bool Acceptable(unsigned long w, unsigned long h) {
  return w > 0 && h > 0 && w <= static_cast<unsigned long>(gfxi::kMaxSide) &&
         h <= static_cast<unsigned long>(gfxi::kMaxSide);
}

std::uint32_t BigEndian(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// The size a PNG's header (its first chunk, CRC checked) or a JPEG's frame
// header gives; false for anything else.
bool ProbeSize(const std::string& bytes, int& w, int& h) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 33 && png_sig_cmp(p, 0, 8) == 0) {
    if (BigEndian(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    if (crc32(crc32(0, nullptr, 0), p + 12, 17) != BigEndian(p + 29)) return false;
    const std::uint32_t pw = BigEndian(p + 16), ph = BigEndian(p + 20);
    if (!Acceptable(pw, ph)) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
  }
  if (bytes.size() < 3 || p[0] != 0xFF || p[1] != 0xD8) return false;
  jpeg_decompress_struct cinfo;
  ProbeError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = ProbeExit;
  err.mgr.output_message = ProbeSilence;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, p, static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  const bool ok = Acceptable(cinfo.image_width, cinfo.image_height);
  w = static_cast<int>(cinfo.image_width);
  h = static_cast<int>(cinfo.image_height);
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

// A decoding on its own thread. The picture may be let go before it is
// done: nobody waits for it then.
struct Decoding {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  ImageRef result;

  ImageRef Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return finished; });
    return result;
  }
};

class LazyImage final : public Image {
 public:
  LazyImage(std::string path, unsigned flags, int w, int h)
      : path_(std::move(path)), flags_(flags), w_(w), h_(h) {}

  void StartDecoding() {
    pending_ = std::make_shared<Decoding>();
    std::thread([d = pending_, path = path_, flags = flags_] {
      ImageRef image = LoadImage(path, flags);
      std::lock_guard<std::mutex> lock(d->mutex);
      d->result = std::move(image);
      d->finished = true;
      d->done.notify_all();
    }).detach();
  }

  // The decoded picture; null when the body didn't decode.
  const Image* Real() const {
    std::call_once(once_, [this] {
      ImageRef real = pending_ ? pending_->Wait() : LoadImage(path_, flags_);
      pending_.reset();
      // A body that tells another size than its header is not the picture opened.
      if (real && (real->Width() != w_ || real->Height() != h_)) real.reset();
      if (real) real->SetHandle(hx_, hy_);
      real_ = std::move(real);
    });
    return real_.get();
  }

  // As the header tells: asking the size decodes nothing.
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  int Frames() const override { return 1; }
  unsigned Flags() const override { return flags_; }
  void SetHandle(float x, float y) override {
    hx_ = x;
    hy_ = y;
    if (real_) real_->SetHandle(x, y);
  }
  void MidHandle() override { SetHandle(w_ / 2.0f, h_ / 2.0f); }
  float HandleX() const override { return hx_; }
  float HandleY() const override { return hy_; }
  const Pixmap& FramePixels(int frame) const override {
    static const Pixmap kNone;
    return Real() ? real_->FramePixels(frame) : kNone;
  }
  bool Solid(int frame, int px, int py) const override {
    return Real() && real_->Solid(frame, px, py);
  }

 private:
  std::string path_;
  unsigned flags_;
  int w_, h_;
  float hx_ = 0, hy_ = 0;
  mutable std::shared_ptr<Decoding> pending_;
  mutable std::once_flag once_;
  mutable ImageRef real_;
};

}  // namespace

namespace gfxi {
const Image* Resolve(const Image* image) {
  if (auto* lazy = dynamic_cast<const LazyImage*>(image)) return lazy->Real();
  return image;
}
}  // namespace gfxi

ImageRef OpenImage(const std::string& path, unsigned flags, bool decodeNow) {
  // The header is all that is read now; the whole file is small beside
  // what decoding it costs.
  const std::optional<std::string> bytes = ReadWholeFile(path);
  int w = 0, h = 0;
  if (!bytes || !ProbeSize(*bytes, w, h)) return nullptr;
  auto image = std::make_shared<LazyImage>(path, flags, w, h);
  if (decodeNow) image->StartDecoding();
  return image;
}

}  // namespace plat
