/*
 * Tests base64_enc on short known inputs and on its line layout. The second argument sets whether
 * a last line shorter than 76 characters ends in CRLF. The cases show that a full 76-character
 * line, made from 57 input bytes, always ends in CRLF.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base64.h"

namespace {

// Bytes i * 37 + 11, wrapped into char, so values above 127 appear too.
std::string Bytes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(i * 37 + 11);
  return s;
}

TEST(Base64, KnownTexts) {
  // Empty input gives empty output even when a final break is asked for.
  EXPECT_EQ(base64_enc("", 0), "");
  EXPECT_EQ(base64_enc("", 1), "");
  EXPECT_EQ(base64_enc("M", 0), "TQ==");
  EXPECT_EQ(base64_enc("M", 1), "TQ==\r\n");
  EXPECT_EQ(base64_enc("Ma", 0), "TWE=");
  EXPECT_EQ(base64_enc("Man", 0), "TWFu");
  EXPECT_EQ(base64_enc(std::string("\x00\xff\xfe", 3), 0), "AP/+");
}

// Lines and breaks of the output for the sizes around one line of 57 bytes.
TEST(Base64, LineBreaks) {
  // 56 and 57 bytes both fill one 76-character line, which gets CRLF either way; 58 bytes add a
  // 4-character line that gets CRLF only with finalBreak 1.
  const struct {
    int bytes;
    int finalBreak;
    std::vector<int> lines;  // lengths of the lines
    bool endsWithBreak;
  } cases[] = {
      {1, 0, {4}, false},       {1, 1, {4}, true},        {2, 0, {4}, false},
      {56, 0, {76}, true},      {56, 1, {76}, true},      {57, 0, {76}, true},
      {57, 1, {76}, true},      {58, 0, {76, 4}, false},  {58, 1, {76, 4}, true},
      {114, 0, {76, 76}, true}, {114, 1, {76, 76}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes, final break " + std::to_string(c.finalBreak));
    const std::string out = base64_enc(Bytes(c.bytes), c.finalBreak);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const std::string line = out.substr(pos, c.lines[i]);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
      pos += c.lines[i];
      // A break follows every line but the last, and the last one too when endsWithBreak is set.
      if (i + 1 < c.lines.size() || c.endsWithBreak) {
        EXPECT_EQ(out.substr(pos, 2), "\r\n");
        pos += 2;
      }
    }
    // Nothing may follow the expected lines and breaks.
    EXPECT_EQ(pos, out.size());
  }
  // 56 bytes leave two bytes over, so the full line ends in one '=' of padding.
  EXPECT_EQ(base64_enc(Bytes(56), 0)[75], '=');
  // Every byte value is taken as 8 bits; the text matches a reference encoder.
  EXPECT_EQ(base64_enc(Bytes(58), 1),
            "CzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBFao+02f4j\r\n"
            "SA==\r\n");
}

}  // namespace
