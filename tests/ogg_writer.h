// Writes small Ogg Vorbis sine tones for the audio and sound engine tests
// (the test program links the encoder; the game doesn't).
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/files.h"

namespace oggwriter {

// A sine tone, the same on every channel; false when it could not be written.
inline bool WriteSineOgg(const std::string& path, double hz, double amplitude, double seconds,
                         int channels, int rate) {
  // Sets up a VBR encoder at quality 0.6; if that fails, only the info struct has been set up, so
  // it alone is cleared before returning false.
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // One logical stream with serial number 1 holds every packet of the file.
  ogg_stream_init(&stream, 1);

  // The whole file builds up in memory and is written in one go at the end.
  std::string bytes;
  // Appends each finished page as its header bytes followed by its body bytes, in the order the
  // pages come out.
  auto take = [&](const ogg_page& page) {
    bytes.append(reinterpret_cast<const char*>(page.header), page.header_len);
    bytes.append(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  ogg_packet header, headerComment, headerCode;
  // The three Vorbis header packets go in before any audio, and the flush below closes their pages
  // so audio starts on a fresh page.
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) take(page);

  // Truncates: 0.5 s at 44100 Hz gives 22050 frames.
  const int frames = static_cast<int>(seconds * rate);
  const double pi = std::acos(-1.0);
  // Runs while done <= frames so one last pass has count 0 and ends the stream. For example, 2500
  // frames go in as 1024, 1024 and 452, then 0.
  for (int done = 0; done <= frames;) {
    int count = std::min(1024, frames - done);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int i = 0; i < count; ++i) {
        // The phase comes from the absolute frame index done + i, so the tone stays continuous
        // across blocks.
        float v = static_cast<float>(amplitude * std::sin(2 * pi * hz * (done + i) / rate));
        for (int c = 0; c < channels; ++c) buffer[c][i] = v;
      }
    }
    vorbis_analysis_wrote(&dsp, count);  // 0 marks the end
    // Drains every block that is ready, sends it through the bitrate manager, and turns its
    // packets into pages.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) take(page);
      }
    }
    // Stops only after the end-of-stream pass has drained its packets.
    if (count == 0) break;
    done += count;
  }
  while (ogg_stream_flush(&stream, &page)) take(page);
  // Releases the libogg and libvorbis state before the write, so nothing leaks even if the write
  // fails.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  // The result is whatever the file write reports.
  return plat::WriteWholeFile(path, bytes);
}

}  // namespace oggwriter
