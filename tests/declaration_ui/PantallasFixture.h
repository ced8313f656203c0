/*
 * Builds any one of the program's screens afresh on this fixture's program state. `abre` first
 * sets the state fields the chosen screen reads, then builds the widget with the fixture's main
 * window as parent and gives ownership to the caller. The print dialog gets a report route that
 * fails the test if a report is ever built. The inconsistencies window prints to a PDF in the
 * report fixture's folder, and the main window runs on its own state and screens. `nombre` labels
 * each screen in test messages.
 */
#pragma once

// The program's screens, each opened on its own program state as the program opens it.
#include "ScreensFixture.h"

#include "../reports_ui/ReportFixture.h"

#include "FrmConsist.h"
#include "MDIFrm.h"
#include "PaginasReporte.h"
#include "SampleIntegratorFolder.h"
#include "ShellSettings.h"
#include "frmAbrirEnv.h"
#include "frmAcercade.h"
#include "frmBancos.h"
#include "frmImprimir.h"
#include "frm746.h"
#include "frmMensaje.h"
#include "frmModFor.h"
#include "frmPreview.h"

#include <QPrinter>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Each value names a screen together with the state it opens in; both switches below have a case
// for every value, so a new value needs a case in each.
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
};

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
    }
    // Reached only for a value outside the enum, such as an integer cast to Pantalla.
    return "";
}


// Every screen on its own program state, opened afresh for each use.
struct PantallasAbiertas : ScreensFixture {
    // The print dialog never gets as far as its report here.
    static frmImprimir::ViaReporte sinReporte(QWidget*)
    {
        // The first callable fails the test and declines to build; the second discards any written
        // report and its page number.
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
            // Modify sets operation 2 and both delete screens set 3; only EliminarEnviadas works
            // on the sent list.
            state.gOperacion = p == Pantalla::ModificarGuardadas ? 2 : 3;
            state.gEnviadas = p == Pantalla::EliminarEnviadas;
            return std::make_unique<frmModFor>(state, messages, screens, &mainWindow);
        case Pantalla::RegistrarOrden:
            state.gOperacion = 2;
            // The chained assignment sets both gEnviadas and gRegistraOrden, opening the order
            // register on sent declarations with operation 2.
            state.gEnviadas = state.gRegistraOrden = true;
            return std::make_unique<frmAbrirEnv>(state, messages, screens, &mainWindow);
        case Pantalla::ImprimirAnexos:
        case Pantalla::ImprimirEnviadas: {
            state.gEnviadas = p == Pantalla::ImprimirEnviadas;
            auto dialogo = std::make_unique<frmImprimir>(state, messages, &PantallasAbiertas::sinReporte, &mainWindow);
            // Clicking option 1 before the dialog is shown chooses "Anexos" with no annex ticked.
            dialogo->OptImp(1)->click();
            return dialogo;
        }
        case Pantalla::Inconsistencias: {
            // FrmConsist shows these lines, one inconsistency here, under this path in the
            // integrator folder.
            state.gRutaReporte = state.gSysPath + "Mens.txt";
            state.gLineasReporte = {"Falta registrar el importe a pagar"};
            auto ventana = std::make_unique<FrmConsist>(state, messages, &mainWindow);
            // The window is handed the fixture's printer by address, set to write a PDF into the
            // report fixture's folder instead of a device.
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
        // The state is prepared before frm746 is constructed, since the form is built from it.
        case Pantalla::Formulario: modificaDeclaracion2010(); return std::make_unique<frm746>(state, messages, screens, &mainWindow);
        case Pantalla::VistaEnviada: vistaEnviada2009(); return std::make_unique<frm746>(state, messages, screens, &mainWindow);
        case Pantalla::Principal: {
            auto ventana = std::make_unique<MDIFrm>(estadoPrincipal, messages, pantallasPrincipal,
                                                    ShellSettings(carpeta.ini()));
            // Ending the program stores the code in finPrograma instead of leaving the process;
            // the load must succeed for the window to be usable.
            ventana->setEndProgram([this](int code) { finPrograma = code; });
            EXPECT_TRUE(ventana->Form_Load());
            return ventana;
        }
        }
        // Reached only for a value no case matches.
        return nullptr;
    }

    QPrinter impresora{QPrinter::HighResolution};
    ReportFixture reportes;
    // Declared after `reportes`, so members are initialised in an order that has the report
    // fixture built before its messages and PDF target are read here.
    ImpresoraReporte impresoraReporte{reportes.mensajes, reportes.alPdf()};
    SampleIntegratorFolder carpeta;
    ProgramState estadoPrincipal;
    // Declared after `estadoPrincipal` for the same reason: it is built from that state.
    RecordingScreens pantallasPrincipal{estadoPrincipal};
    // Empty until the main window asks to end, then holds the exit code it gave.
    std::optional<int> finPrograma;
};
