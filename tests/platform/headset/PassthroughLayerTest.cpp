/*
 * Tests the look settings of a passthrough layer and the history it keeps of changes to them.
 * Setters alter the current look at once and append an entry holding the kind of change, game
 * time, frame and a snapshot of the whole look. The tests step the world between calls so the
 * recorded times differ, then compare entries with the live look. Clearing the history or copying
 * the layer must leave the look as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/headset/PassthroughLayer.h"
#include "support/WorldFixture.h"

using platform::Color;
using platform::PassthroughChange;
using platform::PassthroughLayer;
using platform::PassthroughLook;

namespace {

class PassthroughLayerTest : public testing_support::WorldTest {
  protected:
    PassthroughLayer& layer = world.CreateObject("Passthrough").AddComponent<PassthroughLayer>();
};

TEST_F(PassthroughLayerTest, StartsAsTheUnchangedCameraImage) {
    EXPECT_EQ(layer.Look(), PassthroughLook{});
    EXPECT_FLOAT_EQ(layer.Brightness(), 0.0f);
    EXPECT_FALSE(layer.EdgeRenderingEnabled());
    EXPECT_TRUE(layer.History().empty());
}

TEST_F(PassthroughLayerTest, KeepsEachAdjustmentWithinMinusOneToOne) {
    // Values inside the range pass unchanged and those outside go to the nearer end: 1.5 becomes
    // 1, -2 becomes -1 and infinity becomes 1. NaN has no nearer end and becomes 0.
    struct Case {
        float in, out;
    } cases[] = {{-0.35f, -0.35f}, {0.3f, 0.3f},   {1.0f, 1.0f}, {-1.0f, -1.0f},
                 {1.5f, 1.0f},     {-2.0f, -1.0f}, {NAN, 0.0f},  {INFINITY, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        layer.SetBrightnessContrastSaturation(c.in, c.in, c.in);
        EXPECT_FLOAT_EQ(layer.Brightness(), c.out);
        EXPECT_FLOAT_EQ(layer.Contrast(), c.out);
        EXPECT_FLOAT_EQ(layer.Saturation(), c.out);
    }
    // The three are set together but read back one by one.
    layer.SetBrightnessContrastSaturation(-0.7f, 0.3f, -0.8f);
    EXPECT_FLOAT_EQ(layer.Brightness(), -0.7f);
    EXPECT_FLOAT_EQ(layer.Contrast(), 0.3f);
    EXPECT_FLOAT_EQ(layer.Saturation(), -0.8f);
}

TEST_F(PassthroughLayerTest, RecordsEveryCallWithTimeFrameAndWholeLook) {
    world.Step(0.25f);
    layer.SetEdgeColor({0.5f, 0.25f, 0.25f, 0.0f});
    world.Step(0.25f);
    layer.SetEdgeRenderingEnabled(true);
    layer.SetEdgeRenderingEnabled(true);  // unchanged, still recorded
    layer.SetBrightnessContrastSaturation(-0.5f, 0.0f, 0.0f);

    const auto& h = layer.History();
    // One edge colour, two edge rendering calls and one colour adjustment make four entries, in
    // call order.
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].kind, PassthroughChange::Kind::EdgeColor);
    EXPECT_DOUBLE_EQ(h[0].time, 0.25);
    // The snapshot dates from the moment of the call, so enabling edges later must not show up in
    // this entry.
    EXPECT_FALSE(h[0].look.edgeRendering);
    EXPECT_EQ(h[0].look.edgeColor, (Color{0.5f, 0.25f, 0.25f, 0.0f}));
    EXPECT_EQ(h[1].kind, PassthroughChange::Kind::EdgeRendering);
    // Two steps of 0.25 s give 0.5, which binary floating point holds exactly.
    EXPECT_DOUBLE_EQ(h[1].time, 0.5);
    EXPECT_GT(h[1].frame, h[0].frame);
    EXPECT_TRUE(h[1].look.edgeRendering);
    EXPECT_EQ(h[3].kind, PassthroughChange::Kind::ColorAdjustment);
    EXPECT_EQ(h[3].look, layer.Look());  // the colour set earlier is kept in later snapshots
    EXPECT_EQ(h[3].look.edgeColor.r, 0.5f);

    layer.ClearHistory();
    EXPECT_TRUE(layer.History().empty());
    EXPECT_FLOAT_EQ(layer.Brightness(), -0.5f);
}

TEST_F(PassthroughLayerTest, CopyCarriesTheLookButNotTheHistory) {
    auto& tpl = world.CreateTemplate("LayerTemplate");
    // The look is set through the same recording setter, on the template, so the empty history
    // below shows that entries are not carried into the copy.
    tpl.AddComponent<PassthroughLayer>(
        [&](PassthroughLayer& l) { l.SetBrightnessContrastSaturation(-0.2f, 0.1f, -0.3f); });
    PassthroughLayer* copy = world.Instantiate(tpl).GetComponent<PassthroughLayer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->Brightness(), -0.2f);
    EXPECT_FLOAT_EQ(copy->Saturation(), -0.3f);
    EXPECT_TRUE(copy->History().empty());
}

}  // namespace
