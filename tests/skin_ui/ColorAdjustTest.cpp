// The colour adjustment's arithmetic and the layered buffer's rule for drawing that writes no
// alpha, on plain colours and small pixel buffers. The expected colours come from the standard
// HLS conversion of Python's colorsys, not from this code.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "skin_ui/draw/ColorAdjust.h"
#include "skin_ui/draw/ImageDecoder.h"
#include "skin_ui/draw/OpaqueInk.h"

namespace {

using namespace SkinUI;

TEST(ColorAdjustTest, StandardConversionWithTheHueTurnedAndSaturationAndLightnessScaled) {
  const struct {
    const char* what;
    UIColor color;
    UIColorAdjustment setting;
    UIColor expected;
  } cases[] = {
      {"grey keeps its hue-less grey", 0xFF808080, {300, 100, 100}, 0xFF808080},
      {"grey at half lightness", 0xFF808080, {180, 100, 50}, 0xFF404040},
      {"red turned 120 degrees", 0xFFFF0000, {300, 100, 100}, 0xFF00FF00},
      {"yellow (60) to cyan", 0xFFFFFF00, {300, 100, 100}, 0xFF00FFFF},
      {"green (120) to blue", 0xFF00FF00, {300, 100, 100}, 0xFF0000FF},
      {"cyan (180) to magenta", 0xFF00FFFF, {300, 100, 100}, 0xFFFF00FF},
      {"blue (240) wraps past 360 to red", 0xFF0000FF, {300, 100, 100}, 0xFFFF0000},
      {"magenta (300) wraps to yellow", 0xFFFF00FF, {300, 100, 100}, 0xFFFFFF00},
      {"a setting of 0 turns back 180", 0xFFFF0000, {0, 100, 100}, 0xFF00FFFF},
      {"between the sextants", 0xFF336699, {300, 100, 100}, 0xFF993366},
      {"hue 60 turns back 120", 0xFFC86432, {60, 100, 100}, 0xFF6432C8},
      {"half saturation", 0xFFC86432, {180, 50, 100}, 0xFFA37158},
      {"lightness 150 %", 0xFFC86432, {180, 100, 150}, 0xFFE4AE93},
      {"no saturation is grey", 0xFF0AC81E, {180, 0, 100}, 0xFF696969},
      {"alpha is kept", 0x80FF0000, {300, 100, 100}, 0x8000FF00},
      {"transparent black stays", 0x00000000, {300, 100, 100}, 0x00000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AdjustColor(c.color, c.setting), c.expected)
        << c.what << std::hex << " got " << AdjustColor(c.color, c.setting);
}

TEST(ColorAdjustTest, TheIdentitySettingChangesNoColourBitForBit) {
  const UIColorAdjustment identity;
  ASSERT_TRUE(identity.IsIdentity());
  int changed = 0;
  // Every seventh colour (all of them take seconds under the sanitizers), each with an alpha of
  // its own.
  for (uint32_t rgb = 0; rgb < 0x1000000; rgb += 7) {
    const UIColor color = (rgb * 2654435761u & 0xFF000000) | rgb;
    if (AdjustColor(color, identity) != color) ++changed;
  }
  EXPECT_EQ(changed, 0);
}

TEST(ColorAdjustTest, PremultipliedPixelsAreAdjustedInStraightColourAndKeepTheirAlpha) {
  const std::vector<uint32_t> from = {
      0xFFFF0000,                                // opaque red
      PremultiplyPixel(0xFF, 0x00, 0x00, 0x80),  // half-transparent red
      0x00000000,                                // a hole
  };
  std::vector<uint32_t> to(from.size());
  AdjustPremultipliedPixels(from.data(), to.data(), from.size(), UIColorAdjustment{300, 100, 100});
  EXPECT_EQ(to[0], 0xFF00FF00u);
  EXPECT_EQ(to[1], PremultiplyPixel(0x00, 0xFF, 0x00, 0x80));
  EXPECT_EQ(to[2], 0u);

  // The identity copies, although the straight-colour round trip of a translucent pixel would
  // not give it back: red 3 at alpha 4 is 191 straight, which is 2 again.
  const std::vector<uint32_t> translucent = {0x04030000, 0x01010101};
  ASSERT_NE(PremultiplyPixel(static_cast<uint8_t>(UnpremultiplyPixel(translucent[0]) >> 16), 0, 0, 0x04),
            translucent[0]);
  std::vector<uint32_t> copy(translucent.size());
  AdjustPremultipliedPixels(translucent.data(), copy.data(), copy.size(), UIColorAdjustment{});
  EXPECT_EQ(copy, translucent);
}

TEST(ColorAdjustTest, UnpremultiplyRoundsAndKeepsHolesBlack) {
  EXPECT_EQ(UnpremultiplyPixel(0xFF123456), 0xFF123456u);
  EXPECT_EQ(UnpremultiplyPixel(0x80400000), 0x80800000u);  // 0x40 × 255 / 0x80 = 127.5
  EXPECT_EQ(UnpremultiplyPixel(0x10FF0000), 0x10FF0000u);  // more than the alpha allows: clamped
  EXPECT_EQ(UnpremultiplyPixel(0x00123456), 0u);
}

// A 4 × 3 buffer: an opaque row, a half-transparent row and a transparent row.
std::vector<uint32_t> Buffer() {
  return {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF,  //
          0x80000080, 0x80000080, 0x80000080, 0x80000080,  //
          0x00000000, 0x00000000, 0x00000000, 0x00000000};
}

// What a graphics call that knows no alpha does: the colour, alpha 0.
void Draw(std::vector<uint32_t>& pixels, int x, int y, uint32_t rgb) {
  pixels[static_cast<size_t>(y) * 4 + x] = rgb & 0xFFFFFF;
}

TEST(OpaqueInkTest, WhatTheCallDrewBecomesOpaqueAndEverythingElseKeepsItsAlpha) {
  std::vector<uint32_t> pixels = Buffer();
  UIOpaqueInk ink(pixels.data(), UISize{4, 3}, UIRect{0, 0, 3, 3});
  Draw(pixels, 1, 0, 0xFFFFFF);  // white over the opaque row
  Draw(pixels, 1, 1, 0x000000);  // black text over the translucent row
  Draw(pixels, 1, 2, 0x000000);  // black text over a hole: must not stay a hole
  Draw(pixels, 2, 2, 0x102030);
  ink.Settle();
  const std::vector<uint32_t> expected = {
      0xFF0000FF, 0xFFFFFFFF, 0xFF0000FF, 0xFF0000FF,  //
      0x80000080, 0xFF000000, 0x80000080, 0x80000080,  //
      0x00000000, 0xFF000000, 0xFF102030, 0x00000000,
  };
  EXPECT_EQ(pixels, expected);
}

TEST(OpaqueInkTest, TheAreaIsClippedToTheBufferAndAnUntouchedAreaComesBackUnchanged) {
  std::vector<uint32_t> pixels = Buffer();
  UIOpaqueInk outside(pixels.data(), UISize{4, 3}, UIRect{-5, -5, 2, 9});
  // Inside the marked part every pixel reads opaque while the call draws (blending text reads
  // the colour, never the alpha); the column beyond it is untouched.
  EXPECT_EQ(pixels[4] >> 24, 0xFFu);
  EXPECT_EQ(pixels[8] >> 24, 0xFFu);
  EXPECT_EQ(pixels[10], 0u);
  outside.Settle();
  EXPECT_EQ(pixels, Buffer());
  UIOpaqueInk none(pixels.data(), UISize{4, 3}, UIRect{10, 10, 20, 20});
  none.Settle();
  EXPECT_EQ(pixels, Buffer());
}

}  // namespace
