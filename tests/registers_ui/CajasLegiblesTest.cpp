// Every locked or disabled box shows its value legibly, measured on the pixels the
// screens draw, under the default palette and under a dark desktop palette: the sent
// view of a declaration and the withholding a dialog computes.
#include "../controls/PixelContrast.h"
#include "../declaration_ui/ScreensFixture.h"
#include "../shell_ui/WindowActivation.h"
#include "ArranqueQt.h"
#include "DialogoRetencion.h"
#include "frm746.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The contrast of a box's text on its background as drawn: inside the frame, the
// background is the commonest pixel and the text the pixel that stands furthest from it.
double drawnContrast(QLineEdit* box)
{
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int margin = 3 * static_cast<int>(std::ceil(box->devicePixelRatioF()));
    return drawn(image, image.rect().adjusted(margin, margin, -margin, -margin)).contrast;
}

struct Palette {
    const char* name;
    bool dark;
};
std::ostream& operator<<(std::ostream& o, const Palette& p) { return o << p.name; }

class LegibleBoxes : public ::testing::TestWithParam<Palette> {
protected:
    LegibleBoxes()
    {
        if (GetParam().dark) QApplication::setPalette(darkPalette());
    }
    ~LegibleBoxes() override { QApplication::setPalette(saved_); }

    void expectLegible(QLineEdit* box)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->text().isEmpty()) << box->objectName().toStdString();
        const double c = drawnContrast(box);
        std::printf("  %-22s %-8s %-9s \"%s\" %.2f:1\n", box->objectName().toUtf8().constData(),
                    box->isEnabled() ? (box->isReadOnly() ? "locked" : "enabled") : "disabled", GetParam().name,
                    box->text().toUtf8().constData(), c);
        EXPECT_GE(c, 4.5) << box->objectName().toStdString() << " \"" << box->text().toStdString() << "\"";
    }

    QPalette saved_ = QApplication::palette();
    ArranqueQt arranque_{*qApp};
};

TEST_P(LegibleBoxes, SentViewShowsItsLockedAndComputedBoxes)
{
    ScreensFixture f;
    f.vistaEnviada2009();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    for (const char* name : {"txtNumRuc", "TxtRazon", "mkeperiodo"})
        expectLegible(form.findChild<QLineEdit*>(QString::fromLatin1(name)));
    form.SSTab1()->setCurrentIndex(4);
    // The sample's sent declaration leaves the interest and the compensation empty.
    form.txtvalor(520)->setText(QStringLiteral("1,250"));
    form.txtvalor(522)->setText(QStringLiteral("250"));
    for (int n : {356, 359, 360, 520, 521, 522, 523, 524}) expectLegible(form.txtvalor(n));
}

// "&Nuevo" of the second category: the withholding it computes is locked. "&Modificar":
// the document and the names are locked on their grey. Every locked box that shows a
// value is measured.
TEST_P(LegibleBoxes, DialogShowsTheWithholdingItComputesAndTheLockedPerson)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    std::vector<std::string> measured;
    f.screens.onShow = [&](const std::string& screen, QWidget* owner) -> std::optional<int> {
        const DescripcionRegistro* d = DescripcionDePantalla(screen);
        if (!d) return std::nullopt;
        DialogoRetencion dialogo(*d, f.state, std::make_shared<DialogoRetencion::Miembros>(), owner);
        dialogo.show();
        EXPECT_TRUE(activate(&dialogo));
        for (QLineEdit* box : dialogo.findChildren<QLineEdit*>()) {
            if (box->isEnabled() || !box->isVisible() || box->text().trimmed().isEmpty()) continue;
            expectLegible(box);
            measured.push_back(box->objectName().toStdString());
        }
        return 0;
    };
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    form.SSTab1()->setCurrentIndex(1);
    form.registerButton(Registro::Segunda, 0)->click();
    EXPECT_NE(std::find(measured.begin(), measured.end(), "MskRetencion"), measured.end());
    measured.clear();
    form.registerButton(Registro::Segunda, 1)->click();
    EXPECT_GE(measured.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Palettes, LegibleBoxes,
                         ::testing::Values(Palette{"default", false}, Palette{"dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
