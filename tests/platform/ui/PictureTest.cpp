// Pictures and drawing: masks decide which pixels show, DrawPicture's size defaults, pictures by
// resource id.

#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace {

using namespace platform;

// Reads the result back from the picture's image. QColor equality includes alpha, so a match with
// an opaque colour also shows that the pixel is opaque.
QColor pixel(Picture& p, int x, int y)
{
    return p.image().pixelColor(x, y);
}

TEST(Picture, AMaskShowsThePictureWhereBlackAndHidesItWhereWhite)
{
    auto icon = makeRef<Picture>(4, 4);
    icon->Graphics().ForeColor = RGB(255, 0, 0);
    icon->Graphics().FillRect(0, 0, 4, 4);
    // The mask drawn from another picture, as the icon canvases do on every paint.
    auto maskArt = makeRef<Picture>(4, 4);
    maskArt->Graphics().ForeColor = RGB(0, 0, 0);
    maskArt->Graphics().FillRect(0, 0, 2, 4); // left half black, right half stays white
    // Has to be asked before the first Mask() call, which hands out a mask even where none was
    // set.
    ASSERT_FALSE(icon->hasMask());
    icon->Mask()->Graphics().DrawPicture(*maskArt, 0, 0);
    EXPECT_TRUE(icon->hasMask());

    auto canvas = makeRef<Picture>(6, 6);
    canvas->Graphics().ForeColor = RGB(0, 0, 255);
    canvas->Graphics().FillRect(0, 0, 6, 6);
    // Drawn at offset 1, so canvas column x shows icon column x - 1. The black mask columns 0 and
    // 1 land on canvas columns 1 and 2, the white ones on 3 and 4.
    canvas->Graphics().DrawPicture(*icon, 1, 1);

    EXPECT_EQ(pixel(*canvas, 1, 1), QColor(255, 0, 0));
    EXPECT_EQ(pixel(*canvas, 2, 4), QColor(255, 0, 0));
    EXPECT_EQ(pixel(*canvas, 3, 1), QColor(0, 0, 255)) << "white in the mask lets the canvas show";
    EXPECT_EQ(pixel(*canvas, 4, 4), QColor(0, 0, 255));
    EXPECT_EQ(pixel(*canvas, 0, 0), QColor(0, 0, 255)) << "nothing drawn outside the picture";
}

TEST(Picture, AFreshMaskChangesNothing)
{
    auto icon = makeRef<Picture>(2, 2);
    icon->Graphics().ForeColor = RGB(10, 20, 30);
    icon->Graphics().FillRect(0, 0, 2, 2);
    // Black shows the picture, so a fresh mask has to act as all black, whereas a new Picture
    // starts out white.
    PictureRef mask = icon->Mask();
    EXPECT_EQ(mask, icon->Mask()) << "asked twice, the same mask";
    EXPECT_EQ(mask->Width, 2);
    auto canvas = makeRef<Picture>(2, 2);
    canvas->Graphics().DrawPicture(*icon, 0, 0);
    EXPECT_EQ(pixel(*canvas, 1, 1), QColor(10, 20, 30));
}

TEST(Graphics, DrawPictureSizesDefaultToThePicturesOwnAndCanScaleAnArea)
{
    auto art = makeRef<Picture>(8, 8);
    art->Graphics().ForeColor = RGB(0, 255, 0);
    art->Graphics().FillRect(0, 0, 8, 8);
    art->Graphics().ForeColor = RGB(255, 0, 0);
    art->Graphics().FillRect(0, 0, 4, 4); // top-left quarter red

    auto natural = makeRef<Picture>(10, 10);
    // The 8 x 8 art covers pixels 0 to 7. Pixel 8 is the first one outside it and keeps the white
    // of a new picture.
    natural->Graphics().DrawPicture(*art, 0, 0);
    EXPECT_EQ(pixel(*natural, 7, 7), QColor(0, 255, 0));
    EXPECT_EQ(pixel(*natural, 8, 8), QColor(255, 255, 255)) << "drawn at its own size, not stretched";

    // Only the red quarter, scaled up to 8 x 8.
    auto scaled = makeRef<Picture>(8, 8);
    // The target rectangle comes first, then the source rectangle. 4 pixels become 8, so target
    // pixel 7 comes from source pixel 3, still inside the red quarter.
    scaled->Graphics().DrawPicture(*art, 0, 0, 8, 8, 0, 0, 4, 4);
    EXPECT_EQ(pixel(*scaled, 7, 7), QColor(255, 0, 0));
}

TEST(Graphics, ShapesStayInsideTheirRectangleAndTheContext)
{
    auto p = makeRef<Picture>(10, 10);
    Graphics& g = p->Graphics();
    EXPECT_EQ(g.Width, 10);
    // The assignment compiles but is dropped.
    g.Width = 99; // read-only
    EXPECT_EQ(g.Width, 10);
    g.ForeColor = RGB(0, 0, 0);
    // Covers pixels 2 to 5, as 2 + 4 - 1 = 5, so 6 is already outside.
    g.DrawRect(2, 2, 4, 4);
    EXPECT_EQ(pixel(*p, 2, 2), QColor(0, 0, 0));
    EXPECT_EQ(pixel(*p, 5, 5), QColor(0, 0, 0));
    EXPECT_EQ(pixel(*p, 6, 6), QColor(255, 255, 255)) << "a 4-pixel rectangle covers 4 pixels";
    EXPECT_EQ(pixel(*p, 3, 3), QColor(255, 255, 255)) << "DrawRect only outlines";
    // Starts outside and reaches past the far edge; only the part within the 10 x 10 picture is
    // drawn.
    g.FillRect(-5, -5, 100, 100);
    EXPECT_EQ(pixel(*p, 9, 9), QColor(0, 0, 0));
    // Clears to white although ForeColor is still black.
    g.ClearRect(0, 0, 10, 10);
    EXPECT_EQ(pixel(*p, 9, 9), QColor(255, 255, 255));
}

TEST(ResourceFork, PicturesComeByResourceIdAndAMissingOneIsNil)
{
    PictureRef clear = ResourceFork::GetPicture(195);
    // Fatal, because the next line dereferences the picture.
    ASSERT_TRUE(clear);
    EXPECT_GT(clear->Width, 0);
    EXPECT_TRUE(ResourceFork::GetPicture(181));
    EXPECT_FALSE(ResourceFork::GetPicture(194)) << "no picture is stored under 194";
    EXPECT_FALSE(ResourceFork::GetPicture(-1));
}

} // namespace
