/*
 * Checks that TRealCoolBar swaps a picture's transparent colour for a given colour, and that it
 * paints the result tiled behind its bands, with the tiling measured from the bar's own left edge.
 */
#include "platform/widgets/RealCoolBar.h"

#include <QToolBar>

#include <gtest/gtest.h>

namespace {

TEST(RealCoolBar, TheTransparentColourShowsInTheBarsColour)
{
    // Magenta fills every pixel except the two set below, and the expectations treat magenta as
    // the transparent colour: the pixels left magenta, (0,0) and (0,1), must come back gray, while
    // the blue and white pixels stay as they are.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    picture.setPixelColor(1, 0, Qt::blue);
    picture.setPixelColor(2, 1, Qt::white);

    const QImage shown = TRealCoolBar::replaceTransparent(picture, Qt::gray);
    ASSERT_EQ(shown.size(), picture.size());
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::gray));
    EXPECT_EQ(shown.pixelColor(1, 0), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(2, 1), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(0, 1), QColor(Qt::gray));
}

TEST(RealCoolBar, PaintsThePictureTiledInItsColourBehindItsBand)
{
    TRealCoolBar bar;
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, QColor(10, 20, 30));
    bar.setPalette(palette);
    auto *toolBar = new QToolBar;
    bar.addBand(toolBar);
    EXPECT_EQ(toolBar->parentWidget(), &bar);

    QImage picture = MainCoolBarPicture();
    bar.setBitmap(picture);
    // The bar holds its own copy.
    picture.fill(Qt::black);
    EXPECT_NE(bar.Bitmap(), picture);

    bar.resize(200, 40);
    // The grab starts at x=100 and the tile is indexed with x+100, which checks that tiling starts
    // at the bar's left edge and not at the grabbed region; only the top eight rows are compared.
    const QImage shown = bar.grab(QRect(100, 0, 100, 40)).toImage();
    const QImage tile = TRealCoolBar::replaceTransparent(bar.Bitmap(), bar.Color());
    int barColoured = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < shown.width(); ++x) {
            EXPECT_EQ(shown.pixel(x, y), tile.pixel((x + 100) % tile.width(), y % tile.height()))
                << x << "," << y;
            // Every compared pixel must equal the tile built from Color(), so finding the
            // palette's Window colour here shows that Color() takes that colour and that the
            // picture's top rows hold transparent pixels.
            barColoured += shown.pixelColor(x, y) == QColor(10, 20, 30) ? 1 : 0;
        }
    EXPECT_GT(barColoured, 0);
}

} // namespace
