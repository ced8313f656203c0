// The masked edit box: a click leaves the caret where the next character typed is taken.
#include "CajaConMascara.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// The positions of a mask's shown text that are places to type ("1") or literals ("0").
std::string lugares(const char* mascara)
{
    std::string s;
    for (bool lugar : CajaConMascara::lugares(QString::fromUtf8(mascara))) s += lugar ? '1' : '0';
    return s;
}

} // namespace

TEST(CajaConMascara, TheMaskSaysWhichPositionsArePlaces)
{
    EXPECT_EQ(lugares("0000;_"), "1111");
    EXPECT_EQ(lugares("00/00/0000;_"), "1101101111");
    EXPECT_EQ(lugares(">AA-\\0\\9-99"), "11000011"); // a case change takes no position; "\0" is a literal
    EXPECT_EQ(lugares("9999"), "1111");
}

// Where a caret left by a click goes: the first free place of the blanks (and literals)
// it stands in at the end of the text; among typed characters it stays.
TEST(CajaConMascara, AClickIntoTheTrailingBlanksGoesToTheFirstOfThem)
{
    struct Caso {
        const char* mascara;
        const char* mostrado;
        int posicion;
        int destino;
    };
    const Caso casos[] = {
        {"0000;_", "____", 4, 0},         {"0000;_", "____", 2, 0},         {"0000;_", "____", 0, 0},
        {"0000;_", "20__", 4, 2},         {"0000;_", "20__", 3, 2},         {"0000;_", "20__", 2, 2},
        {"0000;_", "20__", 1, 1},         {"0000;_", "2010", 4, 4},         {"0000;_", "2010", 1, 1},
        {"0000;_", "2_10", 1, 1},         {"0000;_", "2_1_", 4, 3},         {"0000;_", "2__0", 2, 2},
        {"00/00/0000;_", "__/__/____", 10, 0}, {"00/00/0000;_", "12/__/____", 8, 3},
        {"00/00/0000;_", "12/__/____", 2, 2},  {"00/00/0000;_", "12/0_/____", 10, 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.mascara) + " \"" + c.mostrado + "\" at " + std::to_string(c.posicion));
        EXPECT_EQ(CajaConMascara::primerLugarLibre(QString::fromUtf8(c.mostrado),
                                                   CajaConMascara::lugares(QString::fromUtf8(c.mascara)),
                                                   QLatin1Char('_'), c.posicion),
                  c.destino);
    }
}

// Clicked at its end, empty or with digits typed, a box takes what is typed next from its
// first free place.
TEST(CajaConMascara, TypedAfterAClickAtTheEndFillsTheBoxFromItsFirstFreePlace)
{
    const std::pair<const char*, const char*> casos[] = {{"0000;_", "1234"}, {"00/00/0000;_", "12/34/____"}};
    for (const auto& [mascara, escrito] : casos) {
        SCOPED_TRACE(mascara);
        QWidget ventana;
        auto* caja = new CajaConMascara(QString::fromUtf8(mascara), &ventana);
        caja->setGeometry(0, 0, 200, 30);
        ventana.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
        const QPoint alFinal(caja->width() - 4, caja->height() / 2);
        QTest::mouseClick(caja, Qt::LeftButton, {}, alFinal);
        QTest::keyClicks(caja, "12");
        QTest::mouseClick(caja, Qt::LeftButton, {}, alFinal);
        QTest::keyClicks(caja, "34");
        EXPECT_EQ(caja->displayText().toStdString(), escrito);
    }
}
