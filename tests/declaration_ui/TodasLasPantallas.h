#pragma once

// Every screen of QV747 opened on its own program state, as the access keys and the
// contrast tests open them.
#include "ScreensFixture.h"

#include "../reports_ui/ReportFixture.h"
#include "../shell_ui/WindowActivation.h"

#include "DialogoRetencion.h"
#include "FrmConsist.h"
#include "MDIFrm.h"
#include "PaginasReporte.h"
#include "SampleIntegratorFolder.h"
#include "ShellSettings.h"
#include "frm746.h"
#include "frmAbrirEnv.h"
#include "frmAcercade.h"
#include "frmBancos.h"
#include "frmImportar.h"
#include "frmImprimir.h"
#include "frmImpxPag.h"
#include "frmMensaje.h"
#include "frmModFor.h"
#include "frmPreview.h"

#include "QtMessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>

enum class Pantalla {
    ModificarGuardadas,  // frmModFor from "&Modificar"
    EliminarGuardadas,   // frmModFor from "&Eliminar"
    EliminarEnviadas,    // frmModFor from "Declaraciones &Enviadas" > "&Eliminar"
    RegistrarOrden,      // frmAbrirEnv
    ImprimirAnexos,      // frmImprimir with "Anexos" chosen and no annex ticked
    ImprimirEnviadas,    // frmImprimir on the sent list, "Anexos" chosen likewise
    Inconsistencias,     // FrmConsist
    Bancos,              // frmBancos
    Acercade,            // frmAcercade
    Preliminar,          // frmPreview
    Resultado,           // frmMensaje, after an import with rejected lines
    Principal,           // MDIFrm
    Formulario,          // frm746 on a saved declaration
    VistaEnviada,        // frm746 on a sent declaration
    Nueva,               // frm746 on a new declaration
    Importar,            // frmImportar with the second category's file in the folder
    RangoPaginas,        // frmImpxPag
};

// Every window the screen tests open.
inline constexpr Pantalla kTodasLasPantallas[] = {
    Pantalla::Principal, Pantalla::ModificarGuardadas, Pantalla::EliminarGuardadas, Pantalla::EliminarEnviadas,
    Pantalla::RegistrarOrden, Pantalla::ImprimirAnexos, Pantalla::ImprimirEnviadas, Pantalla::Inconsistencias,
    Pantalla::Bancos, Pantalla::Acercade, Pantalla::Preliminar, Pantalla::Resultado, Pantalla::Formulario,
    Pantalla::VistaEnviada, Pantalla::Nueva, Pantalla::Importar, Pantalla::RangoPaginas,
};

// A window shown and active, each of the tabs of its tab controls chosen in turn; `mira`
// gets "" for the window as it opens, then " [tab]" for each other tab.
inline void enCadaPestana(QWidget* ventana, const std::function<void(const std::string&)>& mira)
{
    ventana->show();
    activate(ventana);
    mira("");
    for (QTabWidget* pestanas : ventana->findChildren<QTabWidget*>()) {
        if (!pestanas->isVisibleTo(ventana)) continue;
        for (int i = 1; i < pestanas->count(); ++i) {
            if (!pestanas->isTabEnabled(i)) continue;
            pestanas->setCurrentIndex(i);
            QCoreApplication::processEvents();
            mira(" [" + pestanas->tabText(i).toStdString() + "]");
        }
    }
}

inline const char* nombre(Pantalla p)
{
    switch (p) {
    case Pantalla::ModificarGuardadas: return "frmModFor modify";
    case Pantalla::EliminarGuardadas: return "frmModFor delete";
    case Pantalla::EliminarEnviadas: return "frmModFor delete sent";
    case Pantalla::RegistrarOrden: return "frmAbrirEnv";
    case Pantalla::ImprimirAnexos: return "frmImprimir";
    case Pantalla::ImprimirEnviadas: return "frmImprimir sent";
    case Pantalla::Inconsistencias: return "FrmConsist";
    case Pantalla::Bancos: return "frmBancos";
    case Pantalla::Acercade: return "frmAcercade";
    case Pantalla::Preliminar: return "frmPreview";
    case Pantalla::Resultado: return "frmMensaje";
    case Pantalla::Principal: return "MDIFrm";
    case Pantalla::Formulario: return "frm746";
    case Pantalla::VistaEnviada: return "frm746 sent view";
    case Pantalla::Nueva: return "frm746 new";
    case Pantalla::Importar: return "frmImportar";
    case Pantalla::RangoPaginas: return "frmImpxPag";
    }
    return "";
}

struct TodasLasPantallas : ScreensFixture {
    // The print dialog never gets as far as its report here.
    static frmImprimir::ViaReporte sinReporte(QWidget*)
    {
        return {[](const std::function<void()>&) {
                    ADD_FAILURE() << "a report was built";
                    return false;
                },
                [](std::shared_ptr<const ReporteEscrito>, int) {}};
    }

    std::unique_ptr<QWidget> abre(Pantalla p)
    {
        switch (p) {
        case Pantalla::ModificarGuardadas:
        case Pantalla::EliminarGuardadas:
        case Pantalla::EliminarEnviadas:
            state.gOperacion = p == Pantalla::ModificarGuardadas ? 2 : 3;
            state.gEnviadas = p == Pantalla::EliminarEnviadas;
            return std::make_unique<frmModFor>(state, messages, screens, &mainWindow);
        case Pantalla::RegistrarOrden:
            state.gOperacion = 2;
            state.gEnviadas = state.gRegistraOrden = true;
            return std::make_unique<frmAbrirEnv>(state, messages, screens, &mainWindow);
        case Pantalla::ImprimirAnexos:
        case Pantalla::ImprimirEnviadas: {
            state.gEnviadas = p == Pantalla::ImprimirEnviadas;
            auto dialogo = std::make_unique<frmImprimir>(state, messages, &TodasLasPantallas::sinReporte, &mainWindow);
            dialogo->OptImp(1)->click();
            return dialogo;
        }
        case Pantalla::Inconsistencias: {
            state.gRutaReporte = state.gSysPath + "Mens.txt";
            state.gLineasReporte = {"Falta registrar el importe a pagar"};
            auto ventana = std::make_unique<FrmConsist>(state, messages, &mainWindow);
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(QString::fromStdString((reportes.dir / "consist.pdf").string()));
            ventana->setImpresora(&impresora);
            return ventana;
        }
        case Pantalla::Bancos: return std::make_unique<frmBancos>(state, &mainWindow);
        case Pantalla::Acercade: return std::make_unique<frmAcercade>(state, &mainWindow);
        case Pantalla::Preliminar:
            return std::make_unique<frmPreview>(
                std::make_unique<PaginasReporte>(reportes.dir / reportes.tresPaginas()), std::nullopt, reportes.state,
                reportes.mensajes, impresoraReporte);
        case Pantalla::Resultado: {
            auto dialogo = std::make_unique<frmMensaje>(&mainWindow);
            dialogo->setTag(QStringLiteral("2DA"));
            return dialogo;
        }
        case Pantalla::Formulario: modificaDeclaracion2010(); return std::make_unique<frm746>(state, messages, screens, &mainWindow);
        case Pantalla::VistaEnviada: vistaEnviada2009(); return std::make_unique<frm746>(state, messages, screens, &mainWindow);
        case Pantalla::Nueva: state.gOperacion = 1; return std::make_unique<frm746>(state, messages, screens, &mainWindow);
        case Pantalla::Importar: {
            // The dialog's list shows the annex file of the declaration when the folder holds it.
            modificaDeclaracion2010();
            state.gTipoImporta = 1;
            std::ofstream(sample.folder() / "0747201020501234011.2da", std::ios::binary) << "";
            return std::make_unique<frmImportar>(state, frmImportar::MuestraReporte{}, &mainWindow);
        }
        case Pantalla::RangoPaginas:
            return std::make_unique<frmImpxPag>(reportes.state, reportes.mensajes, "00000007.PRN", 4,
                                                frmImpxPag::Muestra{});
        case Pantalla::Principal: {
            auto ventana = std::make_unique<MDIFrm>(estadoPrincipal, messages, pantallasPrincipal,
                                                    ShellSettings(carpeta.ini()));
            ventana->setEndProgram([this](int code) { finPrograma = code; });
            EXPECT_TRUE(ventana->Form_Load());
            return ventana;
        }
        }
        return nullptr;
    }

    // A new declaration's form given a taxpayer, an exercise and a telephone, which open its
    // other tabs.
    static void identificaNueva(QWidget* form)
    {
        auto* ruc = form->findChild<QComboBox*>(QStringLiteral("cmbruc"));
        ASSERT_NE(ruc, nullptr);
        ruc->setCurrentIndex(ruc->findText(QStringLiteral("20603451288"), Qt::MatchStartsWith));
        form->findChild<QLineEdit*>(QStringLiteral("mkeperiodo"))->setText(QStringLiteral("2010"));
        form->findChild<QLineEdit*>(QStringLiteral("txtTelefono"))->setText(QStringLiteral("4412345"));
    }

    // The withholding dialogs as the form of a saved declaration opens them: a new row of
    // each register, and a row of the second category to modify. `visita` gets each dialog
    // with its name; answers how many were opened.
    int recorreDialogosRetencion(const std::function<void(QDialog&, const std::string&)>& visita)
    {
        modificaDeclaracion2010();
        int abiertos = 0;
        screens.onShow = [&](const std::string& screen, QWidget* owner) -> std::optional<int> {
            const DescripcionRegistro* d = DescripcionDePantalla(screen);
            if (!d) return std::nullopt;
            DialogoRetencion dialogo(*d, state, std::make_shared<DialogoRetencion::Miembros>(), owner);
            visita(dialogo, screen + (state.gModoDetalle == "1" ? " modify" : " new"));
            ++abiertos;
            return 0;
        };
        frm746 form(state, messages, screens, &mainWindow);
        form.show();
        const std::pair<Registro, int> registros[] = {
            {Registro::Segunda, 1}, {Registro::Tercera, 2}, {Registro::Dividendos, 3}, {Registro::NoDomiciliados, 5}};
        for (const auto& [registro, tab] : registros) {
            form.SSTab1()->setCurrentIndex(tab);
            form.registerButton(registro, 0)->click();
        }
        form.SSTab1()->setCurrentIndex(1);
        form.registerButton(Registro::Segunda, 1)->click();
        screens.onShow = nullptr;
        return abiertos;
    }

    // Each set of buttons a message box shows, the box asked for as the screens ask, with
    // a question: `visita` gets each box once it is up, with a name; the box then closes.
    static void recorreCajasDeMensaje(const std::function<void(QWidget&, const std::string&)>& visita)
    {
        for (const MsgButtons botones : {MsgButtons::OK, MsgButtons::OKCancel, MsgButtons::AbortRetryIgnore,
                                         MsgButtons::YesNoCancel, MsgButtons::YesNo, MsgButtons::RetryCancel}) {
            const std::string nombre = std::string("message box ") + toString(botones);
            bool vista = false;
            QTimer::singleShot(0, [&] {
                auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(caja, nullptr) << nombre;
                visita(*caja, nombre);
                vista = true;
                caja->defaultButton()->click();
            });
            QtMessageService().show({"¿Desea eliminar la declaración?", "Eliminar Formularios", MsgIcon::Question,
                                     botones, 1});
            EXPECT_TRUE(vista) << nombre;
        }
    }

    QPrinter impresora{QPrinter::HighResolution};
    ReportFixture reportes;
    ImpresoraReporte impresoraReporte{reportes.mensajes, reportes.alPdf()};
    SampleIntegratorFolder carpeta;
    ProgramState estadoPrincipal;
    RecordingScreens pantallasPrincipal{estadoPrincipal};
    std::optional<int> finPrograma;
};
