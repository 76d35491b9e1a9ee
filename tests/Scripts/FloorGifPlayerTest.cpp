// The floor GIF player in a scene: start-up, the quad and its material, playback timing, the
// four operations, following the head, and clean-up.
#include <gtest/gtest.h>

#include <functional>

#include "FloorGifPlayer.h"
#include "GifTestSupport.h"
#include "platform/services/Collider.h"
#include "platform/services/Material.h"
#include "platform/services/RawByteAsset.h"
#include "platform/services/Renderer.h"
#include "platform/services/Shader.h"
#include "support/WorldFixture.h"

using giftest::Bytes;
using giftest::FourFrameGif;
using giftest::GifBuilder;
using giftest::kFrameColours;
using platform::Material;
using platform::Ref;
using platform::Vector3;

namespace {

// Runs FloorGifPlayer in a small world with a tagged head camera and a floor object that carries
// the player. AddPlayer wraps the GIF bytes in an asset, configures the component and takes one
// step of zero length, which builds the child quad. Tests then move time on with world.Step and
// read the outcome back through the quad: its transform, its active flag and one pixel of its
// material's texture, which Shown turns into a frame index. AddPlayer has to run before the
// helpers that look inside the quad, because they dereference it.
class FloorGifPlayerTest : public testing_support::WorldTest {
  protected:
    // Both objects are made while the fixture is constructed, after the base class has set up the
    // world and before SetUp gives them their components and positions.
    platform::SceneObject& head = world.CreateObject("Head");
    platform::SceneObject& floor = world.CreateObject("Floor");

    // With these positions the quad belongs at the head's x and z and 0.005 above the floor
    // object, which makes (0.3, 0.105, -0.2).
    void SetUp() override {
        head.SetTag("MainCamera");
        head.AddComponent<platform::Camera>();
        head.GetTransform().SetPosition(Vector3(0.3f, 1.6f, -0.2f));
        floor.GetTransform().SetPosition(Vector3(0.0f, 0.1f, 0.0f));
    }

    // The settings callback runs after gifData is assigned, so a test can change any field, and it
    // runs before the step below, so start-up already sees the changed values.
    FloorGifPlayer& AddPlayer(Bytes gif, std::function<void(FloorGifPlayer&)> settings = {}) {
        Ref<platform::RawByteAsset> asset =
            platform::AssetStore::Create<platform::RawByteAsset>(std::move(gif));
        FloorGifPlayer& p = floor.AddComponent<FloorGifPlayer>([&](FloorGifPlayer& c) {
            c.gifData = asset;
            // Calling an empty std::function throws, and the default argument is an empty one.
            if (settings) settings(c);
        });
        world.Step(0.0f);  // start-up, without playback time
        return p;
    }

    // Gives null as long as the floor has no child of that name, so tests can also use it to check
    // that the quad exists.
    platform::Transform* Quad() { return floor.GetTransform().Find("FloorGif"); }
    // Needs an existing quad with a renderer. The result is null when the renderer has no
    // material, which is the case once every shader has been removed.
    Material* QuadMaterial() {
        return Quad()->GetSceneObject().GetComponent<platform::Renderer>()->GetMaterial().Get();
    }
    // Index of the frame the quad's material shows, or -1.
    int Shown() {
        // Red alone identifies a frame, so the colours in kFrameColours need distinct red values:
        // with two equal ones the lower index would be returned for both.
        Material* m = QuadMaterial();
        if (!m || !m->MainTexture()) return -1;
        const platform::Color32 c = m->MainTexture()->GetPixel(0, 0);
        for (std::size_t i = 0; i < kFrameColours.size(); ++i)
            if (c.r == kFrameColours[i].r) return static_cast<int>(i);
        return -1;
    }
    // The frame shown after each of `count` updates of dt seconds.
    std::vector<int> ShownAfterSteps(int count, float dt) {
        // Entry 0 is the state after the first update, not the state before it, so the frame shown
        // at the time of the call is missing from the list.
        std::vector<int> shown;
        for (int i = 0; i < count; ++i) {
            world.Step(dt);
            shown.push_back(Shown());
        }
        return shown;
    }
    // Reads the quad's own active flag. A stopped player clears it, while a paused one leaves it
    // set.
    bool QuadVisible() { return Quad()->GetSceneObject().ActiveSelf(); }
};

TEST_F(FloorGifPlayerTest, StartUpLaysATransparentQuadFlatUnderTheHead) {
    AddPlayer(FourFrameGif(), [](FloorGifPlayer& p) { p.quadSize = 2.5f; });
    EXPECT_TRUE(log.Contains("[FloorGifPlayer] デコード完了: 4フレーム"));

    platform::Transform* quad = Quad();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetSceneObject().Name(), "FloorGif");
    const Vector3 pos = quad->Position();
    EXPECT_NEAR(pos.x, 0.3f, 1e-5f);
    EXPECT_NEAR(pos.y, 0.105f, 1e-5f);
    EXPECT_NEAR(pos.z, -0.2f, 1e-5f);
    EXPECT_LT(platform::Quaternion::Angle(quad->LocalRotation(),
                                          platform::Quaternion::Euler(90.0f, 0.0f, 0.0f)),
              1e-3f);
    // The quad lies in its local XY plane, so the size goes into x and y, and z stays 1. After the
    // 90 degree turn about X, local y runs along the floor.
    EXPECT_EQ(quad->LocalScale(), Vector3(2.5f, 2.5f, 1.0f));
    EXPECT_NEAR(quad->TransformDirection(Vector3(0, 0, -1)).y, 1.0f, 1e-5f);  // visible side up
    EXPECT_EQ(quad->GetSceneObject().GetComponent<platform::Collider>(), nullptr);

    Material* m = QuadMaterial();
    ASSERT_NE(m, nullptr);
    // The transparent settings checked below belong to this shader. The next test finds no
    // keywords on the material made from the fallback shader.
    EXPECT_EQ(m->GetShader()->Name(), platform::ShaderRegistry::kPipelineUnlit);
    EXPECT_EQ(m->GetFloat("_Surface"), 1.0f);
    EXPECT_EQ(m->GetFloat("_Blend"), 0.0f);
    EXPECT_EQ(m->GetTag("RenderType"), "Transparent");
    EXPECT_EQ(m->GetInt("_SrcBlend"), 5);
    EXPECT_EQ(m->GetInt("_DstBlend"), 10);
    EXPECT_EQ(m->GetInt("_ZWrite"), 0);
    EXPECT_EQ(m->RenderQueue(), 3000);
    EXPECT_TRUE(m->IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
    EXPECT_TRUE(m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(QuadVisible());
}

TEST_F(FloorGifPlayerTest, ShaderFallsBackInOrderAndOthersKeepTheirMaterialAsMade) {
    auto& shaders = world.GetSystem<platform::ShaderRegistry>();
    // Removing the first choice before start-up forces the second, because the shader is looked up
    // when the player builds its quad.
    shaders.Remove(platform::ShaderRegistry::kPipelineUnlit);
    AddPlayer(FourFrameGif());
    Material* sprite = QuadMaterial();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetShader()->Name(), "Sprites/Default");
    EXPECT_TRUE(sprite->Keywords().empty());
    EXPECT_EQ(Shown(), 0);

    shaders.Remove("Sprites/Default");
    // A second player on its own object does a fresh shader lookup. Quad() searches under the
    // floor and would still return the first player's quad, hence the separate Find.
    platform::SceneObject& second = world.CreateObject("Second");
    second.AddComponent<FloorGifPlayer>([&](FloorGifPlayer& p) {
        p.gifData = platform::AssetStore::Create<platform::RawByteAsset>(FourFrameGif());
    });
    world.Step(0.0f);
    auto* secondQuad = second.GetTransform().Find("FloorGif");
    ASSERT_NE(secondQuad, nullptr);
    EXPECT_EQ(secondQuad->GetSceneObject()
                  .GetComponent<platform::Renderer>()
                  ->GetMaterial()
                  ->GetShader()
                  ->Name(),
              "Unlit/Transparent");
}

TEST_F(FloorGifPlayerTest, WithoutAnyShaderTheQuadHasNoMaterialButIsPlaced) {
    auto& shaders = world.GetSystem<platform::ShaderRegistry>();
    for (const auto& name : shaders.Names()) shaders.Remove(name);
    AddPlayer(FourFrameGif());
    ASSERT_NE(Quad(), nullptr);
    EXPECT_EQ(QuadMaterial(), nullptr);
    EXPECT_NEAR(Quad()->Position().x, 0.3f, 1e-5f);
    // Shown() gives -1 for each update here and the list is dropped. What counts is that the
    // updates run through with a null material.
    ShownAfterSteps(10, 0.1f);  // playback runs without a material to show it
}

TEST_F(FloorGifPlayerTest, MissingOrUndecodableDataLogsAnErrorAndStaysInert) {
    // With hasAsset false, gifData stays unset and data is ignored.
    struct Case {
        bool hasAsset;
        Bytes data;
        const char* error;
        std::vector<std::string> warnings;
    };
    // Unset data gives an error alone, as nothing was decoded. The second case gives a warning
    // with the reason as well as the error. Its 14 bytes are more than the 13 of a GIF header and
    // screen descriptor, so the wrong signature is what rejects it, not the length.
    const Case cases[] = {
        {false,
         {},
         "[FloorGifPlayer] gifData が未設定です。GIF ファイルの拡張子を .bytes に変えて "
         "TextAsset として登録してください。",
         {}},
        {true,
         Bytes{'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f', 0, 0, 0, 0, 0},
         "[FloorGifPlayer] GIF のデコードに失敗しました（フレーム数 0）。",
         {"[FloorGifPlayer] GIF の画像 0 枚のうち 0 フレームだけをデコードしました（GIF "
          "ではありません）。"}},
    };
    for (const auto& c : cases) {
        log.Clear();
        platform::SceneObject& o = world.CreateObject("Player");
        FloorGifPlayer& p = o.AddComponent<FloorGifPlayer>([&](FloorGifPlayer& s) {
            if (c.hasAsset)
                s.gifData = platform::AssetStore::Create<platform::RawByteAsset>(c.data);
        });
        world.Step(0.0f);
        // Comparing the whole list also fails on a second error, not just on a wrong text.
        EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{c.error});
        EXPECT_EQ(log.Texts(platform::LogLevel::Info).size(), 0u);
        EXPECT_EQ(log.Texts(platform::LogLevel::Warning), c.warnings);
        EXPECT_EQ(o.GetTransform().Find("FloorGif"), nullptr);
        // After a failed start there are neither frames nor a quad, so all four operations and the
        // update after them must do nothing. The child count then shows that none of them built a
        // quad late.
        p.Play();
        p.Resume();
        p.Stop();
        p.Pause();
        world.Step(0.1f);
        EXPECT_EQ(o.GetTransform().ChildCount(), 0);
    }
}

TEST_F(FloorGifPlayerTest, WarnsWithBothCountsAndTheReasonWhenFramesWereLeftOut) {
    const Bytes whole = FourFrameGif();
    Bytes cut = whole;
    cut.resize(cut.size() - 12);  // into the last image's descriptor: three frames remain
    // Many frames on the largest canvas, a few hundred bytes on disk: more than the 1 GiB of
    // frame textures the budget allows.
    GifBuilder big(4096, 4096, kFrameColours);
    // This many full canvases use up the pixel budget. The loop's inclusive bound adds one image
    // more, so the file holds fit + 1 images and the decoder keeps fit of them.
    const std::size_t fit = GifDecoder::kMaxTotalFramePixels / GifDecoder::kMaxCanvasPixels;
    for (std::size_t i = 0; i <= fit; ++i) big.Image({0, 0, 1, 1, {0}});
    struct Case {
        const char* what;
        Bytes data;
        std::vector<std::string> info, warnings;
    };
    const std::string decoded = "[FloorGifPlayer] デコード完了: ";
    // The first number in a warning counts the images found and the second the frames kept. The
    // image torn off in its descriptor is not counted, so the cut file reports 3 of 3, while the
    // one over the budget reports fit + 1 and fit. Both still log the success message for the
    // frames they have.
    const Case cases[] = {
        {"whole file", whole, {decoded + "4フレーム"}, {}},
        {"cut off",
         cut,
         {decoded + "3フレーム"},
         {"[FloorGifPlayer] GIF の画像 3 枚のうち 3 フレームだけをデコードしました"
          "（ファイルが途中で切れています）。"}},
        {"over the budget",
         big.Trailer().bytes,
         {decoded + std::to_string(fit) + "フレーム"},
         {"[FloorGifPlayer] GIF の画像 " + std::to_string(fit + 1) + " 枚のうち " +
          std::to_string(fit) + " フレームだけをデコードしました（フレームの総画素数が上限を" +
          "超えました）。"}},
    };
    for (const auto& c : cases) {
        log.Clear();
        platform::SceneObject& o = world.CreateObject("Player");
        o.AddComponent<FloorGifPlayer>([&](FloorGifPlayer& p) {
            p.gifData = platform::AssetStore::Create<platform::RawByteAsset>(c.data);
        });
        world.Step(0.0f);
        EXPECT_EQ(log.Texts(platform::LogLevel::Info), c.info) << c.what;
        EXPECT_EQ(log.Texts(platform::LogLevel::Warning), c.warnings) << c.what;
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 0u) << c.what;
        world.DestroyImmediate(Ref<platform::SceneObject>(o));  // and its frames with it
    }
}

TEST_F(FloorGifPlayerTest, TenthSecondFramesLastSevenOrEightUpdatesAtSeventyTwoHertz) {
    AddPlayer(FourFrameGif());
    // A 0.1 s frame takes 7.2 updates at 72 Hz. The changes fall on updates 8, 15, 22 and 29, so
    // most runs are 7 long and the leftover fifths now and then make one of 8.
    const std::vector<int> shown = ShownAfterSteps(72 * 2, 1.0f / 72.0f);
    std::vector<int> runs{0};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0 && shown[i] != shown[i - 1]) {
            // Frames must follow one another without a gap, and the modulo accepts the wrap from 3
            // back to 0.
            EXPECT_EQ(shown[i], (shown[i - 1] + 1) % 4);
            runs.push_back(0);
        }
        ++runs.back();
    }
    // Whole runs only (the first and the last are cut by the test's window).
    for (std::size_t r = 1; r + 1 < runs.size(); ++r) EXPECT_TRUE(runs[r] == 7 || runs[r] == 8);
    EXPECT_GE(runs.size(), 19u);  // 2 s of 0.1 s frames, with the remainder carried over
}

TEST_F(FloorGifPlayerTest, LongUpdateAdvancesOneFrameThenCatchesUpOnePerUpdate) {
    AddPlayer(FourFrameGif());
    world.Step(0.5f);
    EXPECT_EQ(Shown(), 1);
    // The 0.5 s update uses 0.1 s for frame 1 and leaves 0.4 s on the timer. Each short update
    // then spends another 0.1 s: 0.401 gives frame 2, 0.301 frame 3, 0.202 frame 0 and 0.103 frame
    // 1. About 0.004 s remains, too little for the last two updates to change anything.
    EXPECT_EQ(ShownAfterSteps(6, 0.001f), (std::vector<int>{2, 3, 0, 1, 1, 1}));
}

TEST_F(FloorGifPlayerTest, SpeedMultiplierScalesTheFrameTime) {
    struct Case {
        float speed;
        std::vector<int> shown;  // after each 0.05 s update
    };
    // At speed 2 a 0.1 s frame lasts 0.05 s, which is one update. At speed 1 it takes two, so the
    // frame changes on the second and fourth. Zero and negative speeds hold frame 0 and do not
    // play backwards.
    const Case cases[] = {
        {2.0f, {1, 2, 3, 0}},
        {1.0f, {0, 1, 1, 2}},
        {0.0f, {0, 0, 0, 0}},
        {-1.0f, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        FloorGifPlayer& p =
            AddPlayer(FourFrameGif(), [&](FloorGifPlayer& s) { s.speedMultiplier = c.speed; });
        EXPECT_EQ(ShownAfterSteps(4, 0.05f), c.shown) << c.speed;
        // All cases share the floor, and Quad() searches by name, so a quad left over from one
        // case could be read in place of the next one's.
        world.DestroyImmediate(Ref<platform::SceneObject>(Quad()->GetSceneObject()));
        world.DestroyImmediate(Ref<FloorGifPlayer>(p));
    }
}

TEST_F(FloorGifPlayerTest, WithoutLoopPlaybackStopsOnTheLastFrameUntilPlay) {
    FloorGifPlayer& p = AddPlayer(FourFrameGif(), [](FloorGifPlayer& s) { s.loop = false; });
    // Updates 1 to 3 reach the last frame. The fourth runs out its delay and ends playback there,
    // with the quad still visible.
    EXPECT_EQ(ShownAfterSteps(6, 0.1f), (std::vector<int>{1, 2, 3, 3, 3, 3}));
    EXPECT_TRUE(QuadVisible());
    p.Resume();  // runs out the last frame's delay again, to the same end
    EXPECT_EQ(ShownAfterSteps(3, 0.1f), (std::vector<int>{3, 3, 3}));
    p.Play();
    // Play goes back to frame 0 at once, without waiting for an update.
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(ShownAfterSteps(1, 0.1f), std::vector<int>{1});
}

TEST_F(FloorGifPlayerTest, StopHidesAndPlayShowsFromFrameZeroWhileResumeRunsHidden) {
    FloorGifPlayer& p = AddPlayer(FourFrameGif());
    ShownAfterSteps(2, 0.1f);
    EXPECT_EQ(Shown(), 2);
    p.Stop();
    EXPECT_FALSE(QuadVisible());
    // The material keeps frame 2 while stopped, so Resume goes on to 3 instead of starting over.
    EXPECT_EQ(ShownAfterSteps(2, 0.1f), (std::vector<int>{2, 2}));
    p.Resume();
    EXPECT_EQ(ShownAfterSteps(1, 0.1f), std::vector<int>{3});
    // Resume restarts the timing but leaves the quad hidden; Play is what shows it again.
    EXPECT_FALSE(QuadVisible());
    p.Play();
    EXPECT_TRUE(QuadVisible());
    EXPECT_EQ(Shown(), 0);
}

TEST_F(FloorGifPlayerTest, PauseKeepsFrameAndTimerForResume) {
    FloorGifPlayer& p = AddPlayer(FourFrameGif());
    world.Step(0.06f);
    p.Pause();
    // The 1.5 s spent paused must not reach the timer, which stays at 0.06 s. Had Pause cleared
    // it, the 0.06 s after Resume would fall short of 0.1 and frame 0 would remain.
    EXPECT_EQ(ShownAfterSteps(3, 0.5f), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(QuadVisible());
    p.Resume();
    EXPECT_EQ(ShownAfterSteps(1, 0.06f), std::vector<int>{1});  // 0.06 + 0.06 passes 0.1
}

TEST_F(FloorGifPlayerTest, QuadFollowsTheHeadOnlyWhenSetAndWhilePlaying) {
    AddPlayer(FourFrameGif());
    head.GetTransform().SetPosition(Vector3(2.0f, 1.7f, 3.0f));
    world.Step(0.01f);
    // followPlayer is off by default, so the quad keeps the place it got at start-up although the
    // head has moved.
    EXPECT_NEAR(Quad()->Position().x, 0.3f, 1e-5f);
    floor.GetTransform().SetPosition(Vector3(1.0f, 0.1f, 0.0f));  // the quad is its child
    // Moving the parent from x 0 to 1 carries the quad from 0.3 to 1.3.
    EXPECT_NEAR(Quad()->Position().x, 1.3f, 1e-5f);

    platform::SceneObject& other = world.CreateObject("Other");
    FloorGifPlayer& follower = other.AddComponent<FloorGifPlayer>([](FloorGifPlayer& s) {
        s.gifData = platform::AssetStore::Create<platform::RawByteAsset>(FourFrameGif());
        s.followPlayer = true;
    });
    world.Step(0.0f);
    platform::Transform* quad = other.GetTransform().Find("FloorGif");
    head.GetTransform().SetPosition(Vector3(-1.0f, 1.5f, 4.0f));
    world.Step(0.01f);
    EXPECT_NEAR(quad->Position().x, -1.0f, 1e-5f);
    // The height comes from the player's own object, here at y 0, plus 0.005. The head's 1.5 plays
    // no part.
    EXPECT_NEAR(quad->Position().y, 0.005f, 1e-5f);
    EXPECT_NEAR(quad->Position().z, 4.0f, 1e-5f);
    follower.Pause();
    head.GetTransform().SetPosition(Vector3(5.0f, 1.5f, 5.0f));
    world.Step(0.01f);
    EXPECT_NEAR(quad->Position().x, -1.0f, 1e-5f);
}

TEST_F(FloorGifPlayerTest, WithoutPlayOnStartFrameZeroStaysUntilPlay) {
    FloorGifPlayer& p = AddPlayer(FourFrameGif(), [](FloorGifPlayer& s) { s.playOnStart = false; });
    EXPECT_TRUE(QuadVisible());
    // Time passing before Play does not advance the frame, even though each update is twice a
    // frame's delay.
    EXPECT_EQ(ShownAfterSteps(3, 0.2f), (std::vector<int>{0, 0, 0}));
    p.Play();
    EXPECT_EQ(ShownAfterSteps(1, 0.1f), std::vector<int>{1});
}

TEST_F(FloorGifPlayerTest, WithoutAMainCameraTheQuadStaysWhereItWasMade) {
    // Has to come before AddPlayer, because start-up already places the quad under the head.
    world.DestroyImmediate(Ref<platform::SceneObject>(head));
    floor.GetTransform().SetPosition(Vector3(1.0f, 0.5f, 2.0f));
    AddPlayer(FourFrameGif(), [](FloorGifPlayer& s) { s.followPlayer = true; });
    ShownAfterSteps(2, 0.1f);
    // The quad sits at the world origin although its parent is at (1, 0.5, 2), so its local offset
    // cancels the parent's position. followPlayer changes nothing without a head.
    EXPECT_EQ(Quad()->Position(), Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(FloorGifPlayerTest, DestructionDestroysEveryFrameTextureButNotTheMaterial) {
    AddPlayer(FourFrameGif());
    std::vector<Ref<platform::Texture2D>> textures;
    for (int i = 0; i < 4; ++i) {
        // Each texture is collected while it is on show, and a step of one frame's delay brings up
        // the next, so four rounds cover all the frames.
        textures.push_back(QuadMaterial()->MainTexture());
        world.Step(0.1f);
    }
    // Taken before the floor is destroyed, since QuadMaterial() reaches the material through the
    // floor's child.
    Ref<Material> material(QuadMaterial());
    world.Destroy(Ref<platform::SceneObject>(floor));
    // The step lets the requested destruction take place. Afterwards a Ref to a destroyed object
    // tests false, which is how the textures and the material are told apart.
    world.Step(0.01f);
    for (const auto& t : textures) EXPECT_FALSE(t);
    EXPECT_TRUE(material);
    EXPECT_EQ(world.Find("FloorGif"), nullptr);
}

}  // namespace
