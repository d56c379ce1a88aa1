/*
 * Checks TfrmStart, the start picture form: its 400×300 size, frameless placement centred on its
 * screen, and its about-mode switch and hint. It also checks that a mouse press closes the form
 * only in about mode, and that the painted image carries a gradient and a bright title. The press
 * test shows the form modally with a hint and lets a ModalFormScript click its centre.
 */
#include "client/customers/Start.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "tests/client/QStringPrinter.h"

#include <QImage>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace ko::client {
namespace {

TEST(StartTest, BorderlessPictureCentredOnTheDesktop)
{
    TfrmStart form;
    form.show();
    EXPECT_EQ(form.objectName(), "frmStart");
    EXPECT_EQ(form.size(), QSize(400, 300));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.geometry().center(), form.screen()->availableGeometry().center());
    EXPECT_FALSE(form.aboutMode());
    form.close();
}

TEST(StartTest, MousePressClosesOnlyInAboutMode)
{
    struct Case
    {
        QString hint;
        bool closes;
    };
    // Only the hint "about" switches the form into about mode; an empty or other hint keeps the
    // press from closing it.
    for (const Case &c : {Case{"", false}, Case{"about", true}, Case{"kh", false}}) {
        SCOPED_TRACE(c.hint.toStdString());
        bool visibleAfterPress = true;
        ModalFormScript script([&](QDialog &form) {
            // The press lands in the middle of the 400×300 picture.
            QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
            visibleAfterPress = form.isVisible();
        });
        // The modal call's result matches whether the press closed the form.
        EXPECT_EQ(ShowModalFormWithHint<TfrmStart>(c.hint), c.closes);
        EXPECT_EQ(visibleAfterPress, !c.closes);
    }
}

TEST(StartTest, SetAboutModeSwitchesTheMode)
{
    TfrmStart form;
    form.setAboutMode(true);
    EXPECT_TRUE(form.aboutMode());
    // About mode is also reported as the form hint "about".
    EXPECT_EQ(FormHint(&form), "about");
    form.setAboutMode(false);
    EXPECT_FALSE(form.aboutMode());
}

// The picture is painted, not a plain colour: a gradient from corner to corner and a light
// title across the middle.
TEST(StartTest, PictureHasAGradientAndATitle)
{
    TfrmStart form;
    const QImage picture = form.grab().toImage();
    ASSERT_EQ(picture.size(), QSize(400, 300));
    // A top-left corner darker than the bottom-right corner shows the gradient.
    EXPECT_LT(QColor(picture.pixel(2, 2)).lightness(), QColor(picture.pixel(397, 297)).lightness());
    int brightTitlePixels = 0;
    // The band from y 95 to 139 and x 40 to 359 must hold more than 800 pixels with lightness
    // above 235, which is the title.
    for (int y = 95; y < 140; ++y) {
        for (int x = 40; x < 360; ++x)
            brightTitlePixels += QColor(picture.pixel(x, y)).lightness() > 235 ? 1 : 0;
    }
    EXPECT_GT(brightTitlePixels, 800);
    // Setting KO_SCREENSHOTS to a directory saves the picture there as frmStart.png.
    if (!qEnvironmentVariableIsEmpty("KO_SCREENSHOTS"))
        picture.save(qEnvironmentVariable("KO_SCREENSHOTS") + "/frmStart.png");
}

} // namespace
} // namespace ko::client
