// The main window at a scale factor of 2, as on a high-density screen: the skin's images
// are the ones drawn at twice the size, so icons are as sharp as the text. Writes
// "shell-main-scale2-<page>.png" into the artifacts folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>

#include <cstdlib>
#include <set>

#include "shell/QtMainWindowFixture.h"
#include "toolkit/host/qt/QtRenderContext.h"

namespace {

using namespace qt_shell_test;

const bool g_scaled = [] { return UseOffscreenScreen(1) && setenv("QT_SCALE_FACTOR", "2", 1) == 0; }();

std::string Artifact(const std::string& name) { return std::string(ORVALIS_ARTIFACTS_DIR) + "/" + name; }

class ScaleTwoTest : public QtMainWindowTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(g_scaled);
        QtMainWindowTest::SetUpTestSuite();
    }
};

// How many pixels of a row of the picture differ clearly from their left neighbour: a sharp
// drawing has hard edges, one blown up from half the pixels has soft ramps instead.
int HardEdges(const QImage& picture, const QRect& area) {
    int edges = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left() + 1; x <= area.right(); ++x) {
            QColor a = picture.pixelColor(x - 1, y), b = picture.pixelColor(x, y);
            if (std::abs(a.lightness() - b.lightness()) > 96) ++edges;
        }
    }
    return edges;
}

TEST_F(ScaleTwoTest, TheSkinsImagesAreDrawnForTheScreensDensity) {
    EXPECT_DOUBLE_EQ(host->DpiScale(), 2.0);
    // The navigation's picture: as many points as the ordinary one, twice the pixels.
    auto image = main->GetPaintManager().GetImage("nav_burner.png");
    ASSERT_NE(image, nullptr);
    auto* qt = dynamic_cast<QtHostImage*>(image.get());
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->Width(), 552);
    EXPECT_EQ(qt->Height(), 44);
    EXPECT_EQ(qt->image().width(), 1104);
    EXPECT_DOUBLE_EQ(qt->image().devicePixelRatio(), 2.0);

    const std::pair<const char*, const char*> pages[] = {
        {"OptBurner", "dvd-burner"}, {"OptCreator", "cd-burner"}, {"OptConvert", "dvd-to-video"},
        {"OptByteBackup", "byte-copy"}, {"OptReport", "reports"},
    };
    for (auto [option, name] : pages) {
        Click(option);
        main->OnHostMessage(WM_MOUSEMOVE, 0, MakeLParam(990, 640));
        Pump();
        std::string file = std::string("shell-main-scale2-") + name + ".png";
        ASSERT_TRUE(main->GetHostWindow()->RenderToPng(Artifact(file)));
        QImage picture(QString::fromStdString(Artifact(file)));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), 2000);
        EXPECT_EQ(picture.height(), 1300);
    }
    // The caption's close button, drawn from its twice-size picture: its cross has hard edges.
    QImage picture(QString::fromStdString(Artifact("shell-main-scale2-reports.png")));
    const RECT& close = main->FindControl("closebtn")->GetPos();
    QRect area(close.left * 2, close.top * 2, close.Width() * 2, close.Height() * 2);
    EXPECT_GT(HardEdges(picture, area), 8);
}

}  // namespace
