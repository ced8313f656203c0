// A dead key then a letter, typed on a real X server with a Spanish layout, reaches box 520
// of the declaration form the way it reaches it at a desk: the platform's compose input
// method turns the two keys into a committed "á". The box keeps only what it admits; so
// does the exercise, typed with AltGr+5 (½) among its digits.
//
// The form runs in a child process of this test program on the xcb platform, on a private
// X server; xdotool types the keys as the keyboard does (XTEST).
#include "ScreensFixture.h"

#include "EntryKeys.h"
#include "FormaDePagoZEL.h"
#include "XvfbServer.h"
#include "frm746.h"

#include "../shell_ui/WindowActivation.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr const char* kChild = "ZEL_DEADKEY_CHILD";
// A folder where the child leaves pictures of the form and of the screen after the keys.
constexpr const char* kShots = "ZEL_DEADKEY_SHOTS";
constexpr const char* kNoCompose = "dead keys do not compose here: ";

// Types keys as the X keyboard does; answers xdotool's complaint, "" when it typed them.
std::string xdotool(const QStringList& keys)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                   QStringLiteral("20")} + keys);
    if (!p.waitForFinished(30000)) return "xdotool did not finish";
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "xdotool failed: " + p.readAll().toStdString();
    return "";
}

std::string hex(const QString& s) { return s.toUtf8().toHex().toUpper().toStdString(); }

} // namespace

TEST(frm746DeadKeyUnderX, AnAccentTypedWithADeadKeyNeverReachesBox520)
{
    XvfbServer xvfb;
    if (!xvfb.installed()) GTEST_SKIP() << "Xvfb is not installed";
    for (const char* tool : {"xdotool", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(xvfb.running()) << xvfb.problem();
    const QString display = QString::fromStdString(xvfb.display());
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), display, QStringLiteral("es")}),
              0)
        << "the Spanish layout could not be set";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("compose"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("XMODIFIERS"));
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=frm746DeadKeyUnderX.DISABLED_TheFormUnderX")});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the form under X did not finish";
    const std::string output = child.readAll().toStdString();
    if (const auto at = output.find(kNoCompose); at != std::string::npos)
        GTEST_SKIP() << output.substr(at, output.find('\n', at) - at);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The child: run only by the test above, on its X server.
TEST(frm746DeadKeyUnderX, DISABLED_TheFormUnderX)
{
    if (!qEnvironmentVariableIsSet(kChild)) GTEST_SKIP() << "runs only under the X server of its parent test";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    // Whether the dead key composes here at all: a box without any rule of its own.
    {
        QDialog probe;
        auto* box = new QLineEdit(&probe);
        (new QVBoxLayout(&probe))->addWidget(box);
        probe.show();
        ASSERT_TRUE(activate(&probe));
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        ASSERT_EQ(xdotool({QStringLiteral("dead_acute"), QStringLiteral("a"), QStringLiteral("period")}), "");
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->text().endsWith(QLatin1Char('.')); }, 10000))
            << "the keys never reached the probe box";
        if (box->text() != QString::fromUtf8("á."))
            GTEST_SKIP() << kNoCompose << "a box without rules got \"" << box->text().toStdString()
                         << "\" for dead_acute a (the layout has no dead keys, or Qt's compose input method is missing)";
        // AltGr+5 types ½ on this layout, which is what the exercise below is typed with.
        ASSERT_EQ(xdotool({QStringLiteral("ISO_Level3_Shift+5"), QStringLiteral("period")}), "");
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->text().size() == 4; }, 10000));
        ASSERT_EQ(hex(box->text()), hex(QString::fromUtf8("á.½.")))
            << "AltGr+5 typed \"" << box->text().toStdString() << "\"";
    }

    ScreensFixture f;
    f.state.gOperacion = 1;
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    auto* cmbruc = form.findChild<QWidget*>(QStringLiteral("cmbruc"));
    cmbruc->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cmbruc->hasFocus(); }));
    QTest::keyClicks(cmbruc, "20603451288");
    // The exercise, typed with AltGr+5 between its digits: a plain key press that types ½ on
    // the Spanish layout, no input method involved. Only the digits 0-9 take its places.
    QLineEdit* ejercicio = form.findChild<QLineEdit*>(QStringLiteral("mkeperiodo"));
    ejercicio->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ejercicio->hasFocus(); }));
    ASSERT_EQ(xdotool({"2", "0", "ISO_Level3_Shift+5", "1", "ISO_Level3_Shift+5", "0", "ISO_Level3_Shift+5"}), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ejercicio->displayText().contains(QLatin1Char('_')); }, 10000))
        << "the keys never filled the exercise; it shows \"" << ejercicio->displayText().toStdString() << "\"";
    EXPECT_EQ(hex(ejercicio->text()), hex(QStringLiteral("2010")))
        << "the exercise holds \"" << ejercicio->text().toStdString() << "\"";
    if (const QByteArray shots = qgetenv(kShots); !shots.isEmpty()) {
        form.repaint();
        form.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("frm746-exercise-altgr.png")));
    }
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("txtTelefono")), "4412345");
    form.SSTab1()->setCurrentIndex(4);
    QLineEdit* box = form.txtvalor(520);
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));

    // 1 5 ´a 0 0, on the keys of a Spanish keyboard. The platform hands the composed
    // letter over at once, ahead of key presses still queued: "15" is let in first, as
    // a person's typing would.
    ASSERT_EQ(xdotool({"1", "5"}), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->text() == QStringLiteral("15"); }, 10000))
        << "box 520 holds \"" << box->text().toStdString() << "\"";
    ASSERT_EQ(xdotool({"dead_acute", "a", "0", "0"}), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->text().endsWith(QStringLiteral("00")); }, 10000))
        << "the keys never reached box 520; it holds \"" << box->text().toStdString() << "\"";
    EXPECT_EQ(hex(box->text()), hex(QStringLiteral("1500"))) << "box 520 holds \"" << box->text().toStdString() << "\"";
    if (const QByteArray shots = qgetenv(kShots); !shots.isEmpty()) {
        const QDir dir(QString::fromLocal8Bit(shots));
        form.repaint(); // on the X server before its screen is read back
        form.grab().save(dir.filePath(QStringLiteral("frm746-520-dead-key.png")));
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir.filePath(QStringLiteral("screen-520-dead-key.png")));
    }

    QWidget* next = EntryKeys::nextControl(box);
    ASSERT_EQ(xdotool({"Return"}), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }, 10000));
    EXPECT_EQ(box->text().toStdString(), "1,500");
    form.FormaDePagoZEL1()->cboFormaPago()->setCurrentIndex(1);

    QTest::keyClick(&form, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.state.gOperacion == 2; }));
    EXPECT_EQ(f.state.db().queryText("SELECT hex(i_valor) FROM DET WHERE Doc_id_d = '20603451288' AND "
                                     "Periodo = '2010' AND CASILLA = '520'"),
              hex(QStringLiteral("1500")));
    form.hide();
}
