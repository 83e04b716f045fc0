#include "gallery/upload.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <random>
#include <utility>

#include "common/base64.h"
#include "common/globals.h"
#include "common/settings_store.h"
#include "common/strings.h"
#include "gallery/gallery_net.h"
#include "gallery/net_wait.h"
#include "gallery/upload_request.h"
#include "garden/garden_text.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/net.h"
#include "platform/system.h"

std::function<void()> uploadLengthSentHook;

namespace {

// The id is the owner's only credential for their own gardens: its letters
// come from the system's entropy source, not from the clock-seeded
// generator.
std::string RandomLetters(std::size_t count) {
  std::string letters;
  while (letters.size() < count) {
    unsigned char bytes[64];
    ssize_t n = ::getrandom(bytes, sizeof bytes, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // no getrandom: the library's own device
      std::random_device device;
      std::uniform_int_distribution<int> letter('a', 'z');
      while (letters.size() < count) letters += static_cast<char>(letter(device));
      break;
    }
    for (ssize_t i = 0; i < n && letters.size() < count; ++i) {
      if (bytes[i] < 26 * 9) letters += static_cast<char>('a' + bytes[i] % 26);  // no bias
    }
  }
  return letters;
}

std::string Without(std::string text, char drop) {
  std::erase(text, drop);
  return text;
}

// "host:port" names its own port; a bare host keeps the given one.
void SplitHostPort(const std::string& address, std::string& host, int& port) {
  host = address;
  auto colon = address.rfind(':');
  if (colon == std::string::npos) return;
  std::string digits = address.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return;
  }
  int value = std::stoi(digits);
  if (value < 1 || value > 65535) return;
  host = address.substr(0, colon);
  port = value;
}

}  // namespace

std::string MakePlayerId() {
  std::string time = Without(plat::CurrentTime(), ':');  // the time first, as it always was
  std::string date = Without(plat::CurrentDate(), ' ');
  return date + time + RandomLetters(40);
}

std::string PlayerId() {
  std::string id = RegReadString(kPlayerIdRoot, kPlayerIdKey, kPlayerIdName, 1000);
  if (!id.empty()) return id;
  RegCreateKey(kPlayerIdRoot, kPlayerIdKey);
  RegWriteString(kPlayerIdRoot, kPlayerIdKey, kPlayerIdName, MakePlayerId());
  return RegReadString(kPlayerIdRoot, kPlayerIdKey, kPlayerIdName, 1000);
}

int WriteUploadRequest(const std::string& address, int port,
                       const std::vector<std::string>& requestLines, const plat::NetStop& stop) {
  std::string host;
  SplitHostPort(address, host, port);
  plat::TcpClient connection;
  if (!connection.Connect(host, port, stop)) return 0;
  // Each line and its CR LF in two writes, as they are made; a garden the
  // server never got in full must not count as sent. The two empty lines
  // after the closing delimiter lie past the stated length: a server may
  // answer and close as soon as it has that, and a write of them then
  // fails. Its answer, already on its way, is read all the same.
  for (std::size_t i = 0; i < kRequestLineCount && i < requestLines.size(); ++i) {
    std::string line = requestLines[i];
    if (i == kClosingDelimiterLine) line += "--";
    if (!connection.Write(line, stop) || !connection.Write("\r\n", stop)) {
      if (i <= kClosingDelimiterLine) return 0;
      break;
    }
    if (i < kClosingDelimiterLine) plat::Delay(1);
    if (i == kClosingDelimiterLine && uploadLengthSentHook) uploadLengthSentHook();
  }
  auto status = connection.ReadLine(plat::CurrentNetLimits().lineMs, stop);
  if (!status || status->rfind("HTTP/", 0) != 0) return 0;
  auto space = status->find(' ');
  if (space == std::string::npos || status->size() < space + 4) return 0;
  char first = (*status)[space + 1];
  bool digits = std::isdigit(static_cast<unsigned char>((*status)[space + 2])) &&
                std::isdigit(static_cast<unsigned char>((*status)[space + 3]));
  return first == '2' && digits ? 1 : 0;
}

int SendSave(const std::string& name, const std::string& author, const std::string& path,
             const std::string& host, const std::string& script, int port) {
  std::string playerId = PlayerId();
  if (playerId.empty()) return 0;

  const std::string base = WithoutExtension(myDocsFolder + "/" + path);
  const std::string thumbPath = base + ".png";
  const std::string gardenPath = base + ".sav";
  if (plat::FileType(thumbPath) == plat::kFileNone) return 0;
  if (plat::FileType(gardenPath) == plat::kFileNone) return 0;
  // A garden file longer than an upload may hold can't be sent, however
  // long it is: no more of it is read than shows that, and the last
  // upload's thumbnail is left as it was.
  std::string gardenText =
      plat::ReadFileStart(gardenPath, kGardenFileMaxBytes + 1).value_or(std::string());
  if (gardenText.size() > kGardenFileMaxBytes) return 0;

  // Read as bytes first: a folder of that name reads as nothing.
  auto thumbFile = plat::ReadWholeFile(thumbPath);
  auto thumb = thumbFile ? plat::LoadPixmapFromMemory(*thumbFile) : nullptr;
  if (!thumb) return 0;
  const std::string uploadThumbPath = myDocsFolder + "/data/temp.jpg";
  auto scaled = plat::ResizePixmap(*thumb, 192, 144);
  // A failed save may leave the last upload's thumbnail, or half a file, in
  // place: never send that with this garden.
  if (!scaled || !plat::SavePixmapJPEG(*scaled, uploadThumbPath, 75)) return 0;
  // The thumbnail travels through its file: what was written is what goes.
  std::string thumbBytes = plat::ReadWholeFile(uploadThumbPath).value_or(std::string());
  UploadValues values;
  values.name = name;
  values.author = author;
  values.playerId = playerId;
  values.thumbText = base64_enc(thumbBytes, 1);
  values.gardenText = std::move(gardenText);
  if (thumbBytes.empty() || values.gardenText.empty()) return 0;

  auto requestLines = BuildRequestLines(script, host, values, DrawDelimiterLine());
  return WriteUploadRequest(host, port, requestLines, PlayerStopsWait);
}
