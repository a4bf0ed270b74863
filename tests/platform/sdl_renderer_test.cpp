#include "platform/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/headless/memory_store.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sprites.h"
#include "platform/ui.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

using Rgb = std::array<int, 3>;

// A square picture: red left half, blue right half, so placement, flips, rotation and the
// shown part of a fill amount all show in a few pixels.
constexpr char kHalvesSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
    R"(<rect x="0" y="0" width="50" height="100" fill="#ff0000"/>)"
    R"(<rect x="50" y="0" width="50" height="100" fill="#0000ff"/></svg>)";
// A rounded plate with a faint shadow: opaque inside, clear in the corners, as most of the art.
constexpr char kPlateSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
    R"(<rect x="0" y="0" width="100" height="100" rx="20" fill="#00ff00"/></svg>)";
// A backdrop of the output's shape.
constexpr char kBackdropSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="540" height="960" viewBox="0 0 540 960">)"
    R"(<rect x="0" y="0" width="540" height="960" fill="#3322aa"/></svg>)";

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kYellow{1, 1, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};

class SdlRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tenfold_sdl_renderer_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "sprites");
        std::ofstream(dir_ / "sprites" / "halves.svg") << kHalvesSvg;
        std::ofstream(dir_ / "sprites" / "plate.svg") << kPlateSvg;
        std::ofstream(dir_ / "sprites" / "backdrop.svg") << kBackdropSvg;
        // Sprites come from the test's own folder; the font is the one the game ships.
        resources_ = std::make_unique<TextResources>(
            std::vector<fs::path>{dir_, fs::path(TENFOLD_SOURCE_DIR) / "assets"});
        renderer_ = SdlRenderer::CreateOffscreen(540, 960, *resources_);
        ASSERT_NE(renderer_, nullptr);
    }
    void TearDown() override {
        renderer_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static DrawCmd Rect(tf::Rect dst, Color color) {
        DrawCmd cmd;
        cmd.kind = DrawCmd::Kind::Rect;
        cmd.dst = dst;
        cmd.color = color;
        return cmd;
    }
    // Not static like its neighbours, because the command stores the address of halves_. Such a
    // command is valid only while the fixture lives, and all of them share one sprite, so they
    // differ to the cache only in how they are drawn.
    DrawCmd SpriteAt(tf::Rect dst) const {
        DrawCmd cmd;
        cmd.kind = DrawCmd::Kind::Sprite;
        cmd.sprite = &halves_;
        cmd.dst = dst;
        return cmd;
    }
    // Only the corner and the height of the box are set. The width stays 0, so the text's extent
    // has to come from measuring it.
    static DrawCmd Text(std::string text, float px, Vec2 at, Color color) {
        DrawCmd cmd;
        cmd.kind = DrawCmd::Kind::Text;
        cmd.text = std::move(text);
        cmd.fontPx = px;
        cmd.dst = {at.x, at.y, 0, px};
        cmd.color = color;
        return cmd;
    }
    // Pixels are four bytes each in rows without padding, so (5, 5) in a picture 540 wide starts
    // at byte (5 * 540 + 5) * 4 = 10820. Alpha is left out. at() checks only against the whole
    // buffer, so the caller must keep x below the width.
    static Rgb At(const Picture& p, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * p.width + x) * 4;
        return {p.rgba.at(i), p.rgba.at(i + 1), p.rgba.at(i + 2)};
    }
    // Compares channel by channel, so one channel that is too far off fails the match. The slack
    // covers rounding, such as half of 255 coming out as 127 or 128.
    static bool Near(Rgb a, Rgb b, int tolerance = 12) {
        for (int k = 0; k < 3; ++k)
            if (std::abs(a[k] - b[k]) > tolerance) return false;
        return true;
    }

    DrawList StillFrame() const;

    fs::path dir_;
    std::unique_ptr<TextResources> resources_;
    std::unique_ptr<SdlRenderer> renderer_;
    Sprite halves_{"halves", {100, 100}};
    Sprite plate_{"plate", {100, 100}};
    Sprite backdrop_{"backdrop", {540, 960}};
};

TEST_F(SdlRendererTest, DrawsRectsAndSpritesInListOrderWhereAsked) {
    DrawList list;
    list.clearColor = kBlack;
    list.cmds.push_back(Rect({20, 20, 100, 100}, kGreen));
    // Green covers x 20 to 120 and yellow 70 to 170. The probe at x 100 lies in both, so it shows
    // which was drawn last, while the one at x 40 sees green alone.
    list.cmds.push_back(Rect({70, 20, 100, 100}, kYellow));                // over the green's right
    list.cmds.push_back(Rect({20, 140, 100, 100}, kRed.WithAlpha(0.5f)));  // blended on black
    list.cmds.push_back(SpriteAt({200, 20, 80, 80}));
    DrawCmd turned = SpriteAt({300, 20, 80, 80});
    // Half a turn about the middle swaps the colours without moving the square, so a wrong pivot
    // would show as well as a wrong angle.
    turned.angle = 180;
    list.cmds.push_back(turned);
    DrawCmd mirrored = SpriteAt({400, 20, 80, 80});
    // Exchanging the two horizontal picture coordinates mirrors the sprite while its box stays
    // where it was.
    std::swap(mirrored.u0, mirrored.u1);
    list.cmds.push_back(mirrored);
    // A horizontal fill of one half shows only the red half, unstretched.
    DrawCmd half = SpriteAt({200, 140, 40, 80});
    // The box is 40 wide, half of the usual 80, to match half the picture. Red must reach x 240:
    // the probe at 236 is still red and the one at 244 is background. A squeezed whole picture
    // would be blue at 236.
    half.u1 = 0.5f;
    list.cmds.push_back(half);
    // Half-transparent and tinted, over a white rect.
    list.cmds.push_back(Rect({300, 140, 80, 80}, kWhite));
    DrawCmd faded = SpriteAt({300, 140, 80, 80});
    // Half red over white keeps red at 255 and leaves green and blue at about 128, hence (255,
    // 128, 128) on the left and its counterpart on the right.
    faded.color = kWhite.WithAlpha(0.5f);
    list.cmds.push_back(faded);
    // Large: rasterised at a bigger size, still the same picture.
    list.cmds.push_back(SpriteAt({20, 300, 400, 400}));

    Picture shot;
    ASSERT_TRUE(renderer_->Capture(list, shot));
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);
    // Probes sit a few pixels away from edges, where smoothing could mix two colours. The large
    // sprite spans x 20 to 420, so its colours meet at 220, and 215 and 225 test either side of
    // that.
    const struct {
        const char* what;
        int x, y;
        Rgb rgb;
    } cases[] = {
        {"clear colour", 5, 5, {0, 0, 0}},
        {"rect", 40, 70, {0, 255, 0}},
        {"later rect on top", 100, 70, {255, 255, 0}},
        {"half-transparent rect", 70, 190, {128, 0, 0}},
        {"sprite left", 215, 60, {255, 0, 0}},
        {"sprite right", 265, 60, {0, 0, 255}},
        {"left of the sprite", 196, 60, {0, 0, 0}},
        {"below the sprite", 240, 104, {0, 0, 0}},
        {"turned left", 315, 60, {0, 0, 255}},
        {"turned right", 365, 60, {255, 0, 0}},
        {"mirrored left", 415, 60, {0, 0, 255}},
        {"mirrored right", 465, 60, {255, 0, 0}},
        {"fill start", 205, 180, {255, 0, 0}},
        {"fill end", 236, 180, {255, 0, 0}},
        {"past the fill", 244, 180, {0, 0, 0}},
        {"faded left", 315, 180, {255, 128, 128}},
        {"faded right", 365, 180, {128, 128, 255}},
        {"large top left", 25, 305, {255, 0, 0}},
        {"large bottom right", 415, 695, {0, 0, 255}},
        {"large middle", 215, 500, {255, 0, 0}},
        {"large past middle", 225, 500, {0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rgb got = At(shot, c.x, c.y);
        EXPECT_TRUE(Near(got, c.rgb)) << got[0] << "," << got[1] << "," << got[2];
    }
}

// Measuring and drawing have to agree, since layout relies on the measured box. Both failures are
// looked for: ink outside the box, and no ink near its far end.
TEST_F(SdlRendererTest, DrawsTextInsideItsMeasuredBoxInItsColour) {
    const std::string label = "Level 10";
    const float px = 40;
    const Vec2 size = renderer_->MeasureText(label, px);
    ASSERT_GT(size.x, px);
    EXPECT_EQ(size.y, px);

    // The same label in two colours, then with an outline: a cache keyed without the colour,
    // or text drawn wider than measured, shows here.
    for (const Color color : {kWhite, kRed}) {
        SCOPED_TRACE(color == kWhite ? "white" : "red");
        DrawList list;
        list.clearColor = kBlack;
        list.cmds.push_back(Text(label, px, {50, 50}, color));
        Picture shot;
        ASSERT_TRUE(renderer_->Capture(list, shot));
        // The red channel decides whether a pixel is lit, because it is full in both white and red
        // text. One scan therefore serves both colours, and faint edge pixels below 128 are
        // ignored.
        int lit = 0, litNearEnd = 0, litOutside = 0, offColour = 0;
        for (int y = 30; y < 110; ++y) {
            for (int x = 30; x < 50 + static_cast<int>(size.x) + 30; ++x) {
                const Rgb p = At(shot, x, y);
                if (p[0] < 128) continue;
                ++lit;
                if (x > 50 + size.x * 0.85f) ++litNearEnd;
                // Glyphs may overhang a little, so the box is widened by 2 pixels at the sides and
                // 6 above and below before ink counts as outside.
                if (x < 48 || x > 50 + size.x + 2 || y < 44 || y > 50 + px + 6) ++litOutside;
                // Red text has almost no green or blue. White glyphs reused from the first pass
                // would have plenty of both and be counted here.
                if (color == kRed && (p[1] > 40 || p[2] > 40)) ++offColour;
            }
        }
        EXPECT_GT(lit, 200);
        EXPECT_GT(litNearEnd, 0) << "drawn narrower than measured";
        EXPECT_EQ(litOutside, 0);
        EXPECT_EQ(offColour, 0);
    }

    DrawList outlined;
    // Mid grey is about 128, far more than the tolerance of 20 from both white and black, so the
    // background adds to neither count.
    outlined.clearColor = {0.5f, 0.5f, 0.5f, 1};
    DrawCmd cmd = Text(label, px, {50, 50}, kWhite);
    cmd.outline = kBlack;
    cmd.outlinePx = 3;
    outlined.cmds.push_back(cmd);
    Picture shot;
    ASSERT_TRUE(renderer_->Capture(outlined, shot));
    int white = 0, black = 0;
    for (int y = 40; y < 100; ++y)
        for (int x = 40; x < 60 + static_cast<int>(size.x); ++x) {
            const Rgb p = At(shot, x, y);
            white += Near(p, {255, 255, 255}, 20);
            black += Near(p, {0, 0, 0}, 20);
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, 100);
}

// Each row changes either the text or the size, and the comparison is strict, so the empty text
// must measure narrower than a single letter.
TEST_F(SdlRendererTest, MeasuredWidthGrowsWithTheTextAndTheSize) {
    const struct {
        const char* narrow;
        float narrowPx;
        const char* wide;
        float widePx;
    } cases[] = {
        {"1", 30, "100", 30},     {"100", 30, "10000", 30}, {"Play", 20, "Play", 40},
        {"Play", 40, "Play", 80}, {"", 30, "A", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.narrow) + " / " + c.wide);
        EXPECT_LT(renderer_->MeasureText(c.narrow, c.narrowPx).x,
                  renderer_->MeasureText(c.wide, c.widePx).x);
    }
    // Twice the size, about twice the width (hinting moves it a little).
    const float ratio = renderer_->MeasureText("Play", 80).x / renderer_->MeasureText("Play", 40).x;
    EXPECT_NEAR(ratio, 2.0f, 0.15f);
    // Japanese has a width whether or not a Japanese font is installed.
    EXPECT_GT(renderer_->MeasureText("レベル", 30).x, 30);
}

TEST_F(SdlRendererTest, SavedPngReadsBackAtTheOutputSize) {
    // The renderer was created at 540 by 960. Both the captured picture and the saved file must
    // follow the new size.
    renderer_->SetOutputSize(270, 480);
    DrawList list;
    list.clearColor = kBlack;
    list.cmds.push_back(Rect({10, 10, 50, 50}, kGreen));
    list.cmds.push_back(SpriteAt({100, 100, 60, 60}));
    Picture shot;
    ASSERT_TRUE(renderer_->Capture(list, shot));
    ASSERT_EQ(shot.width, 270);
    ASSERT_EQ(shot.height, 480);

    const fs::path file = dir_ / "shot.png";
    ASSERT_TRUE(renderer_->SavePng(shot, file.string()));
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // This format is red, green, blue, alpha in byte order on every platform, the same layout as
    // Picture, which is what allows a direct comparison.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 270);
    EXPECT_EQ(rgba->h, 480);
    Picture back{rgba->w, rgba->h, {}};
    // SDL may pad its rows, so the step from row to row is pitch, while only the w * 4 bytes of
    // real pixels are copied.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        back.rgba.insert(back.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    // PNG is lossless, so the bytes must match exactly, alpha included, without a tolerance.
    EXPECT_EQ(back.rgba, shot.rgba);

    // The picture claims 4 by 4 pixels, which needs 64 bytes, but holds none. Saving must refuse
    // it rather than read past the buffer.
    EXPECT_FALSE(renderer_->SavePng(Picture{4, 4, {}}, (dir_ / "bad.png").string()));
}

TEST_F(SdlRendererTest, MissingSpriteIsLoggedOnceAndSkipped) {
    auto log = std::make_shared<CaptureSink>();
    Log::AddSink(log);
    Sprite missing{"no_such_picture", {100, 100}};
    DrawList list;
    list.clearColor = kBlack;
    DrawCmd cmd = SpriteAt({10, 10, 50, 50});
    cmd.sprite = &missing;
    list.cmds.push_back(cmd);
    list.cmds.push_back(Rect({100, 10, 50, 50}, kGreen));
    Picture shot;
    // Three frames ask for the same missing picture, so a message logged per frame would be
    // counted three times. Each capture must still succeed.
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(renderer_->Capture(list, shot));
    Log::RemoveSink(log);

    int errors = 0;
    for (const auto& line : log->lines())
        errors +=
            line.level == LogLevel::Error && line.text.find("no_such_picture") != std::string::npos;
    EXPECT_EQ(errors, 1);
    // The missing sprite leaves the background untouched, and the rect after it shows that the
    // rest of the list was still drawn.
    EXPECT_TRUE(Near(At(shot, 30, 30), {0, 0, 0}));
    EXPECT_TRUE(Near(At(shot, 125, 35), {0, 255, 0}));
}

TEST_F(SdlRendererTest, SizesPastAnyScreenAreHeldBeforeTheyBecomePixels) {
    // A damaged text can ask for any size; as a whole number of pixels it would overflow.
    const float kInf = std::numeric_limits<float>::infinity();
    // The first value is finite but far beyond an int. The others are the two infinities and a
    // value that is not a number, which slips through simple comparisons with a limit.
    for (float px : {1e38f, kInf, -kInf, std::nanf("")}) {
        SCOPED_TRACE(px);
        DrawList list;
        list.cmds.push_back(SpriteAt({10, 10, px, px}));
        list.cmds.push_back(Text("Big", px, {10, 10}, kRed));
        // The text has an ordinary size here, so that the outline width alone is out of range.
        DrawCmd outlined = Text("Outlined", 40, {10, 200}, kRed);
        outlined.outline = kBlack;
        outlined.outlinePx = px;
        list.cmds.push_back(outlined);
        Picture shot;
        EXPECT_TRUE(renderer_->Capture(list, shot));
        // A width that is not a number fails this check too, since every ordered comparison with
        // it is false.
        EXPECT_GE(renderer_->MeasureText("Big", px).x, 0);
    }
}

TEST_F(SdlRendererTest, NeighbouringSpritesDrawnTogetherKeepAPictureEach) {
    // Two sprites next to each other in memory, drawn at sizes whose low bits differ as their
    // addresses do: a key that mixed address and size weakly gave both one cache entry, so
    // each frame remade both.
    std::vector<Sprite> sprites(16, Sprite{"halves", {100, 100}});
    // Looks for two neighbours whose addresses differ only in the low seven bits. The vector must
    // not grow afterwards, because the commands keep pointers into it.
    const auto address = [&](size_t i) { return reinterpret_cast<uintptr_t>(&sprites[i]); };
    size_t a = 0, b = 1;
    while (b + 1 < sprites.size() && (address(a) ^ address(b)) >= 128) ++a, ++b;
    const int apart = static_cast<int>(address(a) ^ address(b));
    ASSERT_LT(apart, 128);
    // The sides are chosen so that sideA ^ sideB equals the difference of the addresses. If that
    // is 64, the sides are 100 and 100 ^ 64 = 36, and address ^ side is the same for both sprites.
    // A difference of exactly 100 would give a side of 0, so 101 is used then.
    const int sideA = apart == 100 ? 101 : 100, sideB = sideA ^ apart;
    DrawList list;
    for (auto [i, side] : {std::pair{a, sideA}, std::pair{b, sideB}}) {
        DrawCmd cmd = SpriteAt({0, 0, static_cast<float>(side), static_cast<float>(side)});
        cmd.sprite = &sprites[i];
        list.cmds.push_back(cmd);
    }
    Picture shot;
    // The second capture repeats the first, so an entry that was pushed out or made twice shows in
    // the count below.
    ASSERT_TRUE(renderer_->Capture(list, shot));
    ASSERT_TRUE(renderer_->Capture(list, shot));
    EXPECT_EQ(renderer_->CachedSprites(), 2u);
}

TEST_F(SdlRendererTest, AScreenshotThatCannotBeWrittenIsAFailure) {
    Picture shot;
    ASSERT_TRUE(renderer_->Capture(DrawList{}, shot));
    // A full disk: the file opens, the write fails.
    EXPECT_FALSE(renderer_->SavePng(shot, "/dev/full"));
    // A folder cannot be opened as a file, so this fails at the open, not the write. The good path
    // afterwards proves that the picture itself was fit to save.
    EXPECT_FALSE(renderer_->SavePng(shot, dir_.string()));
    EXPECT_TRUE(renderer_->SavePng(shot, (dir_ / "ok.png").string()));
}

// What each kind of draw costs in pixels, and which of them blend: a picture whose decoded
// pixels are all opaque is drawn unblended when it is drawn plainly and unfaded; nothing under an
// opaque cover of the whole output is drawn (nor the clear, under a backdrop), nor anything off
// the output.
TEST_F(SdlRendererTest, PixelsFilledAndBlendedFollowOpacityCoversAndTheOutput) {
    constexpr double kScreen = 540.0 * 960.0, kBox = 100.0 * 100.0;
    const tf::Rect box{10, 10, 100, 100}, whole{0, 0, 540, 960};
    auto sprite = [&](const Sprite& s, tf::Rect dst, Color color = kWhite, float angle = 0) {
        DrawCmd cmd = SpriteAt(dst);
        cmd.sprite = &s;
        cmd.color = color;
        cmd.angle = angle;
        return cmd;
    };
    const struct {
        const char* what;
        std::vector<DrawCmd> cmds;
        double filled, blended;
    } cases[] = {
        {"opaque picture", {sprite(halves_, box)}, kScreen + kBox, 0},
        {"opaque picture faded",
         {sprite(halves_, box, kWhite.WithAlpha(0.5f))},
         kScreen + kBox,
         kBox},
        {"opaque picture turned", {sprite(halves_, box, kWhite, 30)}, kScreen + kBox, kBox},
        {"picture with clear corners", {sprite(plate_, box)}, kScreen + kBox, kBox},
        {"opaque rect", {Rect(box, kGreen)}, kScreen + kBox, 0},
        {"rect half off the output",
         {Rect({490, 10, 100, 100}, kGreen.WithAlpha(0.5f))},
         kScreen + kBox / 2,
         kBox / 2},
        {"draws wholly off the output",
         {Rect({-200, 10, 100, 100}, kGreen), sprite(plate_, {10, 1000, 100, 100})},
         kScreen,
         0},
        // A backdrop: the clear and what came before it are not drawn.
        {"under an opaque backdrop",
         {Rect(box, kRed.WithAlpha(0.5f)), sprite(backdrop_, whole), sprite(plate_, box)},
         kScreen + kBox,
         kBox},
        {"under a translucent backdrop",
         {Rect(box, kRed), sprite(plate_, whole)},
         2 * kScreen + kBox,
         kScreen},
        // The fader: drawn as the clear colour.
        {"under an opaque full-screen rect",
         {sprite(plate_, box), Rect(whole, kBlack)},
         kScreen,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        list.clearColor = kBlack;
        list.cmds = c.cmds;
        Picture shot;
        // Twice: a cover is known opaque once its picture has been made.
        ASSERT_TRUE(renderer_->Capture(list, shot));
        ASSERT_TRUE(renderer_->Capture(list, shot));
        EXPECT_NEAR(renderer_->LastFramePixels().filled, c.filled, 1);
        EXPECT_NEAR(renderer_->LastFramePixels().blended, c.blended, 1);
    }
    // Unblended, an opaque picture still shows as drawn over what lies under it.
    DrawList list;
    list.clearColor = kBlack;
    list.cmds = {Rect(box, kGreen), sprite(halves_, box)};
    Picture shot;
    ASSERT_TRUE(renderer_->Capture(list, shot));
    EXPECT_TRUE(Near(At(shot, 20, 60), {255, 0, 0}));
    EXPECT_TRUE(Near(At(shot, 100, 60), {0, 0, 255}));
}

// The still layers at the front of a frame are drawn into their picture once they have held
// for two frames, shown from it while they hold, drawn again after any of them changes, after a
// resize and after the renderer lost its pictures; a still draw further on joins them where
// nothing between is drawn over it. Every frame shows exactly what drawing it all each frame
// shows.
// A frame of still layers under a few draws, and still draws further on that can and cannot
// join them.
DrawList SdlRendererTest::StillFrame() const {
    auto still = [](DrawCmd cmd) {
        cmd.staticLayer = true;
        return cmd;
    };
    DrawList list;
    list.clearColor = Color::Hex(0x1B1446);
    DrawCmd backdrop = SpriteAt({-20, 0, 580, 960});
    backdrop.u0 = 0.1f;
    list.cmds.push_back(still(backdrop));
    list.cmds.push_back(still(Rect({30, 40, 300, 300}, kWhite.WithAlpha(0.3f))));
    DrawCmd cell = SpriteAt({40.5f, 50.25f, 47.5f, 47.5f});
    cell.sprite = &plate_;
    for (int i = 0; i < 5; ++i, cell.dst.x += 50) list.cmds.push_back(still(cell));
    list.cmds.push_back(Rect({60, 60, 200, 80}, kRed.WithAlpha(0.6f)));
    list.cmds.push_back(Text("12", 40, {100, 400}, kYellow));
    // A plate of a top bar, and a button over the red rect, which must stay over it.
    list.cmds.push_back(still(Rect({300.5f, 5, 200, 50}, kGreen.WithAlpha(0.5f))));
    DrawCmd button = SpriteAt({70, 70, 40, 40});
    button.sprite = &plate_;
    list.cmds.push_back(still(button));
    list.cmds.push_back(Text("7", 30, {320, 10}, kWhite));
    return list;
}

TEST_F(SdlRendererTest, StillLayersAreDrawnOnceAndShowTheSamePicture) {
    DrawList list = StillFrame();

    auto expectSameAsUncached = [&](const char* when) {
        SCOPED_TRACE(when);
        renderer_->setStillLayers(false);
        Picture direct, cached;
        ASSERT_TRUE(renderer_->Capture(list, direct));
        renderer_->setStillLayers(true);
        const size_t before = renderer_->LayerRedraws();
        for (int frame = 0; frame < 4; ++frame) ASSERT_TRUE(renderer_->Capture(list, cached));
        EXPECT_EQ(renderer_->LayerRedraws(), before + 1);
        EXPECT_EQ(cached.rgba, direct.rgba);
        // Shown from the pictures: one opaque screen, then the red rect, the button and the
        // labels; the bar's plate is not drawn again.
        const Vec2 out = renderer_->OutputSize();
        const double over = renderer_->LastFramePixels().filled - out.x * out.y;
        EXPECT_GT(over, 200 * 80 + 40 * 40);
        EXPECT_LT(over, 200 * 80 + 40 * 40 + 200 * 50);
    };
    expectSameAsUncached("first frames");

    // What is drawn over the layers changes freely.
    const size_t redraws = renderer_->LayerRedraws();
    Picture shot;
    list.cmds[8].text = "13";
    ASSERT_TRUE(renderer_->Capture(list, shot));
    EXPECT_EQ(renderer_->LayerRedraws(), redraws);

    // A cell changes: drawn direct while it may still be moving, then kept again.
    list.cmds[3].color = kYellow;
    ASSERT_TRUE(renderer_->Capture(list, shot));
    EXPECT_EQ(renderer_->LayerRedraws(), redraws);
    expectSameAsUncached("after a layer changed");

    renderer_->PicturesLost(false);
    ASSERT_TRUE(renderer_->Capture(list, shot));
    EXPECT_EQ(renderer_->LayerRedraws(), redraws + 2);
    renderer_->PicturesLost(true);
    expectSameAsUncached("after every texture was lost");

    renderer_->SetOutputSize(600, 400);
    expectSameAsUncached("after a resize");

    // A popup at rest: its dim and the game under it come from the picture too, once they have
    // stayed the same for a while; only the panel is drawn.
    list.cmds.push_back(Rect({0, 0, 600, 400}, kBlack.WithAlpha(0.72f)));
    list.cmds.push_back(Rect({100, 100, 200, 100}, kWhite));
    renderer_->setStillLayers(false);
    Picture direct;
    ASSERT_TRUE(renderer_->Capture(list, direct));
    renderer_->setStillLayers(true);
    for (int frame = 0; frame < 15; ++frame) ASSERT_TRUE(renderer_->Capture(list, shot));
    EXPECT_EQ(shot.rgba, direct.rgba);
    EXPECT_NEAR(renderer_->LastFramePixels().filled, 600 * 400 + 200 * 100, 1);
}

// ---- sprites made ahead ----

// Waits (in real time, as the worker runs) until everything asked for ahead is ready.
bool AllPrepared(Renderer& renderer) {
    // The limit turns a worker that got stuck into a failed test instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Frames make the rasterised pictures into textures, as a window's would.
    Picture frame;
    // The comma operator runs a capture before every reading of the progress. Without those frames
    // the progress would not reach 1, since pictures count as ready once they are textures.
    while (renderer.Capture(DrawList{}, frame), renderer.PrepareProgress() < 1) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A game on the offscreen renderer with pictures made ahead: scene "red" and scene "green"
// each fill the screen with their colour, and a lasting popup (hidden until shown) has a blue
// card in the middle.
class PreparedScenesTest : public SdlRendererTest {
  protected:
    // The base class supplies the folder, and its renderer is replaced by one that the engine will
    // own.
    void SetUp() override {
        SdlRendererTest::SetUp();
        renderer_.reset();
        for (auto [name, colour] :
             {std::pair{"red", "#ff0000"}, {"green", "#00ff00"}, {"blue", "#0000ff"}})
            std::ofstream(dir_ / "sprites" / (std::string(name) + ".svg"))
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                << R"(<rect width="100" height="100" fill=")" << colour << R"("/></svg>)";
        EngineServices services;
        services.store = std::make_unique<MemoryKeyValueStore>();
        services.audio = std::make_unique<LoggingAudioDevice>();
        services.resources = std::make_unique<TextResources>(std::vector<fs::path>{dir_});
        // The renderer gets the resources while they are still in services. Moving services later
        // moves the owning pointer and not the object, so what the renderer was given stays valid.
        auto sdl = SdlRenderer::CreateOffscreen(540, 960, *services.resources);
        ASSERT_NE(sdl, nullptr);
        sdl->setPrepareAhead(true);
        // Taken before ownership moves to the engine, this plain pointer is valid only until
        // engine_ is reset.
        sdl_ = sdl.get();
        services.renderer = std::move(sdl);
        engine_ = std::make_unique<Engine>(std::move(services), Vec2{540, 960});
        for (const char* colour : {"red", "green"})
            engine_->RegisterScene(colour, [this, colour](Engine& e) {
                // Only the red scene makes the popup, so a test that wants it must load red first.
                // The conversion to std::string compares the text rather than two pointers.
                if (colour == std::string("red")) MakePopup(e);
                GameObject* canvas = e.CreateObject("Canvas");
                canvas->AddComponent<Canvas>();
                GameObject* back = e.CreateObject("back", canvas);
                back->AddComponent<RectTransform>()->Stretch();
                back->AddComponent<Image>()->sprite = e.sprites().Get(colour);
            });
    }
    void TearDown() override {
        // The engine owns the renderer and the resources, so it goes first, before the base class
        // deletes the folder.
        engine_.reset();
        SdlRendererTest::TearDown();
    }
    // The popup sits on a canvas of its own, sorted above the scene and kept across scene loads.
    // Its card is 400 square and centred on a 540 by 960 screen, so it leaves the corner at (20,
    // 20) to the scene.
    void MakePopup(Engine& e) {
        GameObject* canvas = e.CreateObject("Popups");
        canvas->AddComponent<Canvas>()->sortingOrder = 1;
        e.DontDestroyOnLoad(canvas);
        GameObject* card = e.CreateObject("card", canvas);
        card->AddComponent<RectTransform>()->SetAnchor({0.5f, 0.5f}, {0, 0}, {400, 400});
        card->AddComponent<Image>()->sprite = e.sprites().Get("blue");
        card->SetActive(false);
        card_ = card;
    }
    // Rebuilds the draw list without a tick, so a change made just before, such as showing the
    // card, appears in this very picture.
    Picture Shot() {
        engine_->BuildDrawList();
        Picture shot;
        EXPECT_TRUE(sdl_->Capture(engine_->lastDrawList(), shot));
        return shot;
    }

    std::unique_ptr<Engine> engine_;
    SdlRenderer* sdl_ = nullptr;
    Ref<GameObject> card_;
};

TEST_F(PreparedScenesTest, AHiddenPopupIsReadyBeforeItShowsAndASceneChangeDropsTheOldScene) {
    engine_->LoadScene("red");
    ASSERT_TRUE(AllPrepared(*sdl_));
    engine_->Tick(1.0 / 60);
    EXPECT_EQ(sdl_->CachedSprites(), 2u) << "the scene's picture and the hidden popup's";

    engine_->LoadScene("green");
    engine_->Tick(1.0 / 60);
    ASSERT_TRUE(AllPrepared(*sdl_));
    EXPECT_EQ(sdl_->CachedSprites(), 2u) << "green and the popup's blue; red is gone";

    // With the files gone, only pictures made ahead can be drawn.
    fs::remove_all(dir_ / "sprites");
    ASSERT_TRUE(card_);
    card_->SetActive(true);
    const Picture shot = Shot();
    EXPECT_TRUE(Near(At(shot, 270, 480), {0, 0, 255})) << "the popup's first frame";
    EXPECT_TRUE(Near(At(shot, 20, 20), {0, 255, 0})) << "the new scene";
}

TEST_F(PreparedScenesTest, UnderTheFaderAPictureStillBeingMadeIsLeftOutOfTheFrame) {
    engine_->LoadScene("red");
    ASSERT_TRUE(AllPrepared(*sdl_));
    SpriteRef green = engine_->sprites().Get("green");
    DrawList upcoming;
    DrawCmd cmd;
    cmd.sprite = green;
    cmd.dst = {0, 0, 540, 960};
    upcoming.cmds.push_back(cmd);
    DrawList frame = upcoming;
    // The see-through black rect over the whole screen is the veil. It keeps 70% of what lies
    // below, so full green becomes 255 * 0.7, about 179.
    frame.cmds.push_back(Rect({0, 0, 540, 960}, kBlack.WithAlpha(0.3f)));
    // Many pictures ahead of green keep the worker busy while the veiled frame is drawn.
    DrawList busy;
    for (int px = 600; px < 2400; px += 40) {
        DrawCmd big = cmd;
        big.sprite = &halves_;
        big.dst = {0, 0, static_cast<float>(px), static_cast<float>(px)};
        busy.cmds.push_back(big);
    }
    std::ofstream(dir_ / "sprites" / "halves.svg") << kHalvesSvg;
    // Order matters: the 45 large pictures are queued first, so green is still waiting when the
    // frame is captured.
    sdl_->Prepare(busy);
    sdl_->Prepare(upcoming);
    Picture shot;
    ASSERT_TRUE(sdl_->Capture(frame, shot));
    // The wide tolerance is deliberate. Green under the veil would be 179, which is 76 from 255
    // and within 80, so a green drawn too early would match and fail the test.
    EXPECT_FALSE(Near(At(shot, 20, 20), {0, 255, 0}, 80)) << "not made on the frame";
    ASSERT_TRUE(AllPrepared(*sdl_));
    ASSERT_TRUE(sdl_->Capture(frame, shot));
    EXPECT_TRUE(Near(At(shot, 20, 20), {0, 179, 0}, 16)) << "drawn once ready, under the veil";
}

TEST_F(PreparedScenesTest, AnEffectThatGrowsIsReadyAtEverySizeOnTheWay) {
    DrawCmd burst;
    burst.sprite = engine_->sprites().Get("green");
    burst.dst = {0, 0, 100, 100};
    burst.growTo = 1.5f;
    DrawList upcoming;
    upcoming.cmds.push_back(burst);
    sdl_->Prepare(upcoming);
    ASSERT_TRUE(AllPrepared(*sdl_));
    // Two pictures would cover just the start and the end of the growth. A third means that sizes
    // in between were made too.
    EXPECT_GT(sdl_->CachedSprites(), 2u) << "more than one size between 100 and 150 px";

    // With the file gone, only pictures made ahead can be drawn.
    fs::remove_all(dir_ / "sprites");
    // Offscreen pictures are made at the exact size drawn, so the ends are checked here; on a
    // GPU the sizes between fall in the buckets made on the way.
    for (float px : {100.0f, 150.0f}) {
        DrawList frame;
        DrawCmd at = burst;
        at.dst = {0, 0, px, px};
        frame.cmds.push_back(at);
        Picture shot;
        ASSERT_TRUE(sdl_->Capture(frame, shot));
        // The probe is 4 pixels inside the far corner, at 96 or 146, so the picture must fill the
        // whole box at that size.
        EXPECT_TRUE(Near(At(shot, static_cast<int>(px) - 4, static_cast<int>(px) - 4), {0, 255, 0}))
            << "drawn " << px << " px wide";
    }
}

// A scene asks for dozens of pictures at once; a frame turns only a few of them into textures
// (here one, on a budget of nothing), and the pictures it draws itself at once.
TEST_F(SdlRendererTest, PreparedPicturesBecomeTexturesAFewPerFrameAndTheOnesDrawnAtOnce) {
    renderer_->setPrepareAhead(true);
    renderer_->setTextureBudget(0);
    DrawList upcoming;
    for (int px = 100; px <= 600; px += 100)
        upcoming.cmds.push_back(SpriteAt({0, 0, 1.0f * px, 1.0f * px}));
    renderer_->Prepare(upcoming);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (renderer_->CachedSprites() < 6u && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(renderer_->CachedSprites(), 6u);
    EXPECT_EQ(renderer_->SpriteTextures(), 0u) << "rasterised, not yet textures";
    EXPECT_LT(renderer_->PrepareProgress(), 1) << "ready once they are textures";

    // With the file gone, only pictures made ahead can be drawn.
    fs::remove_all(dir_ / "sprites");
    DrawList frame;
    frame.cmds.push_back(upcoming.cmds.back());
    Picture shot;
    ASSERT_TRUE(renderer_->Capture(frame, shot));
    EXPECT_TRUE(Near(At(shot, 150, 300), {255, 0, 0}));
    EXPECT_TRUE(Near(At(shot, 450, 300), {0, 0, 255}));
    EXPECT_EQ(renderer_->SpriteTextures(), 2u) << "the one drawn and one more";
    // With no share left a frame still moves on by a band of rows.
    for (int i = 0; i < 40 && renderer_->PrepareProgress() < 1; ++i)
        ASSERT_TRUE(renderer_->Capture({}, shot));
    EXPECT_EQ(renderer_->SpriteTextures(), 6u);
    EXPECT_EQ(renderer_->PrepareProgress(), 1);
}

// A large picture goes into its texture a band of rows a frame; every frame meanwhile draws the
// sprite from its picture of the size before (never a gap), and it ends sharp, the stand-in gone.
TEST_F(SdlRendererTest, ALargePictureGoesInOverSeveralFramesNeverMissingThenSharp) {
    renderer_->setPrepareAhead(true);
    auto at = [&](float px) {
        DrawList list;
        list.cmds.push_back(SpriteAt({0, 0, px, px}));
        return list;
    };
    const DrawList before = at(200), after = at(540);
    Picture shot;
    renderer_->Trim(before);
    renderer_->Prepare(before);
    ASSERT_TRUE(AllPrepared(*renderer_));
    renderer_->setTextureBudget(0);
    renderer_->Trim(after);
    renderer_->Prepare(after);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (renderer_->CachedSprites() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(renderer_->CachedSprites(), 2u) << "the new size rasterised beside the old";
    fs::remove_all(dir_ / "sprites");  // nothing can be made on a frame now

    const size_t made = renderer_->SpritesMadeOnTheFrame();
    int frames = 0;
    while (renderer_->PrepareProgress() < 1 && frames < 40) {
        ++frames;
        ASSERT_TRUE(renderer_->Capture(after, shot));
        EXPECT_TRUE(Near(At(shot, 130, 270), {255, 0, 0}) && Near(At(shot, 410, 270), {0, 0, 255}))
            << "frame " << frames << " shows the sprite whole";
    }
    EXPECT_GT(frames, 1) << "the 540-row picture went in at once";
    EXPECT_EQ(renderer_->PrepareProgress(), 1);
    EXPECT_EQ(renderer_->SpritesMadeOnTheFrame(), made) << "neither made nor waited for on a frame";
    EXPECT_EQ(renderer_->CachedSprites(), 1u) << "the stand-in goes once the new one is whole";
    ASSERT_TRUE(renderer_->Capture(after, shot));
    EXPECT_TRUE(Near(At(shot, 130, 270), {255, 0, 0}) && Near(At(shot, 410, 270), {0, 0, 255}));
}

TEST_F(PreparedScenesTest, APictureStillBeingMadeAfterAResizeIsStoodInForByTheSpritesLastOne) {
    auto at = [&](float px) {
        DrawList list;
        list.cmds.push_back(SpriteAt({0, 0, px, px}));
        return list;
    };
    const DrawList before = at(200), after = at(300);
    sdl_->Trim(before);
    sdl_->Prepare(before);
    ASSERT_TRUE(AllPrepared(*sdl_));
    // Large pictures asked for ahead of the new size keep the workers busy while it is drawn.
    DrawList upcoming;
    // Nine large pictures, from 1200 to 2000, go ahead of the 300 px one in the queue. At the end
    // the cache must hold those nine and the new one, which is busy + 1.
    for (int px = 1200; px <= 2000; px += 100) {
        DrawCmd big = SpriteAt({0, 0, 1.0f * px, 1.0f * px});
        big.sprite = engine_->sprites().Get("red");
        upcoming.cmds.push_back(big);
    }
    const size_t busy = upcoming.cmds.size();
    upcoming.cmds.push_back(after.cmds[0]);
    sdl_->Trim(upcoming);
    sdl_->Prepare(upcoming);
    const size_t made = sdl_->SpritesMadeOnTheFrame();
    Picture shot;
    ASSERT_TRUE(sdl_->Capture(after, shot));
    EXPECT_EQ(sdl_->SpritesMadeOnTheFrame(), made) << "neither made nor waited for on the frame";
    // At x 280 the 200 px picture would be missing if drawn at its own size, so blue there shows
    // that it was stretched to 300.
    EXPECT_TRUE(Near(At(shot, 20, 150), {255, 0, 0}) && Near(At(shot, 280, 150), {0, 0, 255}))
        << "the sprite at its new size, from its 200 px picture until the 300 px one is made";
    ASSERT_TRUE(AllPrepared(*sdl_));
    ASSERT_TRUE(sdl_->Capture(after, shot));
    EXPECT_EQ(sdl_->SpritesMadeOnTheFrame(), made);
    EXPECT_EQ(sdl_->CachedSprites(), busy + 1) << "the stand-in goes once the new one is made";
}

TEST_F(PreparedScenesTest, ADragThroughManyWindowSizesNeitherFillsTheCacheNorStallsAFrame) {
    engine_->LoadScene("red");
    engine_->Tick(1.0 / 60);
    ASSERT_TRUE(AllPrepared(*sdl_));
    const size_t made = sdl_->SpritesMadeOnTheFrame();
    // The engine's screen follows the drag; the offscreen picture keeps its size, which is
    // all the frames need here.
    for (int i = 1; i <= 12; ++i) {
        // The width grows while the height shrinks, up to 816 by 756 at the last step, so every
        // step asks for sizes not seen before.
        engine_->setScreenSize({540.0f + 23 * i, 960.0f - 17 * i});
        engine_->Tick(1.0 / 60);
        const Picture shot = Shot();
        EXPECT_TRUE(Near(At(shot, 20, 20), {255, 0, 0})) << "the scene shows at size " << i;
        EXPECT_LE(sdl_->CachedSprites(), 4u)
            << "the scene's and the popup's pictures and one stand-in each, at size " << i;
    }
    // Back where the drag started, then at rest.
    engine_->setScreenSize({540, 960});
    engine_->Tick(1.0 / 60);
    Shot();
    ASSERT_TRUE(AllPrepared(*sdl_));
    Shot();
    EXPECT_EQ(sdl_->CachedSprites(), 2u) << "the scene's picture and the hidden popup's";
    EXPECT_EQ(sdl_->SpritesMadeOnTheFrame(), made) << "no frame made a picture or waited on one";
}

// The game asks for its first frame's pictures before the window exists; they are made while it
// opens, and the window's first frame draws them without making or waiting for any. The window
// here draws in software, where the frame wants a picture of its exact size: the one made ahead
// stands in, drawn scaled, while the scene's own asking makes that one.
TEST_F(SdlRendererTest, PicturesAskedForBeforeTheWindowOpensAreItsFirstFrameWithoutAWait) {
    if (!SdlWindow::NoDisplayReason().empty()) GTEST_SKIP() << "no display for a window";
    auto ahead = SdlRenderer::CreateAhead(*resources_);
    ASSERT_NE(ahead, nullptr);
    DrawList first;
    first.cmds.push_back(SpriteAt({0, 0, 537, 955}));
    ahead->Prepare(first);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ahead->CachedSprites() < 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(ahead->CachedSprites(), 1u) << "rasterised with no window yet";

    // A plain window drawn by SDL's software renderer: no GL driver is loaded into the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_Window* window = SDL_CreateWindow("ahead", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_TRUE(ahead->AttachWindow(window));
    EXPECT_FALSE(ahead->AttachWindow(window)) << "a renderer draws on one window";
    ahead->Prepare(first);  // as the scene asks once it opens
    const size_t made = ahead->SpritesMadeOnTheFrame();
    ahead->Render(first);
    EXPECT_EQ(ahead->SpritesMadeOnTheFrame(), made) << "neither made nor waited for on the frame";
    EXPECT_EQ(ahead->PicturesDrawn(), 1u);
    ahead->Render(DrawList{});
    EXPECT_EQ(ahead->PicturesDrawn(), 0u) << "a frame of the clear colour alone shows no picture";
    ahead.reset();
    SDL_DestroyWindow(window);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    // Video stays up to the test's end: X's libraries, loaded with it, keep what they hold.
}

TEST_F(SdlRendererTest, ARendererClosedWhilePicturesAreBeingMadeStopsItsWorker) {
    // A quit during the loading bar: the worker is mid-queue when the renderer goes.
    renderer_->setPrepareAhead(true);
    DrawList upcoming;
    // Queues 238 pictures of rising size. The progress check below confirms that work remains when
    // the renderer is destroyed.
    for (int px = 200; px < 4000; px += 16)
        upcoming.cmds.push_back(SpriteAt({0, 0, 1.0f * px, 1.0f * px}));
    renderer_->Prepare(upcoming);
    EXPECT_LT(renderer_->PrepareProgress(), 1);
    const auto start = std::chrono::steady_clock::now();
    renderer_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "at most the picture under way is finished";
}

}  // namespace
}  // namespace tf
