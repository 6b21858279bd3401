// The remote picture: what a download shows, what a failed one leaves alone,
// and that a disabled loader never shows a late reply. A real server on the
// loopback interface serves the pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "backends/render/SpriteRaster.h"
#include "engine/Engine.h"
#include "shell/IMGLoader.h"
#include "support/LoopbackServer.h"

namespace {

using testsupport::LoopbackServer;

// Gives IMGLoader pictures from a local server and checks the icon, the spinner and isLoaded after
// each download. The server answers on its own threads, while the loader takes in a reply as
// frames run, so Settle waits for the client and then runs a frame, over and over. A gate in the
// server holds back one route, which lets a test act while a download is certainly under way.
// Whether the picture changed is told by comparing the icon's sprite with the builtIn pointer.
constexpr int kPicW = 5;
constexpr int kPicH = 3;

// A small PNG of one colour, made with the game's own writer.
std::string MakePng() {
    // Four bytes a pixel, red, green, blue and alpha, so 5 x 3 x 4 = 60 bytes. The cast comes
    // first so that the product is worked out as size_t.
    std::vector<uint8_t> rgba(static_cast<size_t>(kPicW) * kPicH * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 40;
        rgba[i + 2] = 10;
        rgba[i + 3] = 255;
    }
    // The process id keeps test processes that run side by side from writing the same file.
    auto path = std::filesystem::temp_directory_path() / ("imgloader-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(engine::WritePng(rgba, kPicW, kPicH, path.string()));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

class IMGLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        png = MakePng();
        std::string huge = png;  // a valid signature declaring 100000 x 100000 pixels
        for (int at : {16, 20}) {
            huge[at] = 0;
            huge[at + 1] = 1;
            huge[at + 2] = static_cast<char>(0x86);
            huge[at + 3] = static_cast<char>(0xA0);
        }
        auto serve = [this](const std::string& path, std::string body, const char* type) {
            server.Route(path, [body, type](const httplib::Request&, httplib::Response& res) {
                res.set_content(body, type);
            });
        };
        serve("/good.png", png, "image/png");
        serve("/text.png", "<html>not a picture</html>", "image/png");
        serve("/cut.png", png.substr(0, 40), "image/png");
        serve("/huge.png", huge, "image/png");
        std::ifstream fixture(std::string(CARROM_TEST_DATA) + "/png-bkgd-length-loop.png", std::ios::binary);
        serve("/bkgd-loop.png", std::string(std::istreambuf_iterator<char>(fixture), {}), "image/png");
        server.Route("/held.png", [this](const httplib::Request&, httplib::Response& res) {
            server.WaitAtGate();
            res.set_content(png, "image/png");
        });
        server.Start();

        eng.BeginBuild();
        engine::Object* o = eng.CreateObject("Tile");
        icon = o->AddComponent<engine::Image>();
        icon->sprite = builtIn;
        spinner = eng.CreateObject("Spinner", o)->AddComponent<engine::Image>();
        loader = o->AddComponent<IMGLoader>();
        loader->icon = icon;
        loader->preloader = spinner;
        loader->web = &client;
        eng.EndBuild();
        eng.RunFrames(1);
    }

    // Steps frames until the loader's download has been read, the server
    // having answered between frames.
    // having answered between frames, and the picture being decoded off the
    // main thread while frames go on (a millisecond between them).
    void Settle() {
        for (int i = 0; i < 30000 && loader->RunningSequences() > 0; ++i) {
            client.WaitIdle(10);
            eng.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Members are destroyed in reverse order, so the engine goes first with its loader, then the
    // client the loader points to, then the server.
    LoopbackServer server;
    engine::WebClient client;
    engine::Engine eng;
    std::string png;
    engine::SpritePtr builtIn = std::make_shared<engine::Sprite>();
    engine::Image* icon = nullptr;
    engine::Image* spinner = nullptr;
    IMGLoader* loader = nullptr;
};

TEST_F(IMGLoaderTest, SpinnerTurnsEveryFrame) {
    ASSERT_EQ(loader->_rectLoader, &spinner->GetObject());
    const float before = spinner->GetObject().LocalAngle();
    eng.RunFrames(5);
    // Five frames turn it by -40 degrees, which is -8 a frame.
    EXPECT_NEAR(spinner->GetObject().LocalAngle() - before, -40.0f, 1e-3f);
}

TEST_F(IMGLoaderTest, EmptyAddressHidesTheSpinnerAndSendsNothing) {
    loader->LoadIMG("");
    EXPECT_FALSE(spinner->Enabled());
    EXPECT_EQ(loader->RunningSequences(), 0);
    EXPECT_EQ(client.InFlight(), 0);
}

TEST_F(IMGLoaderTest, DisabledLoaderDoesNothing) {
    loader->SetEnabled(false);
    loader->LoadIMG(server.Url("/good.png"));
    Settle();
    EXPECT_EQ(server.Hits("/good.png"), 0);
    EXPECT_FALSE(loader->isLoaded);
    EXPECT_EQ(icon->sprite, builtIn);
}

TEST_F(IMGLoaderTest, GoodPictureShowsAndHidesTheSpinner) {
    // The reply is held until the spinner has been seen: a loopback reply can
    // otherwise be read before LoadIMG returns, spinner and all.
    server.CloseGate();
    loader->LoadIMG(server.Url("/held.png"));
    EXPECT_TRUE(spinner->Enabled());
    // With the reply held at the gate, two more frames must not hide the spinner.
    eng.RunFrames(2);
    EXPECT_TRUE(spinner->Enabled());
    server.OpenGate();
    Settle();
    EXPECT_TRUE(loader->isLoaded);
    EXPECT_FALSE(spinner->Enabled());
    ASSERT_NE(icon->sprite, builtIn);
    EXPECT_EQ(icon->sprite->pixelWidth, kPicW);
    EXPECT_EQ(icon->sprite->pixelHeight, kPicH);
    ASSERT_EQ(icon->sprite->pixels.size(), static_cast<size_t>(kPicW) * kPicH * 4);
    // The first pixel's red and green differ, so swapped channels would be noticed.
    EXPECT_EQ(icon->sprite->pixels[0], 200);
    EXPECT_EQ(icon->sprite->pixels[1], 40);
}

TEST_F(IMGLoaderTest, FailedDownloadLeavesSpinnerAndOldPicture) {
    const char* paths[] = {"/missing.png", "/text.png", "/cut.png", "/huge.png", "/bkgd-loop.png"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        loader->LoadIMG(server.Url(path));
        Settle();
        EXPECT_EQ(server.Hits(path), path == std::string("/missing.png") ? 0 : 1);
        EXPECT_TRUE(spinner->Enabled());
        EXPECT_FALSE(loader->isLoaded);
        EXPECT_EQ(icon->sprite, builtIn);
    }
}

// A picture that sends a decoder round in circles: the frames go on while it
// is decoded, and the tile keeps its built-in picture.
TEST_F(IMGLoaderTest, APictureThatLoopsTheDecoderNeverStopsTheFrames) {
    loader->LoadIMG(server.Url("/bkgd-loop.png"));
    const uint64_t before = eng.GetTime().frameCount;
    Settle();
    EXPECT_EQ(loader->RunningSequences(), 0);
    EXPECT_GT(eng.GetTime().frameCount, before);
    EXPECT_FALSE(loader->isLoaded);
    EXPECT_EQ(icon->sprite, builtIn);
}

TEST_F(IMGLoaderTest, DisabledDuringDownloadNeverShowsThePicture) {
    server.CloseGate();
    loader->LoadIMG(server.Url("/held.png"));
    eng.RunFrames(3);
    loader->SetEnabled(false);
    server.OpenGate();
    ASSERT_TRUE(client.WaitIdle(30));
    // The reply is in by now, and these frames give a disabled loader the chance to use it.
    // Enabling it again must not revive the download either, so more frames follow before the
    // checks.
    eng.RunFrames(3);
    loader->SetEnabled(true);
    eng.RunFrames(3);
    EXPECT_FALSE(loader->isLoaded);
    EXPECT_EQ(icon->sprite, builtIn);
    EXPECT_EQ(loader->RunningSequences(), 0);
}

}  // namespace
