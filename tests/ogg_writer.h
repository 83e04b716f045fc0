// Writes tiny Ogg Vorbis files for tests. The encoder isn't linked into the
// game, so it is opened at run time.
#pragma once

#include <dlfcn.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <fstream>
#include <string>

namespace oggwriter {

struct Api {
  decltype(&vorbis_info_init) info_init;
  decltype(&vorbis_encode_init_vbr) encode_init_vbr;
  decltype(&vorbis_comment_init) comment_init;
  decltype(&vorbis_analysis_init) analysis_init;
  decltype(&vorbis_block_init) block_init;
  decltype(&vorbis_analysis_headerout) headerout;
  decltype(&vorbis_analysis_buffer) buffer;
  decltype(&vorbis_analysis_wrote) wrote;
  decltype(&vorbis_analysis_blockout) blockout;
  decltype(&vorbis_analysis) analysis;
  decltype(&vorbis_bitrate_addblock) addblock;
  decltype(&vorbis_bitrate_flushpacket) flushpacket;
  decltype(&vorbis_block_clear) block_clear;
  decltype(&vorbis_dsp_clear) dsp_clear;
  decltype(&vorbis_comment_clear) comment_clear;
  decltype(&vorbis_info_clear) info_clear;
  decltype(&ogg_stream_init) stream_init;
  decltype(&ogg_stream_packetin) packetin;
  decltype(&ogg_stream_flush) flush;
  decltype(&ogg_stream_pageout) pageout;
  decltype(&ogg_stream_clear) stream_clear;
  bool ok = false;
};

inline const Api& GetApi() {
  static Api api = [] {
    Api a;
    void* ogg = dlopen("libogg.so.0", RTLD_NOW);
    void* vorbis = dlopen("libvorbis.so.0", RTLD_NOW);
    void* enc = dlopen("libvorbisenc.so.2", RTLD_NOW);
    if (!ogg || !vorbis || !enc) return a;
#define OGGW_SYM(lib, field, name) a.field = reinterpret_cast<decltype(a.field)>(dlsym(lib, #name))
    OGGW_SYM(vorbis, info_init, vorbis_info_init);
    OGGW_SYM(enc, encode_init_vbr, vorbis_encode_init_vbr);
    OGGW_SYM(vorbis, comment_init, vorbis_comment_init);
    OGGW_SYM(vorbis, analysis_init, vorbis_analysis_init);
    OGGW_SYM(vorbis, block_init, vorbis_block_init);
    OGGW_SYM(vorbis, headerout, vorbis_analysis_headerout);
    OGGW_SYM(vorbis, buffer, vorbis_analysis_buffer);
    OGGW_SYM(vorbis, wrote, vorbis_analysis_wrote);
    OGGW_SYM(vorbis, blockout, vorbis_analysis_blockout);
    OGGW_SYM(vorbis, analysis, vorbis_analysis);
    OGGW_SYM(vorbis, addblock, vorbis_bitrate_addblock);
    OGGW_SYM(vorbis, flushpacket, vorbis_bitrate_flushpacket);
    OGGW_SYM(vorbis, block_clear, vorbis_block_clear);
    OGGW_SYM(vorbis, dsp_clear, vorbis_dsp_clear);
    OGGW_SYM(vorbis, comment_clear, vorbis_comment_clear);
    OGGW_SYM(vorbis, info_clear, vorbis_info_clear);
    OGGW_SYM(ogg, stream_init, ogg_stream_init);
    OGGW_SYM(ogg, packetin, ogg_stream_packetin);
    OGGW_SYM(ogg, flush, ogg_stream_flush);
    OGGW_SYM(ogg, pageout, ogg_stream_pageout);
    OGGW_SYM(ogg, stream_clear, ogg_stream_clear);
#undef OGGW_SYM
    a.ok = a.info_init && a.encode_init_vbr && a.comment_init && a.analysis_init && a.block_init &&
           a.headerout && a.buffer && a.wrote && a.blockout && a.analysis && a.addblock &&
           a.flushpacket && a.block_clear && a.dsp_clear && a.comment_clear && a.info_clear &&
           a.stream_init && a.packetin && a.flush && a.pageout && a.stream_clear;
    return a;
  }();
  return api;
}

// A mono sine tone of `seconds`; false when the encoder isn't available.
inline bool WriteTone(const std::string& path, float hz, float seconds) {
  const Api& a = GetApi();
  if (!a.ok) return false;
  const int rate = 22050;
  vorbis_info vi;
  a.info_init(&vi);
  if (a.encode_init_vbr(&vi, 1, rate, 0.1f) != 0) return false;
  vorbis_comment vc;
  a.comment_init(&vc);
  vorbis_dsp_state vd;
  a.analysis_init(&vd, &vi);
  vorbis_block vb;
  a.block_init(&vd, &vb);
  ogg_stream_state os;
  a.stream_init(&os, 1);
  std::ofstream out(path, std::ios::binary);
  ogg_page og;
  auto writePage = [&] {
    out.write(reinterpret_cast<const char*>(og.header), og.header_len);
    out.write(reinterpret_cast<const char*>(og.body), og.body_len);
  };
  ogg_packet h1, h2, h3;
  a.headerout(&vd, &vc, &h1, &h2, &h3);
  a.packetin(&os, &h1);
  a.packetin(&os, &h2);
  a.packetin(&os, &h3);
  while (a.flush(&os, &og) != 0) writePage();
  const int n = static_cast<int>(rate * seconds);
  float** buf = a.buffer(&vd, n);
  for (int i = 0; i < n; ++i) buf[0][i] = 0.3f * std::sin(2.0f * 3.14159265f * hz * i / rate);
  a.wrote(&vd, n);
  a.wrote(&vd, 0);
  ogg_packet op;
  while (a.blockout(&vd, &vb) == 1) {
    a.analysis(&vb, nullptr);
    a.addblock(&vb);
    while (a.flushpacket(&vd, &op) == 1) {
      a.packetin(&os, &op);
      while (a.pageout(&os, &og) != 0) writePage();
    }
  }
  while (a.flush(&os, &og) != 0) writePage();
  a.stream_clear(&os);
  a.block_clear(&vb);
  a.dsp_clear(&vd);
  a.comment_clear(&vc);
  a.info_clear(&vi);
  return static_cast<bool>(out);
}

}  // namespace oggwriter
