// The form's check meets what the pre-send check meets, in the check's own words.
#include "ScreensFixture.h"

#include "frm746.h"

#include "../shell_ui/WindowActivation.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kIlegible =
    "No se pudo leer las sumas de bases y retenciones de tercera categoría (F747ZORBATE2) de la declaración de tipo "
    "de documento \"06\", número \"20501234011\", formulario \"0747\" y periodo \"201000\": not an amount: '12x'. "
    "No se verificó la información a enviar.";

void pulsa(QPushButton* boton)
{
    boton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boton->hasFocus(); }));
    QTest::keyClick(boton, Qt::Key_Space);
}

} // namespace

// The sample's saved 2010 declaration with a third-category row whose base the work table
// holds as "12x" (its column checks only the length): "&Validar" lists what keeps the
// pre-send check from judging it, with the check's text, and the save stores Estado 9.
TEST(frm746Validar, AnAmountThePreSendCheckCannotReadIsListedAndTheSaveStoresNine)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    Database& db = f.state.db();
    db.exec("UPDATE x0747_tmp1 SET MTO_PAGADO = '12x' WHERE rowid = (SELECT min(rowid) FROM x0747_tmp1 "
            "WHERE TIP_RETENCION IN (6, 7))");

    pulsa(form.findChild<QPushButton*>("cmdGeneral_0"));
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    const auto& lineas = f.state.gLineasReporte;
    EXPECT_NE(std::find(lineas.begin(), lineas.end(), kIlegible), lineas.end())
        << (lineas.empty() ? std::string("nothing listed") : lineas.back());
    ASSERT_FALSE(f.screens.requests.empty());
    EXPECT_EQ(f.screens.requests.back().screen, "FrmConsist");

    f.messages.clear();
    pulsa(form.findChild<QPushButton*>("cmdGeneral_1"));
    ASSERT_FALSE(f.messages.shown().empty());
    EXPECT_EQ(f.messages.shown().back().text,
              "La información del formulario fue grabada con inconsistencias.\n"
              "En estas condiciones no podrá ser enviado a VEDRA.");
    EXPECT_EQ(db.queryInt("SELECT Estado FROM CAB WHERE Doc_id_d = '20501234011' AND Periodo = '2010'"), 9);
    EXPECT_EQ(db.queryText("SELECT MTO_PAGADO FROM F747ZORBATE2 WHERE Doc_id_d = '20501234011' AND Periodo = '2010' "
                           "AND MTO_PAGADO = '12x'"),
              "12x");
}
