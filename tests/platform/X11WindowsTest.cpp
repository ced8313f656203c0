/*
 * Tests X11Windows::CorreApp, which reports whether the display shows a mapped window titled
 * exactly as asked, on a private Xvfb server. One server is started for the whole suite, and each
 * test skips when Xvfb is absent. Tests open real windows through X11TestWindow and query the
 * finder as those windows are mapped, unmapped and destroyed. The cases cover title case and
 * blanks, frames and deeper nesting, the two title properties, text encodings and an unreachable
 * display.
 */
#include "X11Windows.h"

#include "X11TestWindow.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One private X server for the whole suite, without a window manager.
class X11WindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        // A missing Xvfb skips the test; an installed server that failed to start is a failure,
        // reported with its problem text.
        if (!server->installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server->running()) << server->problem();
    }

    const std::string& display() const { return server->display(); }

    static std::unique_ptr<XvfbServer> server;
};

std::unique_ptr<XvfbServer> X11WindowsTest::server;

using Appearance = X11TestWindow::Appearance;

} // namespace

TEST_F(X11WindowsTest, FindsOnlyAVisibleWindowTitledExactlyZelvanto)
{
    struct Case {
        const char* what;
        Appearance window;
        bool found;
    };
    // Going by the case labels, the first two Appearance fields are _NET_WM_NAME and then WM_NAME,
    // and the next is whether the window is shown. The window set inside a frame is found only
    // when that frame is shown too.
    const Case cases[] = {
        {"visible", Appearance{"Zelvanto", "Zelvanto", true, false}, true},
        {"hidden", Appearance{"Zelvanto", "Zelvanto", false, false}, false},
        {"lower case", Appearance{"zelvanto", "zelvanto", true, false}, false},
        {"blank after", Appearance{"Zelvanto ", "Zelvanto ", true, false}, false},
        {"blank before", Appearance{" Zelvanto", " Zelvanto", true, false}, false},
        {"longer title", Appearance{"Zelvanto - Integrador", "Zelvanto - Integrador", true, false}, false},
        {"inside a window manager's frame", Appearance{"Zelvanto", "Zelvanto", true, true}, true},
        {"frame hidden", Appearance{"Zelvanto", "Zelvanto", false, true}, false},
        {"nested deeper, listed by the window manager", Appearance{"Zelvanto", "Zelvanto", true, true, true, true}, true},
        {"nested deeper, listed, frame hidden", Appearance{"Zelvanto", "Zelvanto", false, true, true, true}, false},
        {"WM_NAME only", Appearance{std::nullopt, "Zelvanto", true, false}, true},
        {"_NET_WM_NAME only", Appearance{"Zelvanto", std::nullopt, true, false}, true},
        {"_NET_WM_NAME wins over WM_NAME", Appearance{"Otro", "Zelvanto", true, false}, false},
        {"untitled", Appearance{std::nullopt, std::nullopt, true, false}, false},
    };
    const X11Windows finder(display());
    EXPECT_FALSE(finder.CorreApp("Zelvanto")) << "the display starts empty";
    for (const auto& c : cases) {
        // Both windows are destroyed at the end of each pass, so every case starts from a display
        // with no Zelvanto window.
        X11TestWindow window(display(), c.window);
        X11TestWindow unrelated(display(), "Otra ventana");
        EXPECT_EQ(finder.CorreApp("Zelvanto"), c.found) << c.what;
    }
    EXPECT_FALSE(finder.CorreApp("Zelvanto")) << "every window is gone";
}

TEST_F(X11WindowsTest, FollowsTheWindowBeingShownAndHidden)
{
    const X11Windows finder(display());
    // Created unmapped, so the first query must not find it.
    X11TestWindow window(display(), "Zelvanto", false);
    EXPECT_FALSE(finder.CorreApp("Zelvanto"));
    window.map();
    EXPECT_TRUE(finder.CorreApp("Zelvanto"));
    window.unmap();
    EXPECT_FALSE(finder.CorreApp("Zelvanto"));
}

TEST_F(X11WindowsTest, ComparesTitlesAsText)
{
    X11TestWindow utf8(display(), Appearance{"Declaración Año 2024", std::nullopt, true, false});
    // The WM_NAME bytes are not UTF-8; the finder must still match them to the UTF-8 text on the
    // check for "Peña Ávila".
    X11TestWindow latin1(display(), Appearance{std::nullopt, "Pe\xF1" "a \xC1vila", true, false});
    X11TestWindow untitled(display(), Appearance{std::nullopt, std::nullopt, true, false});
    const X11Windows finder(display());
    EXPECT_TRUE(finder.CorreApp("Declaración Año 2024"));
    EXPECT_TRUE(finder.CorreApp("Peña Ávila"));
    EXPECT_FALSE(finder.CorreApp("")) << "an untitled window is never the one looked for";
}

TEST(X11Windows, WithoutADisplayFindsNothing)
{
    // A display with no server behind it gives false rather than an error.
    EXPECT_FALSE(X11Windows(":987").CorreApp("Zelvanto"));
}
