// The gallery browser on an offscreen display with the generated pictures,
// against a fake gallery server on loopback: pages of gardens, thumbnails,
// garden files, pings and votes, each request logged raw.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/cursor.h"
#include "common/globals.h"
#include "common/settings_store.h"
#include "gallery/gallery_net.h"
#include "gallery/online_gallery.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/palette.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/net.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "shell/start_screen.h"
#include "sound/sound_engine.h"
#include "support/fault_server.h"
#include "support/paths.h"
#include "support/screen.h"
#include "widgets/dialogs.h"

namespace gallerytest {

class RecordingEngine : public TSoundEngine {
 public:
  void PlaySfx(const std::string& name) override {
    std::lock_guard<std::mutex> lock(mutex);
    sfx.push_back(name);
  }
  int Count(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const auto& s : sfx) n += s == name;
    return n;
  }
  std::mutex mutex;
  std::vector<std::string> sfx;
};

// A 192x144 JPEG of one colour, with an optional pure black square in the
// middle.
inline std::string ThumbJpeg(int r, int g, int b, bool blackMiddle = false) {
  plat::Pixmap pm;
  pm.width = 192;
  pm.height = 144;
  pm.rgba.resize(192 * 144 * 4);
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 192; ++x) {
      const bool black = blackMiddle && x >= 64 && x < 128 && y >= 48 && y < 96;
      std::uint8_t* p = pm.At(x, y);
      p[0] = black ? 0 : r;
      p[1] = black ? 0 : g;
      p[2] = black ? 0 : b;
      p[3] = 255;
    }
  }
  const std::string path = testsupport::MakeTempDir() + "thumb.jpg";
  plat::SavePixmapJPEG(pm, path, 95);
  return plat::ReadWholeFile(path).value_or("");
}

// One garden on the fake server.
struct FakeGarden {
  std::string id;
  std::string name;
  std::string ownerId;
};

// "HTTP/1.0 <status>" with a length header and the body.
inline std::string HttpAnswer(int status, const std::string& body) {
  return "HTTP/1.0 " + std::to_string(status) + (status / 100 == 2 ? " OK" : " Error") +
         "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}
inline void SendHttp(testsupport::FaultConnection& c, int status, const std::string& body) {
  c.Send(HttpAnswer(status, body));
}
// The path and query of a raw request.
inline std::string TargetOf(const std::string& request) {
  const auto first = request.find(' ');
  if (first == std::string::npos) return "";
  const auto second = request.find(' ', first + 1);
  return request.substr(first + 1,
                        second == std::string::npos ? std::string::npos : second - first - 1);
}

// The gallery server's protocol on a fault server: nine entries a page; a
// test can take over any request with `custom`, which returns true when it
// answered. Set what it serves before the browser runs: the server's
// threads read it.
class FakeGallery {
 public:
  FakeGallery()
      : server_(std::make_unique<testsupport::FaultServer>(
            [this](testsupport::FaultConnection& c) { Serve(c); })),
        host_(server_->Host()),
        thumb_(ThumbJpeg(60, 170, 90)) {}

  std::string Host() const { return host_; }
  // Closes the port: from now on connections are refused.
  void Stop() {
    stoppedLog_ = server_->Requests(0);
    server_.reset();
  }

  std::vector<FakeGarden> gardens;
  std::function<bool(testsupport::FaultConnection&, const std::string& target)> custom;
  std::string gardenFile = "Downloaded\r\ngfx/backgrounds/plaza\r\n1\r\n";

  // The entry line of a garden whose files lie at fileHost.
  std::string EntryLine(const FakeGarden& g, const std::string& fileHost) const {
    return fileHost + "/files/" + g.id + "&" + g.name + "&2026-05-0" + g.id.substr(0, 1) +
           "&Author " + g.id + "&4.5&" + g.id + "0&" + g.ownerId + "&" + g.id;
  }
  void AddGardens(int n, const std::string& ownerId = "someone") {
    for (int i = 1; i <= n; ++i) {
      gardens.push_back({std::to_string(i), "Garden " + std::to_string(i), ownerId});
    }
  }

  // Every request, raw, in order of arrival.
  std::vector<std::string> Requests() const { return server_ ? server_->Requests(0) : stoppedLog_; }
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const auto& r : Requests()) out.push_back(TargetOf(r));
    return out;
  }
  // The targets that start with prefix, in order.
  std::vector<std::string> TargetsOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& t : Targets()) {
      if (t.rfind(prefix, 0) == 0) out.push_back(t);
    }
    return out;
  }
  std::vector<std::string> PageTargets() const { return TargetsOf(ogDown); }
  // Pings, garden files and votes, in order: what load and view send. The
  // game doesn't wait for a ping's answer, so its request may reach this
  // server after the screen has gone on: a few seconds at most are given
  // for `expected` of them to be in.
  std::vector<std::string> ActionTargets(std::size_t expected = 0) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      std::vector<std::string> out;
      for (const auto& t : Targets()) {
        const bool sav = t.size() > 4 && t.compare(t.size() - 4, 4, ".sav") == 0;
        if (t.rfind(ogPopularity, 0) == 0 || t.rfind(ogRate, 0) == 0 || sav) out.push_back(t);
      }
      if (out.size() >= expected || std::chrono::steady_clock::now() >= until) return out;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  static std::string Query(const std::string& target, const std::string& key) {
    const auto at = target.find(key + "=");
    if (at == std::string::npos) return "";
    const auto end = target.find('&', at);
    return target.substr(at + key.size() + 1,
                         end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
  }

  void Serve(testsupport::FaultConnection& c) {
    const std::string target = TargetOf(c.ReadRequest());
    if (custom && custom(c, target)) return;
    if (target.rfind(ogDown, 0) == 0) {
      const long pageCount = (static_cast<long>(gardens.size()) + 8) / 9;
      const long page = std::stol("0" + Query(target, "page"));
      std::string body = std::to_string(pageCount) + "\r\n";
      for (long i = (page - 1) * 9;
           page >= 1 && i < page * 9 && i < pageCount * 9 && i < static_cast<long>(gardens.size());
           ++i) {
        body += EntryLine(gardens[i], host_) + "\r\n";
      }
      c.Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body);
    } else if (target.rfind("/files/", 0) == 0 && target.find(".jpg") != std::string::npos) {
      SendHttp(c, 200, thumb_);
    } else if (target.rfind("/files/", 0) == 0 && target.find(".sav") != std::string::npos) {
      SendHttp(c, 200, gardenFile);
    } else if (target.rfind(ogPopularity, 0) == 0 || target.rfind(ogRate, 0) == 0) {
      SendHttp(c, 200, "OK");
    } else {
      SendHttp(c, 404, "<html><body>Not found</body></html>");
    }
  }

  std::unique_ptr<testsupport::FaultServer> server_;
  std::string host_;
  std::string thumb_;
  std::vector<std::string> stoppedLog_;
};

// Screen positions.
inline int CellX(int i) { return 120 + 232 * (i % 3); }
inline int CellY(int i) { return 60 + 204 * (i / 3); }
struct Point {
  int x, y;
};
constexpr Point kNext{695, 729}, kPrev{187, 729}, kLoad{562, 728}, kCancel{325, 728},
    kView{444, 728};
constexpr Point kPreviewLoad{567, 728}, kPreviewCancel{440, 728};
inline Point Tab(int id) { return {910, 150 + 50 * id}; }
inline Point Thumb(int i) { return {CellX(i) + 96, CellY(i) + 72}; }
inline Point Vote(int v) { return {790 + 30 * v, 110}; }

class GalleryTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    saved_ = {bundleDir, myDocsFolder, ogHost};
    savedGlobals_ = {sScreen,   cursor,  soundEngine, savesMgr, dialogList,
                     bgManager, palette, garden,      oGallery};
    bundleDir = TestResourceDir();
    myDocsFolder = testsupport::MakeTempDir() + "docs";
    plat::CreateDirs(myDocsFolder + "/data");
    plat::SetClockHook([this] { return now_; });
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });
    plat::SetFramePacing(false);  // the browser's time is the fake clock

    soundEngine = &sound_;
    screen_ = std::make_unique<TStartScreen>();
    screen_->fade = 1;  // the title screen has faded in before the gallery opens
    sScreen = screen_.get();
    cursor_ = std::make_unique<TCursor>();
    cursor = cursor_.get();
    saves_ = std::make_unique<TSavesManager>();
    savesMgr = saves_.get();
    dialogs_ = std::make_unique<TDialogsList>();
    dialogList = dialogs_.get();
    bg_ = std::make_unique<TBgManager>();
    bgManager = bg_.get();
    bg_->AddBackground("gfx/backgrounds/plaza");
    bg_->AddBackground("gfx/backgrounds/park");
    bg_->LoadBackground("gfx/backgrounds/park");
    palette_ = std::make_unique<TPalette>();
    palette = palette_.get();
    garden_ = std::make_unique<TGarden>();
    garden = garden_.get();

    galleryFrameHook = [this](int frame, int loading) { OnFrame(frame, loading); };
    galleryPreviewFrameHook = [this](int frame) { OnPreviewFrame(frame); };
  }

  void TearDown() override {
    galleryFrameHook = nullptr;
    galleryPreviewFrameHook = nullptr;
    gallery_.reset();
    garden_.reset();
    palette_.reset();
    bg_.reset();
    dialogs_.reset();
    saves_.reset();
    cursor_.reset();
    screen_.reset();
    std::tie(sScreen, cursor, soundEngine, savesMgr, dialogList, bgManager, palette, garden,
             oGallery) = savedGlobals_;
    std::tie(bundleDir, myDocsFolder, ogHost) = saved_;
    plat::SetNetLimits(plat::NetLimits{});
    plat::SetFramePacing(true);
    plat::SetMessageHook(nullptr);
    plat::SetClockHook(nullptr);
    ScreenTest::TearDown();
  }

  // The browser object, made as the start-up makes it once ogHost is set.
  TOnlineGallery& Gallery(const std::string& host) {
    ogHost = host;
    gallery_ = std::make_unique<TOnlineGallery>();
    oGallery = gallery_.get();
    return *gallery_;
  }

  // Runs the browser; "exit N" when the program ended. Steps it didn't
  // reach are dropped.
  std::string RunBrowser() {
    std::string result;
    try {
      result = gallery_->Run("");
    } catch (const plat::ProgramExit& e) {
      result = "exit " + std::to_string(e.status);
    }
    steps_.clear();
    previewSteps_.clear();
    return result;
  }

  // One step a normal browser frame, in order; a step may wait by
  // returning false (it is asked again next frame).
  void Then(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  void Do(std::function<void()> action) {
    steps_.push_back([action] {
      action();
      return true;
    });
  }
  void Press(Point p) {
    Do([p] { testsupport::PushClick(p.x, p.y); });
    Do([] { testsupport::PushMouseButton(plat::kMouseLeft, false); });
  }
  void Key(int vk) {
    Do([vk] { testsupport::PushKeyTap(vk); });
  }
  void PreviewThen(std::function<bool()> step) { previewSteps_.push_back(std::move(step)); }
  void PreviewDo(std::function<void()> action) {
    previewSteps_.push_back([action] {
      action();
      return true;
    });
  }
  void PreviewPress(Point p) {
    PreviewDo([p] { testsupport::PushClick(p.x, p.y); });
    PreviewDo([] { testsupport::PushMouseButton(plat::kMouseLeft, false); });
  }

  void StorePlayerId(const std::string& id) {
    RegWriteString(kPlayerIdRoot, kPlayerIdKey, kPlayerIdName, id);
  }
  std::string DownloadedFile() const {
    return plat::ReadWholeFile(myDocsFolder + "/data/temp").value_or("<none>");
  }

  struct FrameRecord {
    int loading;
    std::size_t entries;
    int page;
    int pages;
    int selected;
    int error;
  };

  FakeGallery fake_;
  RecordingEngine sound_;
  std::unique_ptr<TOnlineGallery> gallery_;
  std::vector<FrameRecord> frames_;  // every browser frame
  int previewFrames_ = 0;
  std::vector<std::string> messages_;
  std::uint32_t now_ = 100000;
  // Called on every browser frame before the steps.
  std::function<void(int frame, int loading)> onFrame_;

 private:
  void OnFrame(int frame, int loading) {
    now_ += 16;
    frames_.push_back({loading, gallery_->entries.size(), gallery_->page, gallery_->pages,
                       gallery_->selected, gallery_->error});
    if (onFrame_) onFrame_(frame, loading);
    if (frame > 3000) throw std::runtime_error("the browser never returned");
    if (loading != 0 || steps_.empty()) return;
    if (steps_.front()()) steps_.pop_front();
  }
  void OnPreviewFrame(int frame) {
    now_ += 16;
    ++previewFrames_;
    if (frame > 3000) throw std::runtime_error("the preview never returned");
    if (!previewSteps_.empty() && previewSteps_.front()()) previewSteps_.pop_front();
  }

  std::deque<std::function<bool()>> steps_;
  std::deque<std::function<bool()>> previewSteps_;
  std::unique_ptr<TStartScreen> screen_;
  std::unique_ptr<TCursor> cursor_;
  std::unique_ptr<TSavesManager> saves_;
  std::unique_ptr<TDialogsList> dialogs_;
  std::unique_ptr<TBgManager> bg_;
  std::unique_ptr<TPalette> palette_;
  std::unique_ptr<TGarden> garden_;
  std::tuple<std::string, std::string, std::string> saved_;
  std::tuple<TStartScreen*, TCursor*, TSoundEngine*, TSavesManager*, TDialogsList*, TBgManager*,
             TPalette*, TGarden*, TOnlineGallery*>
      savedGlobals_;
};

}  // namespace gallerytest
