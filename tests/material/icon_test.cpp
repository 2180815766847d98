// The desktop icon: every size of the icon theme as a PNG of that size, the
// vector one as SVG, and the same bytes each time they are drawn.
#include "icon.h"

#include <gtest/gtest.h>

#include <string>

#include "material_fixture.h"

namespace {

TEST(Icon, ThemeHasEverySizeAndAVectorIconDrawnTheSameEachTime) {
  const auto a = FreshDir("icons_a"), b = FreshDir("icons_b");
  ASSERT_EQ(material::MakeIconTheme(a), "");
  ASSERT_EQ(material::MakeIconTheme(b), "");
  for (int size : material::kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const auto png = ReadAll(a / "hicolor" / folder / "apps" / "seitseman.png");
    ASSERT_GT(png.size(), 24u) << folder;
    // The IHDR chunk's width and height, big-endian.
    auto be32 = [&](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    EXPECT_EQ(be32(16), size) << folder;
    EXPECT_EQ(be32(20), size) << folder;
    EXPECT_EQ(png, ReadAll(b / "hicolor" / folder / "apps" / "seitseman.png")) << folder;
  }
  const auto svg = ReadAll(a / "hicolor" / "scalable" / "apps" / "seitseman.svg");
  const std::string text(svg.begin(), svg.end());
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("viewBox=\"0 0 256 256\""), std::string::npos);
  EXPECT_NE(text.find("</svg>"), std::string::npos);
  EXPECT_EQ(text.find("<image"), std::string::npos);  // drawn as vector, not a picture inside
  EXPECT_EQ(svg, ReadAll(b / "hicolor" / "scalable" / "apps" / "seitseman.svg"));

  EXPECT_NE(material::MakeIconTheme(a / "hicolor" / "16x16" / "apps" / "seitseman.png").find("seitseman.png"),
            std::string::npos);  // a file where a folder must go
}

}  // namespace
