// The gallery's pages, pings and votes as the game asks for them.
#include <filesystem>
#include <map>

#include "server_fixture.h"

namespace {

using namespace servertest;

const char kOtherPlayer[] = "01Jan2025000000zyxwvutsrqponmlkjihgfedcbazyxwvutsrqponm";

struct ServerGalleryTest : ServerFixture {
  // Straight into the store: these tests are about what comes out.
  std::int64_t AddGarden(const std::string& name, const std::string& owner = kPlayerId) {
    const auto id = store->Add({name, "Ann", owner, GardenFile(name), Thumbnail()});
    EXPECT_TRUE(id);
    return id.value_or(0);
  }

  // A client counts once per garden: each ping and vote comes from an
  // address of its own, unless it is given one.
  int Ping(std::int64_t id, std::string from = "") {
    return Send(std::string(gallery::kPingPath) + "?id=" + std::to_string(id), from);
  }
  int Vote(const std::string& id, const std::string& vote, std::string from = "") {
    return Send(std::string(gallery::kRatePath) + "?id=" + id + "&vote=" + vote, from);
  }
  int Send(const std::string& target, std::string from) {
    if (from.empty()) from = "127.0.0." + std::to_string(2 + clients_++ % 250);
    return StatusOf(
        Exchange(Port(), "GET " + target + " HTTP/1.0\r\nHost: g\r\n\r\n", 5000, from.c_str()));
  }
  int clients_ = 0;

  // Piece i of every entry line of a page answer.
  static std::vector<std::string> Column(const std::string& answer, std::size_t piece) {
    std::vector<std::string> column;
    const auto lines = Lines(answer);
    for (std::size_t i = 1; i < lines.size(); ++i) column.push_back(Pieces(lines[i]).at(piece));
    return column;
  }
  static std::vector<std::string> Names(const std::string& answer) { return Column(answer, 1); }
};

TEST_F(ServerGalleryTest, SortOrdersAndFilters) {
  Start();
  for (const char* name : {"Apple", "Birch", "Cedar", "Daisy"}) AddGarden(name);
  AddGarden("Elm", kOtherPlayer);
  // Birch 3 pings, Cedar 1; Apple votes 5, Cedar 2 and 4, Birch 1.
  for (int id : {2, 2, 2, 3}) ASSERT_EQ(Ping(id), 200);
  for (auto [id, vote] : {std::pair{"1", "5"}, {"3", "2"}, {"3", "4"}, {"2", "1"}}) {
    ASSERT_EQ(Vote(id, vote), 200);
  }

  struct Case {
    const char* sort;
    const char* rated;
    std::string csum;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"date", "1", "0", {"Elm", "Daisy", "Cedar", "Birch", "Apple"}},
      // Equal counts: the newer first.
      {"popularity", "1", "0", {"Birch", "Cedar", "Elm", "Daisy", "Apple"}},
      // Gardens without a vote last.
      {"rating", "1", "0", {"Apple", "Cedar", "Birch", "Elm", "Daisy"}},
      {"date", "0", "0", {"Elm", "Daisy"}},
      {"date", "1", kPlayerId, {"Daisy", "Cedar", "Birch", "Apple"}},
      {"date", "1", kOtherPlayer, {"Elm"}},
      {"date", "0", kOtherPlayer, {"Elm"}},
      {"date", "1", "nobody", {}},
  };
  for (const Case& c : cases) {
    const std::string answer = Page(1, c.sort, c.rated, c.csum);
    EXPECT_EQ(Names(answer), c.names) << c.sort << " rated=" << c.rated << " csum=" << c.csum;
    EXPECT_EQ(Lines(answer).at(0), c.names.empty() ? "0" : "1");
  }

  const std::string best = Page(1, "rating");
  EXPECT_EQ(Column(best, 4), (std::vector<std::string>{"5.0", "3.0", "1.0", "-", "-"}));
  EXPECT_EQ(Column(best, 5), (std::vector<std::string>{"0", "1", "3", "0", "0"}));
  EXPECT_EQ(Column(best, 6),
            (std::vector<std::string>{kPlayerId, kPlayerId, kPlayerId, kOtherPlayer, kPlayerId}));
  EXPECT_EQ(Column(best, 7), (std::vector<std::string>{"1", "3", "2", "5", "4"}));
}

TEST_F(ServerGalleryTest, NineToAPage) {
  Start();
  for (int i = 1; i <= 20; ++i) AddGarden("G" + std::to_string(i));
  const std::map<int, std::vector<std::string>> pages = {
      {1, {"G20", "G19", "G18", "G17", "G16", "G15", "G14", "G13", "G12"}},
      {2, {"G11", "G10", "G9", "G8", "G7", "G6", "G5", "G4", "G3"}},
      {3, {"G2", "G1"}},
  };
  for (const auto& [page, names] : pages) {
    const std::string answer = Page(page);
    EXPECT_EQ(Lines(answer).at(0), "3");
    EXPECT_EQ(Names(answer), names) << "page " << page;
  }
  // Outside the view only the count comes: the game keeps the page it shows.
  for (int page : {0, -1, 4, 2147483647}) EXPECT_EQ(Page(page), "3\n") << page;
  EXPECT_EQ(
      Get(std::string(gallery::kListPath) + "?page=99999999999999999999&sort=date&rated=1&csum=0")
          .body,
      "3\n");
}

TEST_F(ServerGalleryTest, PingRaisesPopularity) {
  Start();
  const auto id = AddGarden("Apple");
  EXPECT_EQ(Column(Page(1), 5), std::vector<std::string>{"0"});
  ASSERT_EQ(Ping(id), 200);
  ASSERT_EQ(Ping(id), 200);
  EXPECT_EQ(Column(Page(1), 5), std::vector<std::string>{"2"});
  // Once a day from one address: the others are answered alike, uncounted.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Ping(id, "127.0.0.254"), 200);
  EXPECT_EQ(Column(Page(1), 5), std::vector<std::string>{"3"});
  EXPECT_EQ(Ping(id + 1), 404);
  // The game sends an empty id for an entry that had none.
  for (const char* query : {"?id=", "?id=x", "?id=-1", "", "?id=1x"}) {
    EXPECT_EQ(Get(std::string(gallery::kPingPath) + query).status, 400) << query;
  }
  EXPECT_EQ(Column(Page(1), 5), std::vector<std::string>{"3"});
}

TEST_F(ServerGalleryTest, VotesMakeTheMeanAndOnlyOneToFiveCounts) {
  Start();
  AddGarden("Apple");
  ASSERT_EQ(Vote("1", "4"), 200);
  EXPECT_EQ(Column(Page(1), 4), std::vector<std::string>{"4.0"});
  ASSERT_EQ(Vote("1", "5"), 200);
  EXPECT_EQ(Column(Page(1), 4), std::vector<std::string>{"4.5"});
  ASSERT_EQ(Vote("1", "1", "127.0.0.254"), 200);
  EXPECT_EQ(Column(Page(1), 4), std::vector<std::string>{"3.3"});
  // One vote from one address: the others are answered alike, uncounted.
  for (const char* vote : {"5", "5", "1"}) ASSERT_EQ(Vote("1", vote, "127.0.0.254"), 200);
  EXPECT_EQ(Column(Page(1), 4), std::vector<std::string>{"3.3"});
  for (const char* vote : {"0", "6", "-1", "", "3.5", "10", "05", "a", "+3"}) {
    EXPECT_EQ(Vote("1", vote), 400) << vote;
  }
  EXPECT_EQ(Vote("2", "3"), 404);
  EXPECT_EQ(Vote("", "3"), 400);
  EXPECT_EQ(Column(Page(1), 4), std::vector<std::string>{"3.3"});
  EXPECT_EQ(Page(1, "date", "0"), "0\n");  // rated now
}

// A 405 names the methods the path takes.
TEST_F(ServerGalleryTest, AWrongMethodHearsTheAllowedOnes) {
  Start();
  const std::string list = std::string(gallery::kListPath) + "?page=1&sort=date&rated=1&csum=0";
  struct Case {
    std::string line;
    const char* allow;
  };
  const Case cases[] = {
      {"POST " + list, "GET, HEAD"},
      {std::string("PUT ") + gallery::kFilesPath + "1.jpg", "GET, HEAD"},
      {std::string("DELETE ") + gallery::kRatePath + "?id=1&vote=5", "GET, HEAD"},
      {std::string("GET ") + gallery::kUploadPath, "POST"},
      {std::string("PUT ") + gallery::kUploadPath, "POST"},
  };
  for (const Case& c : cases) {
    const std::string answer = Exchange(Port(), c.line + " HTTP/1.1\r\nHost: g\r\n\r\n");
    EXPECT_EQ(StatusOf(answer), 405) << c.line;
    const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
    EXPECT_NE(head.find(std::string("\r\nAllow: ") + c.allow + "\r\n"), std::string::npos)
        << c.line << ": " << head;
  }
}

TEST_F(ServerGalleryTest, RequestsTheGameNeverSendsAreRefused) {
  Start();
  AddGarden("Apple");
  for (const char* query : {"?page=1&sort=name&rated=1&csum=0", "?page=1&sort=date&rated=2&csum=0",
                            "?page=x&sort=date&rated=1&csum=0", "?page=1&sort=date&rated=1",
                            "?sort=date&rated=1&csum=0", ""}) {
    EXPECT_EQ(Get(std::string(gallery::kListPath) + query).status, 400) << query;
  }
  EXPECT_EQ(Get("/community/floravia/gallery_downloadXphp?page=1&sort=date&rated=1&csum=0").status,
            404);
}

// fileBase: the public host when one is set, else the Host line the game
// sent (its gallery setting), else the address the request came in on.
TEST_F(ServerGalleryTest, FileBaseHost) {
  struct Case {
    const char* what;
    std::string publicHost;
    std::string hostLines;  // what the request carries
    std::string expected;   // "*" for 127.0.0.1 and the server's port
    std::string absolute;   // the scheme and host before the target's path
  };
  const Case cases[] = {
      {"Host line", "", "Host: gallery.test:8080\r\n", "gallery.test:8080", ""},
      {"Host line without port", "", "Host: gallery.test\r\n", "gallery.test", ""},
      {"public host wins", "pics.example.org:81", "Host: gallery.test\r\n", "pics.example.org:81",
       ""},
      {"no Host line", "", "", "*", ""},
      {"Host line with a path", "", "Host: evil.test/x?\r\n", "*", ""},
      {"Host line with an &", "", "Host: a&b\r\n", "*", ""},
      {"an absolute target's host wins over the Host line", "", "Host: gallery.test\r\n",
       "pics.test:81", "http://pics.test:81"},
      {"public host wins over an absolute target", "pics.example.org", "", "pics.example.org",
       "http://pics.test"},
  };
  for (const Case& c : cases) {
    config.publicHost = c.publicHost;
    Start();
    AddGarden("Apple");
    const std::string answer = Exchange(
        Port(), "GET " + c.absolute + gallery::kListPath +
                    "?page=1&sort=date&rated=1&csum=0 HTTP/1.0\r\n" + c.hostLines + "\r\n");
    const std::string body = answer.substr(answer.find("\r\n\r\n") + 4);
    const std::string host = c.expected == "*" ? Host() : c.expected;
    EXPECT_EQ(Column(body, 0), std::vector<std::string>{host + gallery::kFilesPath + "1"})
        << c.what;
    Stop();
    std::filesystem::remove_all(dataDir);
  }
}

}  // namespace
