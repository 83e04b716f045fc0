// Every sound of the game, synthesized: the twelve effects, the ambient packs
// and the three music tracks, encoded as Ogg Vorbis.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "forge.h"

namespace forge {

namespace {

// Synthesizes every sound effect, ambience loop and music track in code and encodes each as an Ogg
// Vorbis file under the output root. Generators build mono float buffers at 44.1 kHz from shared
// pieces (phase-accumulated tones, band-passed noise, envelopes, a Schroeder reverb) and Add them
// at sample offsets. WriteMono then removes DC, fades, normalises and hands the buffer to
// WriteOgg. Songs go through Compose, which lays pad, bass, arpeggio, melody and drums bar by bar
// into a stereo Mixer whose Finish folds the overhang back so the track loops. AddSoundJobs only
// queues closures; each closure builds its own Rng from the file path and does all synthesis and
// writing when it runs.
constexpr int kRate = 44100;

using Buf = std::vector<float>;

// --- encoding -------------------------------------------------------------------
void WriteOgg(const std::string& rel, const std::vector<Buf>& ch, float quality) {
  // Writes one Vorbis stream with one channel per buffer in ch. ch must hold at least one buffer,
  // and every buffer must be at least as long as ch[0], whose length sets the sample count. Parent
  // directories are created before the file is opened.
  MakeDirsFor(rel);
  std::string file = OutputRoot() + "/" + rel;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + file);
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Variable-bitrate mode on the libvorbis quality scale: music uses 0.3 and effects 0.4. A
  // nonzero return means the channel count, rate and quality were rejected.
  if (vorbis_encode_init_vbr(&vi, long(ch.size()), kRate, quality))
    throw std::runtime_error("vorbis setup failed for " + rel);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "floravia_forge");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The mask keeps the hashed serial non-negative when it is cast to int.
  ogg_stream_init(&os, int(HashName(rel) & 0x7fffffff));  // fixed serial: same bytes each build
  ogg_packet h0, h1, h2;
  // The three header packets are flushed onto their own pages before any audio, so audio starts on
  // a fresh page, as Ogg Vorbis requires.
  vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
  ogg_stream_packetin(&os, &h0);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) {
    std::fwrite(og.header, 1, og.header_len, f);
    std::fwrite(og.body, 1, og.body_len, f);
  }
  // Audio is fed in chunks of at most 4096 frames. Once every frame is in, each further pass calls
  // wrote(0), which marks the end of the stream. The encoder then emits its last blocks and a page
  // flagged eos, and that page ends the loop.
  size_t n = ch[0].size(), pos = 0;
  const size_t chunk = 4096;
  bool eos = false;
  while (!eos) {
    size_t m = std::min(chunk, n - pos);
    if (m > 0) {
      float** in = vorbis_analysis_buffer(&vd, int(m));
      for (size_t c = 0; c < ch.size(); ++c)
        for (size_t i = 0; i < m; ++i) in[c][i] = std::clamp(ch[c][pos + i], -1.0f, 1.0f);
      vorbis_analysis_wrote(&vd, int(m));
      pos += m;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    // Drains every block the analysis has ready. Each block is analysed, passed through the
    // bitrate manager, then packetised, and every complete page is written.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Once the eos page is written, no further pages are taken.
        while (!eos && ogg_stream_pageout(&os, &og)) {
          std::fwrite(og.header, 1, og.header_len, f);
          std::fwrite(og.body, 1, og.body_len, f);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // Teardown runs in the reverse order of initialisation.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  std::fclose(f);
}

// Removes the slow drift that plucked-noise voices leave behind.
void DcBlock(Buf& b) {
  // First-order high-pass y[n] = x[n] - x[n-1] + 0.997·y[n-1]. The pole at 0.997 puts the corner
  // near (1-0.997)·44100/2π ≈ 21 Hz, so audible content passes while a constant offset decays to
  // zero.
  double x1 = 0, y1 = 0;
  for (float& v : b) {
    double y = v - x1 + 0.997 * y1;
    x1 = v;
    y1 = y;
    v = float(y);
  }
}

// Takes the buffer by value so it can be filtered, faded and scaled in place before it is encoded
// as a single channel.
void WriteMono(const std::string& rel, Buf b, float level, float quality = 0.4f) {
  DcBlock(b);
  // gentle fades against clicks, then normalise to a soft peak
  size_t fade = std::min<size_t>(b.size() / 4, 200);
  // The fade is 200 samples (about 4.5 ms), or a quarter of the buffer for very short sounds, so
  // the in and out ramps never overlap.
  for (size_t i = 0; i < fade; ++i) {
    b[i] *= float(i) / fade;
    b[b.size() - 1 - i] *= float(i) / fade;
  }
  // Starting the peak at 1e-6 keeps the division finite for a silent buffer. Scaling makes the
  // loudest sample equal level: a peak of 0.9 with level 0.45 gives a gain of 0.5.
  float peak = 1e-6f;
  for (float v : b) peak = std::max(peak, std::abs(v));
  for (float& v : b) v *= level / peak;
  WriteOgg(rel, {b}, quality);
}

// --- building blocks ----------------------------------------------------------
size_t Len(double secs) { return size_t(secs * kRate); }

// Moves each output towards the input by the fraction a = 1 - exp(-2π·cutoff/rate); for 700 Hz, a
// ≈ 0.095. z holds the previous output and is returned.
struct OnePole {  // simple low-pass
  double a, z = 0;
  explicit OnePole(double cutoff) : a(1 - std::exp(-2 * kPi * cutoff / kRate)) {}
  double operator()(double x) { return z += a * (x - z); }
};

// Band-pass in the constant-peak-gain form. Its b1 is zero, so only b0 and b2 are stored, and all
// coefficients are divided by a0. x1, x2, y1 and y2 are the last two inputs and outputs.
struct Biquad {  // band-pass (constant peak gain)
  double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  Biquad(double f, double q) { Set(f, q); }
  // Set recomputes the coefficients without touching the delay state, so a filter can be retuned
  // every sample, as Swish does, without restarting. Example: f = 1000 and q = 1.5 give w ≈ 0.1425
  // and al ≈ 0.0473.
  void Set(double f, double q) {
    double w = 2 * kPi * f / kRate, al = std::sin(w) / (2 * q), a0 = 1 + al;
    b0 = al / a0;
    b2 = -al / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - al) / a0;
  }
  double operator()(double x) {
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Rises linearly to 1 over attack seconds, then falls exponentially with time constant decay;
// negative t gives silence. With attack 0.001 and decay 0.008, t = 0.009 yields e^-1 ≈ 0.37.
double Env(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Mixes src into dst from sample at, scaled by gain. Any part of src past the end of dst is
// dropped; dst never grows.
void Add(Buf& dst, const Buf& src, size_t at, float gain = 1) {
  for (size_t i = 0; i < src.size() && at + i < dst.size(); ++i) dst[at + i] += src[i] * gain;
}

// A chirp whose pitch follows f(t) (Hz), with an envelope.
Buf Tone(double secs, const std::function<double(double)>& f, double attack, double decay,
         int harmonics = 1) {
  // Pitch is integrated into a running phase, so f(t) may change sample by sample without phase
  // jumps. Harmonic h is weighted 1/h², so with three harmonics the partials are 1, 0.25 and 0.11.
  Buf b(Len(secs));
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    ph += 2 * kPi * f(t) / kRate;
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) v += std::sin(ph * h) / (h * h);
    b[i] = float(v * Env(t, attack, decay));
  }
  // The last 5 ms (220 samples) ramp to zero, or the last half for buffers shorter than 10 ms.
  size_t fade = std::min<size_t>(b.size() / 2, Len(0.005));  // no click at the cut
  for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= float(i) / fade;
  return b;
}

// White noise goes through a band-pass centred midway between lo and hi, with Q =
// centre/bandwidth; the bandwidth is floored at 50 Hz to bound Q. For lo 80 and hi 400, the centre
// is 240 Hz and Q = 0.75. The output is multiplied by env(t) and by a fixed 3.
Buf Noise(double secs, Rng& rng, double lo, double hi, const std::function<double(double)>& env) {
  Buf b(Len(secs));
  Biquad bp((lo + hi) / 2, (lo + hi) / 2 / std::max(50.0, hi - lo));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    b[i] = float(bp(rng.Uni() * 2 - 1) * env(t) * 3);
  }
  return b;
}

// Small room reverb (Schroeder) for a mono buffer; appends its tail.
Buf Reverb(const Buf& in, double mix, double tail = 0.6) {
  // The output is tail seconds longer than the input, and the input counts as zero past its end so
  // the reverb rings out. Four parallel feedback combs (delays of about 32 to 37 ms, feedback
  // 0.78) are averaged, then fed through two series all-pass stages with gain 0.5. mix sets the
  // wet share.
  Buf out(in.size() + Len(tail), 0);
  const int combs[] = {1557, 1617, 1491, 1422}, aps[] = {225, 556};
  std::vector<Buf> cb;
  for (int c : combs) cb.emplace_back(c, 0.f);
  std::vector<Buf> ab;
  for (int a : aps) ab.emplace_back(a, 0.f);
  std::vector<size_t> ci(4, 0), ai(2, 0);
  for (size_t i = 0; i < out.size(); ++i) {
    double x = i < in.size() ? in[i] : 0, s = 0;
    for (int k = 0; k < 4; ++k) {
      // Each comb reads its oldest sample, writes the input plus 0.78 of that sample back, and
      // advances its circular index.
      float y = cb[k][ci[k]];
      cb[k][ci[k]] = float(x + y * 0.78);
      ci[k] = (ci[k] + 1) % cb[k].size();
      s += y;
    }
    s *= 0.25;
    for (int k = 0; k < 2; ++k) {
      float y = ab[k][ai[k]];
      float v = float(s + y * 0.5);
      ab[k][ai[k]] = v;
      ai[k] = (ai[k] + 1) % ab[k].size();
      // All-pass stage: the stored value is the input plus half the delayed signal, and the output
      // is the delayed signal minus half the stored value.
      s = y - v * 0.5;
    }
    out[i] = float(x * (1 - mix) + s * mix);
  }
  return out;
}

// --- effects ------------------------------------------------------------------------
Buf Crunch(Rng& rng) {  // gravel underfoot
  // 26 short noise grains land in the first 0.3 s, with gain scaled by 1 - 2·at, so a grain at 0.3
  // s keeps 40% of its random gain. A low 80 to 400 Hz thud at the start adds weight.
  Buf b(Len(0.45), 0);
  for (int g = 0; g < 26; ++g) {
    double at = rng.Range(0, 0.3), f = rng.Range(1500, 4500);
    Buf grain = Noise(0.04, rng, f * 0.7, f * 1.3, [](double t) { return Env(t, 0.001, 0.008); });
    Add(b, grain, Len(at), float(rng.Range(0.3, 1.0) * (1 - at * 2)));
  }
  Buf thud = Noise(0.12, rng, 80, 400, [](double t) { return Env(t, 0.003, 0.03); });
  Add(b, thud, 0, 0.8f);
  return b;
}

Buf Splash(Rng& rng, double size) {
  // size scales the length, the wash decay and the bubble count int(10·size): 10, 13 and 8 bubbles
  // for sizes 1.0, 1.3 and 0.8. Each bubble's pitch follows f0·(1+25t) and reaches 2.5 times f0 at
  // its 0.06 s end.
  Buf b(Len(1.1 * size), 0);
  Buf wash = Noise(0.9 * size, rng, 600, 5000, [&](double t) { return Env(t, 0.01, 0.18 * size); });
  Add(b, wash, 0, 0.9f);
  for (int i = 0; i < int(10 * size); ++i) {  // bubbles: quick rising blips
    double at = rng.Range(0.05, 0.7 * size), f0 = rng.Range(500, 1400);
    Buf bub = Tone(
        0.06, [=](double t) { return f0 * (1 + t * 25); }, 0.002, 0.015);
    Add(b, bub, Len(at), float(rng.Range(0.2, 0.5)));
  }
  // Reverb appends 0.4 s, so the returned buffer is longer than b.
  return Reverb(b, 0.25, 0.4);
}

Buf Boing() {  // a playful spring: wobbling pitch that settles and sinks a little
  // Pitch centres on 230 Hz with an 11 Hz wobble of ±32% that dies out as exp(-3.5t), while the
  // whole curve sinks by 25% per second. At 0.7 s the base is 0.825·230 ≈ 190 Hz.
  Buf b = Tone(
      0.7,
      [](double t) {
        return 230 * (1 + 0.32 * std::sin(2 * kPi * 11 * t) * std::exp(-t * 3.5)) * (1 - 0.25 * t);
      },
      0.003, 0.22, 3);
  // A short falling twang from 900 Hz adds a metallic onset.
  Buf twang = Tone(
      0.25, [](double t) { return 900 * (1 - t); }, 0.001, 0.04, 2);
  Add(b, twang, 0, 0.25f);
  return Reverb(b, 0.12, 0.2);
}

Buf Rustle(Rng& rng, double secs, double bright) {
  Buf b(Len(secs), 0);
  // The grain count is int(60·secs): 30 for 0.5 s and 42 for 0.7 s. Grains start within the first
  // 80% of the sound, and bright scales their band.
  for (int g = 0; g < int(60 * secs); ++g) {
    double at = rng.Range(0, secs * 0.8);
    double f = rng.Range(2500, 6000) * bright;
    Buf grain = Noise(0.05, rng, f * 0.6, f * 1.4, [](double t) { return Env(t, 0.004, 0.012); });
    // A half-sine gain shape over that span makes grains near the start and near the 80% mark
    // faint and those in the middle loudest.
    double shape = std::sin(kPi * at / (secs * 0.8));
    Add(b, grain, Len(at), float(rng.Range(0.2, 0.7) * shape));
  }
  return b;
}

Buf Pop() {  // bright pop and a sparkle
  // Frequency falls from 1800 Hz towards 500 Hz with a 33 ms time constant.
  Buf b = Tone(
      0.08, [](double t) { return 1300 * std::exp(-t * 30) + 500; }, 0.001, 0.025);
  Buf s1 = Tone(
      0.3, [](double) { return 1568; }, 0.002, 0.08, 2);
  Buf s2 = Tone(
      0.3, [](double) { return 2093; }, 0.002, 0.1, 2);
  // Sparkle tones at 1568 and 2093 Hz enter 40 and 90 ms after the pop. The 0.45 s buffer holds
  // the later one's full 0.3 s.
  Buf out(Len(0.45), 0);
  Add(out, b, 0);
  Add(out, s1, Len(0.04), 0.35f);
  Add(out, s2, Len(0.09), 0.3f);
  return Reverb(out, 0.2, 0.2);
}

Buf Tick(Rng& rng) {
  // A 2300 Hz tone decays within a few milliseconds, plus a brief high noise burst. The noise is
  // mixed into the tone's own 0.05 s buffer, and its 0.02 s fits inside.
  Buf b = Tone(
      0.05, [](double) { return 2300; }, 0.0005, 0.006, 2);
  Add(b, Noise(0.02, rng, 3000, 7000, [](double t) { return Env(t, 0.0005, 0.003); }), 0, 0.4f);
  return b;
}

Buf SoftClick(Rng& rng) {
  // Pitch glides down from 900 Hz to 630 Hz over 0.09 s.
  Buf b = Tone(
      0.09, [](double t) { return 900 - 3000 * t; }, 0.001, 0.015, 2);
  Add(b, Noise(0.03, rng, 1000, 3000, [](double t) { return Env(t, 0.001, 0.004); }), 0, 0.3f);
  return b;
}

Buf Swish(Rng& rng) {
  // The band-pass centre moves from 900 Hz to 3650 Hz across 0.55 s and is retuned every sample. A
  // half-sine window peaks at 0.275 s and returns to zero at the end.
  Buf b(Len(0.55));
  Biquad bp(1000, 1.5);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    bp.Set(900 + 5000 * t, 1.2);
    b[i] = float(bp(rng.Uni() * 2 - 1) * std::sin(kPi * t / 0.55) * 2);
  }
  return b;
}

Buf Dig(Rng& rng) {
  // A low thump and a brighter scrape start together. Then 20 soil grains fall between 0.12 and
  // 0.55 s, inside the 0.7 s buffer.
  Buf b(Len(0.7), 0);
  Add(b, Noise(0.25, rng, 60, 300, [](double t) { return Env(t, 0.004, 0.06); }), 0, 1.0f);
  Add(b, Noise(0.2, rng, 1500, 3500, [](double t) { return Env(t, 0.01, 0.05); }), 0, 0.4f);
  for (int g = 0; g < 20; ++g) {  // falling soil
    double at = rng.Range(0.12, 0.55), f = rng.Range(300, 1200);
    Add(b, Noise(0.03, rng, f * 0.7, f * 1.3, [](double t) { return Env(t, 0.001, 0.01); }),
        Len(at), float(rng.Range(0.2, 0.5)));
  }
  return b;
}

// --- ambience -----------------------------------------------------------------------
Buf Birdsong(Rng& rng, double secs) {
  Buf b(Len(secs), 0);
  // Each phrase picks its own pitch around one base, its note count and its direction. New phrases
  // stop 0.3 s before the end and new notes 0.2 s before it, so the last chirp, at most 0.1 s
  // long, fits.
  double t = rng.Range(0.05, 0.3);
  double base = rng.Range(2600, 4200);
  while (t < secs - 0.3) {
    int notes = 2 + rng.Int(5);
    double f0 = base * rng.Range(0.85, 1.2);
    bool down = rng.Uni() < 0.6;
    for (int n = 0; n < notes && t < secs - 0.2; ++n) {
      double d = rng.Range(0.04, 0.1);
      // Successive notes step 6% down or up from f0, so note 2 of a falling phrase starts from
      // 0.88·f0. Each note spans a sweep of 20 to 50% above fa: it falls to fa in a down phrase
      // and rises from fa otherwise.
      double fa = f0 * (1 + 0.06 * n * (down ? -1 : 1)), span = rng.Range(0.2, 0.5);
      // each chirp sweeps quickly and has a rounded envelope
      Buf note(Len(d));
      double ph = 0;
      for (size_t i = 0; i < note.size(); ++i) {
        double tt = double(i) / kRate, x = tt / d;
        double f = fa * (down ? 1 + span * (1 - x) : 1 + span * x);
        ph += 2 * kPi * f / kRate;
        // The window sin(πx)^1.5 starts and ends at zero and is narrower than a plain half-sine.
        note[i] = float(std::sin(ph) * std::pow(std::sin(kPi * x), 1.5));
      }
      Add(b, note, Len(t), 0.6f);
      t += d + rng.Range(0.02, 0.07);
    }
    t += rng.Range(0.25, 0.7);
  }
  return Reverb(b, 0.15, 0.4);
}

Buf Waves(Rng& rng, double secs) {
  // The same noise sample feeds two low-passes, a 700 Hz hiss and a heavier 180 Hz rumble. The
  // swell is a floor of 0.35 plus a sin² arch over the whole sound, modulated with a period of
  // half the sound. At the midpoint the modulation term is 0.6, giving 0.35 + 0.65·0.6 = 0.74.
  Buf b(Len(secs));
  OnePole lp(700), lp2(180);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double swell = 0.35 + 0.65 * std::pow(std::sin(kPi * t / secs), 2) *
                              (0.6 + 0.4 * std::sin(2 * kPi * t / (secs * 0.5)));
    double n = rng.Uni() * 2 - 1;
    b[i] = float((lp(n) * 0.8 + lp2(n) * 1.5) * swell);
  }
  return b;
}

Buf Gull(Rng& rng) {
  // Three cries start 0.3 to 0.45 s apart, from 0.05 s. Each falls from 1.25·f0 to 0.65·f0 over
  // 0.35 s, with a 28 Hz vibrato 60 Hz deep and four harmonics.
  Buf b(Len(1.4), 0);
  double t = 0.05;
  for (int i = 0; i < 3; ++i) {
    double f0 = rng.Range(1100, 1500);
    Buf cry = Tone(
        0.35,
        [=](double tt) { return f0 * (1.25 - 0.6 * tt / 0.35) + 60 * std::sin(tt * 2 * kPi * 28); },
        0.02, 0.12, 4);
    Add(b, cry, Len(t), 0.6f);
    t += rng.Range(0.3, 0.45);
  }
  return Reverb(b, 0.3, 0.5);
}

Buf Murmur(Rng& rng, double secs) {
  // Fourteen voices are summed into one buffer, and each has its own formant frequency, syllable
  // rate, gain and filter state. The syllable gate is the positive half of a sine, so a voice is
  // silent for half of each cycle. A slow sin(1.7t+v) term shifts its timing over time.
  Buf b(Len(secs), 0);
  for (int v = 0; v < 14; ++v) {  // voices: formant-filtered noise, syllable rhythm
    double fmt = rng.Range(350, 1100), rate = rng.Range(3, 6), phase = rng.Uni() * 10;
    double gain = rng.Range(0.3, 1);
    Biquad bp(fmt, 4);
    for (size_t i = 0; i < b.size(); ++i) {
      double t = double(i) / kRate;
      double syl = std::max(0.0, std::sin(2 * kPi * rate * t + phase + std::sin(t * 1.7 + v)));
      b[i] += float(bp(rng.Uni() * 2 - 1) * syl * gain);
    }
  }
  return b;
}

Buf HandBell(Rng& rng, double f0, int strikes) {
  // The buffer length of 0.5·strikes + 1.5 s covers the last strike, at 0.45·(strikes-1) s, plus
  // its 1.4 s tone. For three strikes that is 3.0 s, and the last strike ends at 2.3 s.
  Buf b(Len(0.5 * strikes + 1.5), 0);
  // The partial ratios are inharmonic above the second. Partial p decays with time constant
  // 0.6/(1+0.5p) and has gain 0.5/(1+p), so the top partial (p = 4) lasts 0.2 s at one fifth of
  // the fundamental's level.
  const double parts[] = {1, 2.01, 2.76, 3.93, 5.4};
  for (int s = 0; s < strikes; ++s) {
    double g = rng.Range(0.7, 1.0);
    for (int p = 0; p < 5; ++p) {
      double f = f0 * parts[p];
      Buf tone = Tone(
          1.4, [=](double) { return f; }, 0.002, 0.6 / (1 + p * 0.5));
      Add(b, tone, Len(s * 0.45), float(g * 0.5 / (1 + p)));
    }
  }
  return Reverb(b, 0.35, 0.8);
}

Buf Coo(Rng& rng) {  // pigeon: "coo-roo-coo"
  // There are three syllables with 80 ms gaps: the middle one is 12% higher and 0.5 s long, the
  // others 0.3 s. They end at 1.31 s, inside the 1.6 s buffer, and each bends up to 8% sharp in
  // its middle.
  Buf b(Len(1.6), 0);
  double t = 0.05;
  for (int i = 0; i < 3; ++i) {
    double f0 = rng.Range(330, 420) * (i == 1 ? 1.12 : 1);
    double d = i == 1 ? 0.5 : 0.3;
    Buf c = Tone(
        d, [=](double tt) { return f0 * (1 + 0.08 * std::sin(kPi * tt / d)); }, 0.05, d * 0.5, 3);
    // A 22 Hz tremolo swings the level between 0.4 and 1.0.
    for (size_t k = 0; k < c.size(); ++k)
      c[k] *= float(0.7 + 0.3 * std::sin(2 * kPi * 22 * k / double(kRate)));
    Add(b, c, Len(t), 0.8f);
    t += d + 0.08;
  }
  return b;
}

Buf Trickle(Rng& rng, double secs) {
  // The hiss level is 0.4 plus a slow ±0.1 sin(7t) ripple and a half-sine arch of up to 0.5 over
  // the whole length.
  Buf b = Noise(secs, rng, 1500, 6000, [=](double t) {
    return 0.4 + 0.1 * std::sin(t * 7) + 0.5 * std::sin(kPi * t / secs);
  });
  // Adds int(30·secs) droplets, 120 for 4 s. Each is a short rising blip placed no later than 0.1
  // s before the end.
  for (int i = 0; i < int(30 * secs); ++i) {
    double at = rng.Range(0, secs - 0.1), f0 = rng.Range(700, 1600);
    Add(b,
        Tone(
            0.05, [=](double t) { return f0 * (1 + t * 20); }, 0.002, 0.012),
        Len(at), float(rng.Range(0.05, 0.2)));
  }
  return Reverb(b, 0.3, 0.5);
}

Buf Cluck(Rng& rng) {  // hens
  // Five clucks; each is a 0.09 s tone rising 18% with five harmonics. A noise burst is mixed into
  // the same short buffer before it is placed.
  Buf b(Len(1.5), 0);
  double t = 0.05;
  for (int i = 0; i < 5; ++i) {
    double f0 = rng.Range(500, 700);
    Buf c = Tone(
        0.09, [=](double tt) { return f0 * (1 + 2 * tt); }, 0.004, 0.03, 5);
    Add(c, Noise(0.09, rng, 800, 2500, [](double tt) { return Env(tt, 0.004, 0.02); }), 0, 0.3f);
    Add(b, c, Len(t), 0.7f);
    t += rng.Range(0.15, 0.3);
  }
  return b;
}

Buf Moo(Rng&) {
  // A sawtooth from a phase counted in cycles goes through formant band-passes at 600 and 1100 Hz.
  // Pitch rises from 110 Hz to 135 Hz at 0.7 s and returns to 110 at 1.4 s, where it holds because
  // t is capped at 1.4. After 1.3 s the envelope is cut by exp(-8(t-1.3)).
  Buf b(Len(1.8));
  Biquad f1(600, 3), f2(1100, 4);
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double f = 110 + 25 * std::sin(kPi * std::min(t, 1.4) / 1.4);
    ph += f / kRate;
    double saw = 2 * (ph - std::floor(ph)) - 1;
    double env = Env(t, 0.15, 0.5) * (t < 1.3 ? 1 : std::exp(-(t - 1.3) * 8));
    b[i] = float((f1(saw) + 0.5 * f2(saw)) * env);
  }
  return b;
}

Buf Baa(Rng&) {
  // A 260 Hz sawtooth with a 9 Hz vibrato of ±4% goes through one 900 Hz band-pass.
  Buf b(Len(1.0));
  Biquad f1(900, 3);
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double f = 260 * (1 + 0.04 * std::sin(2 * kPi * 9 * t));
    ph += f / kRate;
    double saw = 2 * (ph - std::floor(ph)) - 1;
    b[i] = float(f1(saw) * Env(t, 0.05, 0.35));
  }
  return b;
}

// One output file: a path relative to the output root, a generator given a per-file Rng, and the
// peak that WriteMono normalises to.
struct Effect {
  const char* path;
  std::function<Buf(Rng&)> make;
  float level = 0.7f;  // peak; the ambience and the interface ticks stay in the background
};

// --- music ------------------------------------------------------------------------------
struct Song {
  const char* path;
  double bpm;
  int bars;
  int root;                      // MIDI note of the key's tonic
  std::vector<int> progression;  // scale degrees (0-based) of the chord of each bar
  // The fraction of an eighth by which every off-beat eighth is delayed.
  double swing;
  int drums;   // 0 none, 1 light, 2 lively
  bool bells;  // bell lead or pluck lead
  // The table's values lie between 0 and 1. bright raises the pad's low-pass cutoff and the
  // arpeggio pluck's brightness.
  double bright;
};

// Equal-tempered pitch with note 69 at 440 Hz; each 12 steps double it, so note 57 is 220 Hz.
double Midi(double n) { return 440.0 * std::pow(2.0, (n - 69) / 12); }

// Semitone offsets of the major scale and of its pentatonic subset.
const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
const int kPenta[] = {0, 2, 4, 7, 9};

// The track's notes go into a stereo mix that is rendered a little longer
// than the loop; the overhang is folded back onto the start so the track
// loops without a seam.
class Mixer {
 public:
  // Both channels get 4 s beyond the loop length n for tails that ring past the end.
  explicit Mixer(size_t n) : n_(n), l_(n + Len(4), 0), r_(n + Len(4), 0) {}
  void Put(size_t at, const Buf& b, double gain, double pan) {
    // Equal-power pan with angle (pan+1)·π/4. Pan -1 gives hard left, 0 gives 0.707 on each side,
    // and 0.35 gives about 0.49 left and 0.87 right.
    double gl = gain * std::cos((pan + 1) * kPi / 4), gr = gain * std::sin((pan + 1) * kPi / 4);
    for (size_t i = 0; i < b.size() && at + i < l_.size(); ++i) {
      l_[at + i] += float(b[i] * gl);
      r_[at + i] += float(b[i] * gr);
    }
  }
  std::vector<Buf> Finish(double reverbMix) {
    // A tail of 0 keeps the reverb output the same length as the buffer, n + 4 s.
    Buf wl = Reverb(l_, reverbMix, 0), wr = Reverb(r_, reverbMix, 0);
    // a slightly different reverb per side widens the stereo image
    Buf out[2] = {Buf(n_, 0), Buf(n_, 0)};
    // Samples at index n and beyond wrap to i mod n, which adds the overhang onto the loop start,
    // so n must be nonzero. The right channel reads 37 samples ahead, wrapping within wr.
    for (size_t i = 0; i < wl.size(); ++i) {
      out[0][i % n_] += wl[i];
      out[1][i % n_] += wr[(i + 37) % wr.size()];
    }
    // One peak taken across both channels scales them together to 0.8, keeping their balance.
    float peak = 1e-6f;
    for (auto& c : out) {
      DcBlock(c);
      for (float v : c) peak = std::max(peak, std::abs(v));
    }
    for (auto& c : out)
      for (float& v : c) v *= 0.8f / peak;
    return {out[0], out[1]};
  }

 private:
  size_t n_;
  Buf l_, r_;
};

// The period p is rate/f rounded down, with a minimum of 2. For 440 Hz it is 100 samples, so the
// string sounds at 441 Hz.
Buf Pluck(double f, double secs, Rng& rng, double bright) {  // Karplus-Strong
  Buf b(Len(secs));
  size_t p = std::max<size_t>(2, size_t(kRate / f));
  Buf line(p);
  for (auto& v : line) v = float(rng.Uni() * 2 - 1);
  size_t idx = 0;
  float last = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float cur = line[idx];
    // Each pass blends the current and previous delay-line samples, weighted by bright, and loses
    // 0.4%. A bright of 1 leaves the sample unfiltered, so only the loss remains.
    float nv = float((cur * bright + last * (1 - bright)) * 0.996);
    last = cur;
    line[idx] = nv;
    idx = (idx + 1) % p;
    b[i] = cur;
  }
  // The last 400 samples (about 9 ms) fade to zero.
  for (size_t i = 0; i < std::min<size_t>(b.size(), 400); ++i)
    b[b.size() - 1 - i] *= float(i) / 400;
  return b;
}

// A carrier at f is phase-modulated by a sine at 3.5·f with index 2.2, decaying as exp(-6t), so
// the overtones fade faster than the tone. The amplitude decays with time constant 0.35·secs.
Buf Bell(double f, double secs) {  // two-operator FM bell
  Buf b(Len(secs));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double mod = std::sin(2 * kPi * f * 3.5 * t) * 2.2 * std::exp(-t * 6);
    b[i] = float(std::sin(2 * kPi * f * t + mod) * Env(t, 0.003, secs * 0.35));
  }
  return b;
}

// Each frequency gets two sawtooth oscillators detuned by ±0.4% whose beating thickens the chord,
// and ph holds their phases in pairs. The sum is low-passed at 600 + 900·bright Hz (870 Hz for
// bright 0.3), faded in over 0.4 s and out over the last 0.5 s, and divided by the frequency
// count.
Buf Pad(const std::vector<double>& freqs, double secs, double bright) {
  Buf b(Len(secs), 0);
  OnePole lp(600 + 900 * bright);
  std::vector<double> ph(freqs.size() * 2, 0);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double v = 0;
    for (size_t k = 0; k < freqs.size(); ++k)
      for (int d = 0; d < 2; ++d) {
        double f = freqs[k] * (d ? 1.004 : 0.996);
        double& p = ph[k * 2 + d];
        p += f / kRate;
        v += 2 * (p - std::floor(p)) - 1;
      }
    double env = std::min(1.0, t / 0.4) * std::min(1.0, (secs - t) / 0.5);
    b[i] = float(lp(v) * env / freqs.size());
  }
  return b;
}

Buf Bass(double f, double secs) {
  Buf b(Len(secs));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    // A sine plus 0.3 of its octave; the last 20 ms ramp to zero.
    double v = std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t);
    b[i] = float(v * Env(t, 0.01, secs * 0.6) * std::min(1.0, (secs - t) / 0.02));
  }
  return b;
}

Buf Kick() {
  // Pitch drops from 160 Hz and is near 55 Hz after 0.1 s, settling towards 50.
  return Tone(
      0.3, [](double t) { return 50 + 110 * std::exp(-t * 30); }, 0.002, 0.09);
}
Buf Shaker(Rng& rng) {
  return Noise(0.06, rng, 6000, 11000, [](double t) { return Env(t, 0.004, 0.015); });
}
Buf Rim(Rng& rng) {
  Buf b = Tone(
      0.06, [](double) { return 1700; }, 0.0005, 0.01);
  Add(b, Noise(0.05, rng, 1500, 4000, [](double t) { return Env(t, 0.001, 0.012); }), 0, 0.5f);
  return b;
}

std::vector<Buf> Compose(const Song& s) {
  // Random choices come from an Rng built from the song's path. The loop is bars whole bars of
  // four beats, each bar truncated to whole samples: at 76 bpm a bar is 139263 samples.
  Rng rng(s.path);
  double beat = 60.0 / s.bpm;
  size_t barLen = Len(beat * 4);
  size_t total = barLen * s.bars;
  Mixer mix(total);
  auto note = [&](int degree, int octave) {  // scale degree -> MIDI
    // Maps a scale degree of any sign to a MIDI note. Degree 9 gives d 2 and octave 1, so root + 4
    // + 12; degree -1 gives d 6 and octave -1, so root + 11 - 12.
    int d = ((degree % 7) + 7) % 7, o = (degree - d) / 7;
    return s.root + kMajor[d] + 12 * (o + octave);
  };
  // melody motifs: two phrases reused as A A' B A
  // a phrase is two bars of eighths: a singable rhythm, mostly stepwise
  // motion on the pentatonic scale, and a long note that lands on the tonic
  // or the third
  auto makePhrase = [&](int landing) {
    // Each rhythm adds up to 16 eighths, exactly two bars.
    static const std::vector<int> rhythms[] = {{2, 1, 1, 2, 2, 2, 2, 4},
                                               {1, 1, 2, 1, 1, 2, 2, 2, 4},
                                               {3, 1, 2, 2, 3, 1, 4},
                                               {2, 2, 2, 2, 1, 1, 2, 4}};
    // Step weights: stay once, ±1 twice each and ±2 once each, so the motion is mostly stepwise.
    static const int steps[] = {-2, -1, -1, 0, 1, 1, 2};
    const auto& r = rhythms[rng.Int(4)];
    std::vector<std::pair<int, int>> p;  // (pentatonic index or -1 rest, eighths)
    // The index runs over pentatonic positions 0 to 9, two octaves; landing 2 is the third and
    // landing 5 the tonic an octave up. Middle notes become rests when Uni() is below 0.06; the
    // first and last notes never do.
    int idx = 2 + rng.Int(4);
    for (size_t i = 0; i < r.size(); ++i) {
      idx = std::clamp(idx + steps[rng.Int(7)], 0, 9);
      if (i + 1 == r.size()) idx = landing;
      p.push_back({i > 0 && i + 1 < r.size() && rng.Uni() < 0.06 ? -1 : idx, r[i]});
    }
    return p;
  };
  auto phraseA = makePhrase(2), phraseB = makePhrase(5);
  size_t eighth = Len(beat / 2);
  size_t prog = s.progression.size();
  for (int bar = 0; bar < s.bars; ++bar) {
    size_t at = bar * barLen;
    int chord = s.progression[bar % prog];
    // A triad built by stacking scale thirds on the chord's degree: root 65 with chord 5 gives 74,
    // 77 and 81. The bass takes tones[0] two octaves down on beat 1, and on beat 3 it plays the
    // fifth in odd bars.
    std::vector<int> tones = {note(chord, 0), note(chord + 2, 0), note(chord + 4, 0)};
    // pad
    std::vector<double> fr;
    for (int t : tones) fr.push_back(Midi(t));
    fr.push_back(Midi(tones[0] + 12));
    // The pad lasts 0.3 s past the bar, so consecutive chords overlap rather than leave a gap.
    mix.Put(at, Pad(fr, beat * 4 + 0.3, s.bright), 0.22, 0);
    // bass on beats 1 and 3
    for (int b = 0; b < 4; b += 2)
      mix.Put(at + Len(beat * b),
              Bass(Midi(tones[b == 0 ? 0 : (bar % 2 ? 2 : 0)] - 24), beat * 1.8), 0.5, 0);
    // pluck arpeggio in eighths
    // every other eight-bar section changes the arpeggio and the lead voice
    bool alt = (bar / 8) % 2;
    // Pattern value 3 stands for the root an octave up. alt flips between the two patterns every
    // eight bars and also swaps bell and pluck for the lead.
    static const int patterns[2][8] = {{0, 1, 2, 1, 3, 1, 2, 1}, {0, 2, 1, 3, 2, 1, 3, 2}};
    const int* pattern = patterns[alt];
    for (int e = 0; e < 8; ++e) {
      int t = pattern[e] == 3 ? tones[0] + 12 : tones[pattern[e]];
      // Odd eighths are pushed late by swing·eighth. For music3 at 116 bpm an eighth is 11405
      // samples and the push is 2052, about 47 ms.
      size_t sw = (e % 2) ? size_t(eighth * s.swing) : 0;
      // The arpeggio plays an octave above the triad, with alternate eighths panned to ±0.35.
      mix.Put(at + e * eighth + sw, Pluck(Midi(t + 12), beat * 1.5, rng, 0.5 + 0.2 * s.bright),
              0.12, (e % 2 ? 0.35 : -0.35));
    }
    // melody: phrases span two bars; the form is A A B A over eight bars
    int section = (bar / 2) % 4;
    // section counts two-bar units from 0 to 3: units 0, 1 and 3 play phrase A and unit 2 plays B.
    const auto& ph = section == 2 ? phraseB : phraseA;
    bool secondHalf = bar % 2;
    // The first two bars and the last bar carry no melody.
    bool intro = bar < 2 || bar >= s.bars - 1;
    if (!intro) {
      int pos = 0;
      for (auto [idx, d] : ph) {
        // pos walks the phrase in eighths. An odd bar plays notes starting at positions 8 to 15
        // and an even bar those at 0 to 7, so a note starting at 7 and lasting 2 belongs to the
        // first bar and rings into the second.
        if (pos >= (secondHalf ? 8 : 0) && pos < (secondHalf ? 16 : 8) && idx >= 0) {
          // In the second A (section 1), notes from position 11 on move up one pentatonic step.
          // Index 10 then gives kPenta[0] with pi/5 = 2, the tonic two octaves above root + 12.
          int pi = idx + (section == 1 && pos > 10 ? 1 : 0);
          int midi = s.root + 12 + kPenta[pi % 5] + 12 * (pi / 5);
          size_t t0 = at + (pos - (secondHalf ? 8 : 0)) * eighth;
          if (pos % 2) t0 += size_t(eighth * s.swing);
          // A song with bells set uses the bell where alt is false and the pluck where it is true;
          // the other songs do the reverse.
          if (s.bells != alt)
            mix.Put(t0, Bell(Midi(midi), beat * d * 0.5 + 0.8), 0.3, 0.15);
          else
            mix.Put(t0, Pluck(Midi(midi), beat * d * 0.5 + 0.6, rng, 0.7), 0.4, 0.15);
        }
        pos += d;
      }
    }
    // percussion
    if (s.drums > 0 && bar > 0) {
      for (int e = 0; e < 8; ++e) {
        size_t sw = (e % 2) ? size_t(eighth * s.swing) : 0;
        mix.Put(at + e * eighth + sw, Shaker(rng), e % 2 ? 0.05 : 0.08, 0.5);
      }
      mix.Put(at, Kick(), 0.45, 0);
      if (s.drums > 1) {
        mix.Put(at + Len(beat * 2), Kick(), 0.4, 0);
        mix.Put(at + Len(beat * 1), Rim(rng), 0.12, -0.3);
        mix.Put(at + Len(beat * 3), Rim(rng), 0.12, -0.3);
      } else {
        mix.Put(at + Len(beat * 2.5), Rim(rng), 0.06, -0.3);
      }
    }
  }
  // Finish applies the 0.28 reverb mix and folds the 4 s overhang onto the loop start.
  return mix.Finish(0.28);
}

// Field order is path, bpm, bars, root, progression, swing, drums, bells, bright. Each progression
// has eight entries, so it repeats every eight bars, in step with the A A B A form.
const Song kSongs[] = {
    // calm menu theme: 76 bpm, 24 bars of 4/4 = 75.8 s
    {"sfx/music1.ogg", 76, 24, 65, {0, 5, 3, 4, 0, 5, 1, 4}, 0.0, 0, true, 0.3},
    // pastoral garden tune: 92 bpm, 32 bars = 83.5 s
    {"sfx/music2.ogg", 92, 32, 67, {0, 3, 0, 4, 5, 3, 1, 4}, 0.12, 1, false, 0.5},
    // livelier town and beach tune: 116 bpm, 36 bars = 74.5 s
    {"sfx/music3.ogg", 116, 36, 62, {0, 4, 5, 3, 0, 4, 3, 4}, 0.18, 2, true, 0.8},
};

}  // namespace

// Queues one closure per song and per effect without rendering anything. Each closure holds a
// reference into kSongs or the function-static effects table; both have static storage duration,
// so the reference stays valid whenever the job runs.
void AddSoundJobs(std::vector<Job>& jobs) {
  // Music uses quality 0.3 and skips WriteMono, because Mixer::Finish already normalises its two
  // channels.
  for (const auto& s : kSongs) jobs.push_back([&s] { WriteOgg(s.path, Compose(s), 0.3f); });

  // Entries without a third value take the default 0.7 peak.
  static const std::vector<Effect> effects = {
      {"sfx/droga.ogg", [](Rng& r) { return Crunch(r); }},
      {"sfx/fontanna1.ogg", [](Rng& r) { return Splash(r, 1.0); }},
      {"sfx/fontanna2.ogg", [](Rng& r) { return Splash(r, 1.3); }},
      {"sfx/fontanna3.ogg", [](Rng& r) { return Splash(r, 0.8); }},
      {"sfx/krasnal.ogg", [](Rng&) { return Boing(); }},
      {"sfx/krzaczki.ogg", [](Rng& r) { return Rustle(r, 0.5, 1.0); }},
      {"sfx/krzew.ogg", [](Rng& r) { return Rustle(r, 0.7, 0.7); }},
      {"sfx/kwiatki.ogg", [](Rng&) { return Pop(); }},
      {"sfx/przycisk.ogg", [](Rng& r) { return Tick(r); }, 0.5f},
      {"sfx/thumb.ogg", [](Rng& r) { return SoftClick(r); }, 0.55f},
      {"sfx/trawa.ogg", [](Rng& r) { return Swish(r); }},
      {"sfx/usowanie.ogg", [](Rng& r) { return Dig(r); }},
      // ambient packs
      {"sfx/parki/ptaki1.ogg", [](Rng& r) { return Birdsong(r, 2.5); }, 0.45f},
      {"sfx/parki/ptaki2.ogg", [](Rng& r) { return Birdsong(r, 3.0); }, 0.45f},
      {"sfx/parki/ptaki3.ogg", [](Rng& r) { return Birdsong(r, 2.0); }, 0.45f},
      {"sfx/parki/ptaki4.ogg", [](Rng& r) { return Birdsong(r, 3.5); }, 0.45f},
      {"sfx/wioska/kury.ogg", [](Rng& r) { return Cluck(r); }, 0.45f},
      {"sfx/wioska/krowa.ogg", [](Rng& r) { return Moo(r); }, 0.45f},
      {"sfx/wioska/owca.ogg", [](Rng& r) { return Baa(r); }, 0.45f},
      {"sfx/wioska/ptaki.ogg", [](Rng& r) { return Birdsong(r, 2.5); }, 0.45f},
      {"sfx/plaza/fale1.ogg", [](Rng& r) { return Waves(r, 4.0); }, 0.45f},
      {"sfx/plaza/fale2.ogg", [](Rng& r) { return Waves(r, 5.0); }, 0.45f},
      {"sfx/plaza/mewy1.ogg", [](Rng& r) { return Gull(r); }, 0.45f},
      {"sfx/plaza/mewy2.ogg", [](Rng& r) { return Gull(r); }, 0.45f},
      {"sfx/market/gwar1.ogg", [](Rng& r) { return Murmur(r, 4.0); }, 0.45f},
      {"sfx/market/gwar2.ogg", [](Rng& r) { return Murmur(r, 3.0); }, 0.45f},
      {"sfx/market/dzwonek1.ogg", [](Rng& r) { return HandBell(r, 880, 3); }, 0.45f},
      {"sfx/market/dzwonek2.ogg", [](Rng& r) { return HandBell(r, 660, 2); }, 0.45f},
      {"sfx/plac/golebie1.ogg", [](Rng& r) { return Coo(r); }, 0.45f},
      {"sfx/plac/golebie2.ogg", [](Rng& r) { return Coo(r); }, 0.45f},
      {"sfx/plac/fontanna.ogg", [](Rng& r) { return Trickle(r, 4.0); }, 0.45f},
  };
  for (const auto& e : effects)
    jobs.push_back([&e] {
      // Each job constructs its own Rng from its path, so jobs share no random state.
      Rng rng(e.path);
      WriteMono(e.path, e.make(rng), e.level);
    });
}

}  // namespace forge
