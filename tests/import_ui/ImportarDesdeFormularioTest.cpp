// An annex file imported from the declaration form's register tab, through the program's
// screen registry: the form opens "frmImportar", the import saves into the work table,
// the result dialog reports the refused lines, and the form's grid, count and total follow.
#include "../declaration_ui/ScreensFixture.h"
#include "GridModel.h"
#include "ImportScreens.h"
#include "ScreenRegistry.h"
#include "frm746.h"
#include "frmImportar.h"
#include "frmMensaje.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

template <typename T>
T* hijo(QWidget* w, const char* nombre)
{
    return w ? w->findChild<T*>(QString::fromLatin1(nombre)) : nullptr;
}

QString texto(QWidget* w, const char* nombre)
{
    auto* l = hijo<QLabel>(w, nombre);
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(nombre));
}

// Calls `f` with each window that is shown, once its own show handling has run.
class AlMostrarse : public QObject {
public:
    explicit AlMostrarse(std::function<void(QWidget*)> f) : f_(std::move(f)) { qApp->installEventFilter(this); }
    ~AlMostrarse() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            QPointer<QWidget> w = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [this, w] {
                if (w) f_(w);
            });
        }
        return false;
    }

private:
    std::function<void(QWidget*)> f_;
};

} // namespace

TEST(ImportarDesdeFormulario, SecondCategoryFileFillsTheRegisterAndReportsTheRefusedLines)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    f.state.gRptDir = f.state.gSysPath + "RPT";
    std::filesystem::create_directories(f.state.gRptDir);

    // Two good lines (domiciled persons: income kind 1 at 0.9 x 5 %, kind 2 at 5 %), a line
    // that is not a record, and a document already in the declaration's register.
    {
        std::ofstream out(f.sample.folder() / "0747201020501234011.2da", std::ios::binary);
        out << "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|2000.00|\r\n"
               "1|1|1|10293847|1|LOPEZ|VEGA|MARIO||2|1234.40|\r\n"
               "x|\r\n"
               "1|1|1|07654321|1|CASTRO|ÑAHUI|ANA||1|300|\r\n";
    }

    ScreenRegistry registry;
    ImportScreens::registerIn(registry, f.state);
    frm746 form(f.state, f.messages, registry, &f.mainWindow);
    GridModel* datos = form.registerData(Registro::Segunda);
    ASSERT_EQ(datos->rowCount(), 2);
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "2 registro(s)");
    EXPECT_EQ(texto(&form, "lblRetencion_2da"), "1,700.00");

    QPushButton* importar = form.registerButton(Registro::Segunda, 3);
    ASSERT_NE(importar, nullptr);
    EXPECT_EQ(importar->text(), "Im&portar");

    // What the import dialog and the result dialog showed while they were up.
    bool importarVisto = false;
    QString carpeta, archivo, transferidos, rechazados;
    struct {
        bool visto = false;
        QString titulo, mensaje, transferidos, rechazados;
    } resultado;

    QTimer::singleShot(0, &form, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialogo = qobject_cast<frmImportar*>(modal);
        if (!dialogo) {
            ADD_FAILURE() << "the import dialog is not on screen";
            if (auto* otro = qobject_cast<QDialog*>(modal)) otro->done(0);
            return;
        }
        importarVisto = dialogo->isVisible() && registry.loaded("frmImportar") == dialogo;
        EXPECT_EQ(dialogo->parentWidget(), &form);
        carpeta = hijo<QLineEdit>(dialogo, "dirDirectorios")->text();
        auto* lista = hijo<QListWidget>(dialogo, "flListaFiles");
        if (lista && lista->count() == 1) archivo = lista->item(0)->text();

        // The result dialog comes up inside the run (which lets events through while it
        // reads the file): answered once it is on screen.
        AlMostrarse alMostrarse([&, dialogo](QWidget* w) {
            auto* mensaje = qobject_cast<frmMensaje*>(w);
            if (!mensaje) return;
            resultado.visto = mensaje->isVisible() && mensaje->parentWidget() == dialogo
                              && QApplication::activeModalWidget() == mensaje;
            resultado.titulo = mensaje->windowTitle();
            resultado.mensaje = texto(mensaje, "lblMensaje");
            resultado.transferidos = texto(dialogo, "lblTransferidos");
            resultado.rechazados = texto(dialogo, "lblRechazados");
            hijo<QPushButton>(mensaje, "cmdAccion_2")->click(); // "&Salir": the report stays in the spool
        });
        hijo<QPushButton>(dialogo, "cmdAccion_0")->click();
        transferidos = texto(dialogo, "lblTransferidos");
        rechazados = texto(dialogo, "lblRechazados");
        hijo<QPushButton>(dialogo, "cmdAccion_1")->click();
    });
    importar->click();

    ASSERT_TRUE(importarVisto);
    EXPECT_EQ(f.state.gTipoImporta, 1);
    EXPECT_EQ(carpeta.toStdString(), f.state.gSysPath);
    EXPECT_EQ(archivo, "0747201020501234011.2da");
    EXPECT_EQ(transferidos, "2 Transferidos");
    EXPECT_EQ(rechazados, "2 Rechazados");

    ASSERT_TRUE(resultado.visto);
    EXPECT_EQ(resultado.titulo, "Resultado de la importación de segunda categoría");
    EXPECT_TRUE(resultado.mensaje.startsWith(QString::fromUtf8(
        "La importación de datos de retenciones de segunda categoría ha terminado con errores.\n"
        "Se ha generado el reporte ZRB005.\n")))
        << resultado.mensaje.toStdString();
    EXPECT_EQ(resultado.transferidos, "2 Transferidos");
    EXPECT_EQ(resultado.rechazados, "2 Rechazados");
    EXPECT_EQ(f.state.gOpcionMensaje, 3);
    EXPECT_EQ(f.state.db().queryText("SELECT COUNT(*) FROM SPOOL WHERE CodRep = 'ZRB005'"), "1");

    // The grid: the two rows of the sample declaration, then the two imported ones (the
    // import keeps an amount in its plain form, the withholding with two decimals).
    ASSERT_EQ(datos->rowCount(), 4);
    EXPECT_EQ(datos->storedText(0, 2), "07654321");
    EXPECT_EQ(datos->storedText(1, 2), "00000001");
    const struct {
        int fila;
        const char* documento;
        const char* apellido;
        const char* pagado;
        const char* retencion;
    } importadas[] = {
        {2, "41237785", "QUISPE", "2000", "90.00"},
        {3, "10293847", "LOPEZ", "1234.4", "61.72"},
    };
    for (const auto& c : importadas) {
        SCOPED_TRACE(c.documento);
        EXPECT_EQ(datos->storedText(c.fila, 2), c.documento);
        EXPECT_EQ(datos->storedText(c.fila, 6), c.apellido);
        EXPECT_EQ(datos->text(c.fila, 9), c.pagado);
        EXPECT_EQ(datos->text(c.fila, 10), c.retencion);
    }
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "4 registro(s)");
    // 450.00 + 1,250.00 already declared, + 90.00 + 61.72 imported.
    EXPECT_EQ(texto(&form, "lblRetencion_2da"), "1,851.72");
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    EXPECT_EQ(f.messages.pending(), 0u);
}
