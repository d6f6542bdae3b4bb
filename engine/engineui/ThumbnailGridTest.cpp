#include "engine/engineui/ThumbnailGrid.h"

#include "engine/ui2d/ImGuiFrames.h"
#include "utils/net/HttpClientTestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

std::string tallPictureHeader(unsigned width, unsigned height) {
  // The explicit lengths here and below matter: the pieces contain zero bytes, and a string built
  // from a bare literal would stop at the first one.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += std::string("\0\0\0\x0dIHDR", 8);
  for (const unsigned side : {width, height}) {
    // Each side is written as four bytes, highest first: 5000 is 0x1388 and becomes 00 00 13 88.
    // Only zeros follow the header, so the size can be read but there is no picture to decode.
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((side >> shift) & 0xFF);
  }
  png += std::string("\x08\x06\0\0\0", 5);
  png += std::string("\0\0\0\0", 4);
  png += std::string(64, '\0');
  return png;
}

std::size_t linesWith(const LogRecorder& log, const std::string& fragment) {
  std::size_t count = 0;
  // Counts matching lines, so a fragment that occurs twice in one line still adds 1.
  for (const std::string& line : log.lines()) count += line.find(fragment) != std::string::npos;
  return count;
}

bool validUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
    // byte in lead position, such as 0xA9, matches no case and gets 0, which is how a character
    // cut at its front is caught.
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    // Catches a character cut at its end: a lone 0xC3 as the last byte needs two bytes where one
    // is left.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A grid on a client at a stand-in, drawn into ImGui frames of the test's own.
class ThumbnailGridTest : public HttpClientTest {
 protected:
  // The fixture owns the client, so the deleter does nothing; an ordinary shared pointer would
  // delete it a second time.
  std::shared_ptr<MyHttpClient> shared{client.get(), [](MyHttpClient*) {}};
  ImGuiContextScope imgui{ImVec2(1920, 1080)};
  std::unique_ptr<ThumbnailGrid> grid = std::make_unique<ThumbnailGrid>(shared);

  // One frame: replies that arrived, then the grid in a window `width` wide.
  bool frame(float width = 1000.0f, float height = 1000.0f) {
    // Polling first lets a finished download free its slot before the grid draws and looks for
    // more to fetch.
    client->pollEvents(0);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::Begin("grid", nullptr, ImGuiWindowFlags_NoDecoration);
    const bool drawn = grid->render(ImGui::GetContentRegionAvail().x, ImGui::GetContentRegionAvail().y);
    ImGui::End();
    ImGui::EndFrame();
    return drawn;
  }
  std::vector<ThumbnailItem> served(int count, const std::string& prefix = "p") {
    std::vector<ThumbnailItem> items;
    for (int i = 0; i < count; ++i) {
      // Ids come from the prefix and the index alone, so two calls with the same prefix give
      // matching lists, and "p" and "q" share no id.
      const std::string id = prefix + std::to_string(i);
      items.push_back({id, "Project " + id, url("/thumbs/" + id + ".jpg"), nullptr});
    }
    return items;
  }
  std::size_t requestsFor(const std::string& id) {
    std::size_t count = 0;
    // The whole path is compared, so p1 does not also count p10.
    for (const StubRequest& request : server.requests()) count += request.path == "/thumbs/" + id + ".jpg";
    return count;
  }
  void settle() {
    // Twenty frames at 5 ms apart take at least 100 ms: time for a reply to arrive and for a
    // wrongly repeated request to show.
    for (int i = 0; i < 20; ++i) {
      frame();
      std::this_thread::sleep_for(5ms);
    }
  }
};

}  // namespace

TEST(FadeHelperTest, fadeIsLinearOverItsDurationThenHoldsFull) {
  auto now = std::chrono::steady_clock::time_point{};
  FadeHelper fade(1.0f, [&] { return now; });
  // An id without a fade counts as fully shown, so a picture that never started one is not left
  // invisible.
  EXPECT_FLOAT_EQ(fade.updateAlpha("untracked"), 1.0f);
  EXPECT_TRUE(fade.isFadeComplete("untracked"));
  fade.startFade("a");
  const struct {
    std::chrono::milliseconds at;
    float alpha;
  } cases[] = {{0ms, 0.0f}, {250ms, 0.25f}, {500ms, 0.5f}, {999ms, 0.999f}, {1000ms, 1.0f}, {5000ms, 1.0f}};
  const auto start = now;
  for (const auto& c : cases) {
    now = start + c.at;
    // `updateAlpha` comes first because `getAlpha` only reads the value it stored. At 5000 ms the
    // ratio is 5 and must be held at 1.
    EXPECT_NEAR(fade.updateAlpha("a"), c.alpha, 1e-4) << c.at.count() << " ms";
    EXPECT_NEAR(fade.getAlpha("a"), c.alpha, 1e-4);
    EXPECT_EQ(fade.isFadeComplete("a"), c.alpha >= 1.0f);
  }
  fade.startFade("a");
  // Read without an update in between, so `startFade` itself must reset the stored alpha, which
  // was 1 after the last case.
  EXPECT_FLOAT_EQ(fade.getAlpha("a"), 0.0f) << "a restart begins again";
  fade.removeItem("a");
  EXPECT_FALSE(fade.isTracked("a"));
}

TEST_F(ThumbnailGridTest, gridWithoutItemsDrawsNothing) { EXPECT_FALSE(frame()); }

TEST_F(ThumbnailGridTest, shortenedNamesStayValidUtf8AndEndInDots) {
  // ImGui measures text with the current frame's font, so a frame must be open even though nothing
  // is drawn.
  ImGui::NewFrame();
  const float dots = ImGui::CalcTextSize("...").x;
  const std::string cafe = "Caf\xc3\xa9 Racer";
  const float whole = ImGui::CalcTextSize(cafe.c_str()).x;
  EXPECT_EQ(grid->truncateText(cafe, whole), cafe) << "fits unchanged";
  EXPECT_EQ(grid->truncateText("", 0.0f), "");
  EXPECT_EQ(grid->truncateText(cafe, dots), "...") << "not even one character fits";
  // Every width between: never a split "é".
  for (float width = dots; width < whole; width += 0.5f) {
    const std::string label = grid->truncateText(cafe, width);
    ASSERT_TRUE(validUtf8(label)) << width;
    ASSERT_GE(label.size(), 3u);
    EXPECT_EQ(label.substr(label.size() - 3), "...");
    EXPECT_LE(ImGui::CalcTextSize(label.c_str()).x, width + 0.01f) << label;
  }
  const std::string prefix = "Caf\xc3\xa9";
  // The width fits the prefix and the dots exactly, and the last character must still be kept: the
  // limit is inclusive.
  EXPECT_EQ(grid->truncateText(cafe, ImGui::CalcTextSize(prefix.c_str()).x + dots), prefix + "...");
  ImGui::EndFrame();
}

TEST_F(ThumbnailGridTest, columnsFollowTheWidthUnlessFixed) {
  grid->config.autoLoadImages = false;
  grid->setItems(served(4));
  // Four cells of 160 with three gaps of 10 take 670, yet 700 is expected to give three columns
  // and 740 four, so the grid keeps some width back. At 100 there is still one column, and a fixed
  // count of 5 holds although its cells alone would need 800.
  const struct {
    float width;
    int fixed;
    float dpi;
    int columns;
  } cases[] = {{700, 0, 1, 3}, {100, 0, 1, 1}, {740, 0, 1, 4}, {700, 5, 1, 5}, {700, 0, 2, 1}};
  for (const auto& c : cases) {
    // From 740 to 700 the width moves less than the 50 px that refresh the layout, and in the last
    // case it does not move at all, so a change of column count or scale must refresh it too.
    grid->config.columns = c.fixed;
    grid->config.dpiScale = c.dpi;
    client->pollEvents(0);
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImVec2(1800, 900));
    ImGui::Begin("grid");
    EXPECT_TRUE(grid->render(c.width, 0));
    ImGui::End();
    ImGui::EndFrame();
    EXPECT_EQ(grid->getColumns(), c.columns) << c.width << " px, fixed " << c.fixed << ", scale " << c.dpi;
  }
}

TEST_F(ThumbnailGridTest, cellSizeIsKeptUntilTheWidthMovesMoreThan50) {
  grid->config.autoLoadImages = false;
  grid->config.columns = 3;
  grid->setItems(served(6));
  frame(900);
  const ImVec2 first = grid->getCellSize();
  ASSERT_GT(first.x, 0);
  // The height follows the configured 160 x 90 shape, rounded down to a whole pixel.
  EXPECT_FLOAT_EQ(first.y, std::floor(90.0f * first.x / 160.0f));
  frame(940);
  EXPECT_EQ(grid->getCellSize().x, first.x) << "40 px keeps it";
  // 960 is only 20 px from the last frame but 60 from the cached 900, so the comparison must be
  // with the width of the last computation. Shared by three columns, 60 px adds 20 to each.
  frame(960);
  EXPECT_EQ(grid->getCellSize().x, first.x + 20) << "60 px from the cached width recomputes it";
}

TEST_F(ThumbnailGridTest, selectionSurvivesOnlyTheSameIdsInTheSameOrder) {
  // "p1" is present at index 1 in each list below, so when the selection is cleared it is because
  // the list changed, not because the item went.
  const auto base = served(3);
  auto renamed = base;
  renamed[1].name = "Other";
  auto reordered = base;
  std::swap(reordered[0], reordered[2]);
  auto added = base;
  added.push_back(served(4)[3]);
  auto removed = base;
  removed.pop_back();
  const struct {
    const char* what;
    std::vector<ThumbnailItem> items;
    bool kept;
  } cases[] = {{"same ids, new names", renamed, true},
               {"reordered", reordered, false},
               {"one added", added, false},
               {"one removed", removed, false}};
  for (const auto& c : cases) {
    // The order matters: a change of ids clears the selection, so it is set only once the base
    // list is in place.
    grid->setItems(base);
    grid->setSelectedItemId("p1");
    grid->setItems(c.items);
    EXPECT_EQ(grid->getSelectedItemId(), c.kept ? "p1" : "") << c.what;
    EXPECT_EQ(grid->getItems()[1].name, c.items[1].name) << c.what;
  }
}

TEST_F(ThumbnailGridTest, aRefusedPictureIsNotAskedAgainUntilItsItemIsDropped) {
  server.reply("GET", "/thumbs/p0.jpg", StubReply::text(404, "gone"));
  grid->setItems(served(1));
  settle();
  ASSERT_NE(grid->imageData("p0"), nullptr);
  EXPECT_TRUE(grid->imageData("p0")->failed);
  // The cell is drawn in all twenty frames, so one request shows that the failure is remembered.
  EXPECT_EQ(requestsFor("p0"), 1u);
  // Listing another id drops p0's entry along with its failure. No frame is drawn between the two
  // calls, so q0 is never fetched.
  grid->setItems(served(1, "q"));
  grid->setItems(served(1));
  settle();
  EXPECT_EQ(requestsFor("p0"), 2u) << "dropped and listed again";
}

TEST_F(ThumbnailGridTest, atMostEightPicturesAreInFlightAndTheRestFollow) {
  server.setHandler([](const StubRequest&) {
    StubReply reply = StubReply::text(404, "none");
    // The delay holds the slots long enough for the cap to be reached; 30 requests then go out in
    // about four rounds of 8, 8, 8 and 6.
    reply.delay = 150ms;
    return reply;
  });
  grid->setItems(served(30));
  int peak = 0;
  for (int i = 0; i < 400 && server.requestCount() < 30; ++i) {
    // The window has room for all 30 cells, so what holds requests back is the cap and not the
    // scrolling.
    frame(1800, 4000);
    peak = std::max(peak, grid->requestsInFlight());
    std::this_thread::sleep_for(5ms);
  }
  // The first loop stops when the thirtieth request arrives, with replies still outstanding, so
  // this one drains them.
  for (int i = 0; i < 400 && grid->requestsInFlight() > 0; ++i) {
    frame(1800, 4000);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(peak, ThumbnailGrid::kMaxInFlight);
  EXPECT_EQ(server.requestCount(), 30u) << "each fetched once";
  EXPECT_EQ(grid->requestsInFlight(), 0);
}

TEST_F(ThumbnailGridTest, onlyCellsOnScreenAreFetched) {
  grid->setItems(served(200));
  settle();
  // The lower bound keeps a grid that fetches nothing from passing.
  EXPECT_GT(server.requestCount(), 0u);
  EXPECT_LT(server.requestCount(), 60u) << "rows below the window are neither drawn nor fetched";
}

TEST_F(ThumbnailGridTest, anOversizedPictureIsRefusedUnreadWithOneLogLine) {
  server.reply("GET", "/thumbs/p0.jpg", StubReply::text(200, tallPictureHeader(5000, 5000)));
  grid->setItems(served(1));
  settle();
  ASSERT_NE(grid->imageData("p0"), nullptr);
  EXPECT_TRUE(grid->imageData("p0")->failed);
  // Exactly one line after twenty frames: the refusal marks the entry failed and the picture is
  // not tried again.
  EXPECT_EQ(linesWith(ogre.log(), "refused: 5000 x 5000, limit 4096"), 1u);
  EXPECT_EQ(linesWith(ogre.log(), "Failed to create texture"), 0u) << "never handed to a decoder";
}

TEST_F(ThumbnailGridTest, aCompletionForADroppedItemChangesNothing) {
  StubReply late = StubReply::text(200, tallPictureHeader(8, 8));
  late.delay = 200ms;
  server.reply("GET", "/thumbs/p0.jpg", late);
  grid->setItems(served(1));
  frame();
  // The item may be dropped only once its request is on the way; otherwise no completion would
  // come for it.
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == 1; }));
  grid->setItems(served(1, "q"));
  ASSERT_TRUE(pollUntil([&] { return grid->requestsInFlight() == 0; }));
  // A null entry shows that the completion looked the id up without creating it again.
  EXPECT_EQ(grid->imageData("p0"), nullptr);
  EXPECT_EQ(linesWith(ogre.log(), "p0"), 0u);
}

TEST_F(ThumbnailGridTest, aGridDestroyedWithDownloadsInFlightIsNotTouchedByTheirCompletions) {
  StubReply late = StubReply::text(200, tallPictureHeader(8, 8));
  late.delay = 100ms;
  server.setHandler([late](const StubRequest&) { return late; });
  // Five is below the cap of eight, so a single frame sends them all.
  grid->setItems(served(5));
  frame();
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == 5; }));
  grid.reset();
  // The client is polled until it is idle, so the completions run after the grid is gone. Nothing
  // is checked afterwards: the test is that they run without reaching into it.
  ASSERT_TRUE(pollUntil([&] { return !client->hasActiveRequests(); }));
}

TEST_F(ThumbnailGridTest, aClickCallbackThatEmptiesTheGridEndsTheFramesDrawing) {
  grid->config.autoLoadImages = false;
  grid->setItems(served(20));
  int calls = 0;
  grid->setOnItemSelected([&](const std::string& id) {
    ++calls;
    EXPECT_EQ(id, "p0");
    grid->setItems({});
    grid->releaseTextures();
  });
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(40, 40);
  // ImGui finds the hovered window from windows of earlier frames, so one frame passes before the
  // press. Press and release then get a frame each, since the click is reported on release.
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  // The callback empties the list while the first of 20 cells is being drawn, so the grid must
  // stop there and not go on to items that no longer exist.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(grid->getItems().empty());
  EXPECT_FALSE(frame());
}
