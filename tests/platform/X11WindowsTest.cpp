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
        if (!server->installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server->running()) << server->problem();
    }

    const std::string& display() const { return server->display(); }

    static std::unique_ptr<XvfbServer> server;
};

std::unique_ptr<XvfbServer> X11WindowsTest::server;

using Spec = X11TestWindow::Spec;

} // namespace

TEST_F(X11WindowsTest, FindsOnlyAVisibleWindowTitledExactlyZelvanto)
{
    struct Case {
        const char* what;
        Spec window;
        bool found;
    };
    const Case cases[] = {
        {"visible", Spec{"Zelvanto", "Zelvanto", true, false}, true},
        {"hidden", Spec{"Zelvanto", "Zelvanto", false, false}, false},
        {"lower case", Spec{"zelvanto", "zelvanto", true, false}, false},
        {"blank after", Spec{"Zelvanto ", "Zelvanto ", true, false}, false},
        {"blank before", Spec{" Zelvanto", " Zelvanto", true, false}, false},
        {"longer title", Spec{"Zelvanto - Integrador", "Zelvanto - Integrador", true, false}, false},
        {"inside a window manager's frame", Spec{"Zelvanto", "Zelvanto", true, true}, true},
        {"frame hidden", Spec{"Zelvanto", "Zelvanto", false, true}, false},
        {"WM_NAME only", Spec{std::nullopt, "Zelvanto", true, false}, true},
        {"_NET_WM_NAME only", Spec{"Zelvanto", std::nullopt, true, false}, true},
        {"_NET_WM_NAME wins over WM_NAME", Spec{"Otro", "Zelvanto", true, false}, false},
        {"untitled", Spec{std::nullopt, std::nullopt, true, false}, false},
    };
    const X11Windows finder(display());
    EXPECT_FALSE(finder.CorreApp("Zelvanto")) << "the display starts empty";
    for (const auto& c : cases) {
        X11TestWindow window(display(), c.window);
        X11TestWindow unrelated(display(), "Otra ventana");
        EXPECT_EQ(finder.CorreApp("Zelvanto"), c.found) << c.what;
    }
    EXPECT_FALSE(finder.CorreApp("Zelvanto")) << "every window is gone";
}

TEST_F(X11WindowsTest, FollowsTheWindowBeingShownAndHidden)
{
    const X11Windows finder(display());
    X11TestWindow window(display(), "Zelvanto", false);
    EXPECT_FALSE(finder.CorreApp("Zelvanto"));
    window.map();
    EXPECT_TRUE(finder.CorreApp("Zelvanto"));
    window.unmap();
    EXPECT_FALSE(finder.CorreApp("Zelvanto"));
}

TEST_F(X11WindowsTest, ComparesTitlesAsText)
{
    X11TestWindow utf8(display(), Spec{"Declaración Año 2024", std::nullopt, true, false});
    X11TestWindow latin1(display(), Spec{std::nullopt, "Pe\xF1" "a \xC1vila", true, false});
    X11TestWindow untitled(display(), Spec{std::nullopt, std::nullopt, true, false});
    const X11Windows finder(display());
    EXPECT_TRUE(finder.CorreApp("Declaración Año 2024"));
    EXPECT_TRUE(finder.CorreApp("Peña Ávila"));
    EXPECT_FALSE(finder.CorreApp("")) << "an untitled window is never the one looked for";
}

TEST(X11Windows, WithoutADisplayFindsNothing)
{
    EXPECT_FALSE(X11Windows(":987").CorreApp("Zelvanto"));
}
