/*
 * Runs the import dialog frmImportar on its own, with a fake owner in place of the declaration
 * form. The fixture opens the sample database, loads the module's parameters and errors, creates
 * the work tables and fills ProgramState with a company, a period, a form and a temporary system
 * folder that holds an RPT folder. Each test writes a ".2da" annex there and clicks "cmdAccion_0"
 * to run the import. Results are read from the dialog's labels, the owner's list of refreshed
 * registers, the callback that receives the written report, the scripted message service and the
 * register count. Other tests cover the pre-scan, responsiveness during long runs, frmMensaje's
 * texts by tag, the access keys and the Spanish folder chooser.
 */
#include "FuncionesComunes.h"
#include "LegacyText.h"
#include "ParametrosModulo.h"
#include "ProgramState.h"
#include "RegisterHost.h"
#include "SampleDatabase.h"
#include "ScriptedMessageService.h"
#include "TablaTrabajo.h"
#include "TempDir.h"
#include "ReporteEscrito.h"
#include "frmImportar.h"
#include "frmMensaje.h"
#include "ArranqueQt.h"
#include "DialogosQtEnEspanol.h"
#include "LeeDialogo.h"

#include "../controls/Mnemonics.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// The RUC goes into both the annex's file name and the error log's name ("RPT" + RUC + ".Err" in
// the system folder).
const char* kRuc = "20501234011";

// The declaration form as the import sees it: the owner that refreshes a register.
class FormularioFalso : public QWidget, public RegisterHost {
public:
    // Reports no current row. Each refresh the import asks for is recorded, so a test can check
    // that exactly one register, Segunda, was refreshed.
    std::optional<std::int64_t> currentRegisterRow(Registro) override { return std::nullopt; }
    void refreshRegister(Registro r) override { refrescados.push_back(r); }
    std::vector<Registro> refrescados;
};

// Members are built in declaration order (database, temporary folder, messages, state, owner), and
// the constructor body runs only after all of them exist. This lets it open the database into
// state.gDB before loading anything.
class frmImportarTest : public ::testing::Test {
protected:
    frmImportarTest()
    {
        state.gDB = sample.open();
        {
            // Parameters and errors are loaded and committed in one transaction, before CreaTablas
            // builds the work tables the import saves into.
            Transaction tx(state.db());
            ParametrosModulo p(state.db());
            p.CargaParam();
            p.CargaErrores();
            tx.commit();
        }
        CreaTablas(state.db());
        // Boxes raised through FuncionesComunes go to the scripted service `mensajes`. The
        // pre-scan test swaps this for its own recorder.
        state.gFunciones = std::make_shared<FuncionesComunes>(mensajes);
        state.gRuc = kRuc;
        state.gNombre = "ZORBA S.A.";
        state.gPeriodo = "2008";
        state.gFormulario = "0747";
        // The trailing slash matters because paths here are built by plain concatenation. gRptDir,
        // for example, becomes "<temp>/RPT".
        state.gSysPath = dir.path().string() + "/";
        state.gRptDir = state.gSysPath + "RPT";
        state.gUsuario = "JPEREZ";
        // This is the same value the declaration form leaves in gTipoImporta when the
        // second-category register's import is opened. It matches the ".2da" file, the "2DA" tag
        // and the Segunda refresh checked below.
        state.gTipoImporta = 1;
        std::filesystem::create_directories(dir / "RPT");
    }

    void escribe(const std::vector<std::string>& lineas)
    {
        // The name joins form 0747, period 2008 and the RUC. Binary mode keeps each "\r\n" exactly
        // as written.
        std::ofstream out(dir / (std::string("07472008") + kRuc + ".2da"), std::ios::binary);
        for (const auto& l : lineas) out << l << "\r\n";
    }

    template <typename T>
    T* hijo(QWidget& w, const char* nombre) { return w.findChild<T*>(QString::fromLatin1(nombre)); }

    SampleDatabase sample;
    TempDir dir;
    ScriptedMessageService mensajes;
    ProgramState state;
    FormularioFalso formulario;
};

TEST_F(frmImportarTest, ARunWithRefusalsRefreshesTheRegisterAndShowsTheReport)
{
    // The first two lines are saved. "x|" is refused for its person type, and the last line
    // repeats the first line's document. That gives 2 saved and 2 refused, matching the labels and
    // the final register count.
    escribe({"1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|", "2|2|0||2||||ACME|1|10|", "x|", "1|1|1|41237785|1|Q|M|R||1|5|"});
    std::vector<std::pair<std::string, bool>> mostrados;
    // The callback records each shown report's file name and its flag. Exactly one report is
    // expected, with the flag true.
    frmImportar f(state, [&](QWidget*, const ReporteEscrito& r, bool v) { mostrados.emplace_back(r.nombre(), v); }, &formulario);
    QString tag;
    // The hook replaces the result dialog. It records the tag it is given and answers option 1,
    // which the run stores in gOpcionMensaje and follows by showing the report.
    f.setPreguntaResultado([&](const QString& t) {
        tag = t;
        return 1;
    });
    // Before any run the label holds its padded initial text. After a run it becomes "N
    // Transferidos".
    EXPECT_EQ(hijo<QLabel>(f, "lblTransferidos")->text(), "0          Registros Transferidos");
    ASSERT_EQ(hijo<QListWidget>(f, "flListaFiles") != nullptr, true);
    hijo<QPushButton>(f, "cmdAccion_0")->click();

    EXPECT_TRUE(mensajes.failures().empty());
    EXPECT_EQ(hijo<QLabel>(f, "lblTransferidos")->text(), "2 Transferidos");
    EXPECT_EQ(hijo<QLabel>(f, "lblRechazados")->text(), "2 Rechazados");
    EXPECT_EQ(formulario.refrescados, std::vector<Registro>{Registro::Segunda});
    EXPECT_EQ(tag, "2DA");
    EXPECT_EQ(state.gOpcionMensaje, 1);
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_TRUE(mostrados[0].second);
    // The spool entry for ZRB005 names the same file that was shown, and that file exists in the
    // RPT folder.
    EXPECT_EQ(state.db().queryText("SELECT Archivo FROM SPOOL WHERE CodRep = 'ZRB005'"), mostrados[0].first);
    EXPECT_TRUE(std::filesystem::exists(dir / "RPT" / mostrados[0].first));
    EXPECT_TRUE(hijo<QPushButton>(f, "cmdAccion_0")->isEnabled());
    EXPECT_FALSE(hijo<QWidget>(f, "Frame1")->isVisible());
    // Only the two accepted lines reach the work table.
    EXPECT_EQ(CuentaRegistro(state.db(), Registro::Segunda), 2);
}

// The error report lists exactly the lines the run refused, each with its number and its
// message, in the order of the file, between the column headings and the total.
TEST_F(frmImportarTest, TheErrorReportListsTheRefusedLinesWithTheirMessages)
{
    // The empty string becomes a bare "\r\n" line. The refusals are: "x|" (person type), the blank
    // line (missing fields) and the repeated document. The ACME line is accepted.
    escribe({"1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|", "x|", "2|2|0||2||||ACME|1|10|", "",
             "1|1|1|41237785|1|Q|M|R||1|5|"});
    std::vector<std::string> textos;
    frmImportar f(
        state,
        [&](QWidget*, const ReporteEscrito& r, bool) {
            // Only the first page's commands are collected; this short report fits on it.
            for (const auto& comando : r.paginas()->pagina(0).comandos) textos.push_back(comando.texto);
        },
        &formulario);
    f.setPreguntaResultado([&](const QString&) { return 1; });
    hijo<QPushButton>(f, "cmdAccion_0")->click();
    ASSERT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
    EXPECT_EQ(hijo<QLabel>(f, "lblRechazados")->text(), "3 Rechazados");

    const auto sinBlancosFinales = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    // The listing starts two entries past the heading and ends at the first entry containing
    // "____", which comes before the total. Trailing blanks are trimmed because report rows are
    // padded.
    const auto encabezado = std::find_if(textos.begin(), textos.end(), [](const std::string& t) {
        return t.find("LÍNEA        DESCRIPCIÓN DEL ERROR") != std::string::npos;
    });
    ASSERT_NE(encabezado, textos.end());
    ASSERT_GE(textos.end() - encabezado, 2);
    std::vector<std::string> listado;
    for (auto it = encabezado + 2; it != textos.end() && it->find("____") == std::string::npos; ++it)
        listado.push_back(sinBlancosFinales(*it));
    // Each row has a 20-space margin, the line number right-aligned in ten characters ("
    // 2" is nine blanks and "2"), fourteen blanks and the message.
    const std::string margen(20, ' ');
    const std::string b14(14, ' ');
    EXPECT_EQ(listado, (std::vector<std::string>{
                           margen + "         2" + b14 + "El tipo de persona no es válido",
                           margen + "         4" + b14 + "Faltan campos en su archivo de transferencia",
                           margen + "         5" + b14 + "La persona ya se encuentra registrada en el anexo",
                       }));
    const auto total = std::find_if(textos.begin(), textos.end(), [](const std::string& t) {
        return t.find("Total de Errores:") != std::string::npos;
    });
    ASSERT_NE(total, textos.end());
    // The total sits under the same margin, with the count right-aligned in seven characters.
    EXPECT_EQ(sinBlancosFinales(*total), margen + "Total de Errores:      3");
}

// While the user chooses how to see the report, another user of the folder puts a link to
// a file of the user's at the error log's name, and once the report is written, one at
// the report's name: the report lists the lines the run refused, and what is shown is
// that report.
TEST_F(frmImportarTest, TheErrorReportIsWhatTheRunLoggedAndWroteWhateverStandsAtTheirNamesThen)
{
    // One saved line and one refusal, so the report's total is 1.
    escribe({"1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|", "x|"});
    TempDir otro;
    // The linked file holds a report-style line carrying the marker SECRETO. If the run read
    // either path back through the link, the marker would appear in what was written or shown.
    std::ofstream(otro / "secreto.txt", std::ios::binary) << "pPos|10|175|SECRETO|False|8|0|\r\n";
    std::string escrito;
    std::string mostrado;
    frmImportar f(
        state,
        [&](QWidget*, const ReporteEscrito& r, bool) {
            // This runs when the report is offered. The written file is read first, and only then
            // is it replaced by a link to the other user's file.
            const std::filesystem::path ruta = dir / "RPT" / r.nombre();
            escrito = LegacyText::readTextFile(ruta);
            std::filesystem::remove(ruta);
            std::filesystem::create_symlink(otro / "secreto.txt", ruta);
            for (const auto& comando : r.paginas()->pagina(0).comandos) mostrado += comando.texto + "\n";
        },
        &formulario);
    const std::filesystem::path log = dir / (std::string("RPT") + kRuc + ".Err");
    // The question is asked after the refusals are logged but before the report is written. The
    // log is swapped for a link at that moment.
    f.setPreguntaResultado([&](const QString&) {
        std::filesystem::remove(log);
        std::filesystem::create_symlink(otro / "secreto.txt", log);
        return 1;
    });
    hijo<QPushButton>(f, "cmdAccion_0")->click();

    EXPECT_TRUE(mensajes.failures().empty());
    // The written text and the shown text both lack the marker, and both still carry the run's
    // single refusal.
    EXPECT_EQ(escrito.find("SECRETO"), std::string::npos) << escrito;
    EXPECT_NE(escrito.find("Total de Errores:      1"), std::string::npos) << escrito;
    EXPECT_EQ(mostrado.find("SECRETO"), std::string::npos) << mostrado;
    EXPECT_NE(mostrado.find("Total de Errores:      1"), std::string::npos) << mostrado;
}

// The logs cannot be put in place at the end of the run (a folder given the error log's
// name once the rows are saved, as the bar reaches its end): the message says what the
// logs lack, and the run, complete, still offers its error report with every reason.
TEST_F(frmImportarTest, ARunWhoseLogsCannotBeWrittenStillOffersItsReportWithEveryReason)
{
    // "x|" and the blank line are refused as the file's second and third lines.
    escribe({"1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|", "x|", ""});
    std::vector<std::string> textos;
    frmImportar f(
        state,
        [&](QWidget*, const ReporteEscrito& r, bool) {
            for (const auto& comando : r.paginas()->pagina(0).comandos) textos.push_back(comando.texto);
        },
        &formulario);
    int preguntas = 0;
    f.setPreguntaResultado([&](const QString&) {
        ++preguntas;
        return 1;
    });
    const std::filesystem::path log = dir / (std::string("RPT") + kRuc + ".Err");
    auto* barra = hijo<QProgressBar>(f, "pgbCarga");
    bool estropeado = false;
    // When the bar first reaches its maximum, the log's path is replaced by a folder. Zero is
    // skipped so that a bar reset to an empty range does not trigger early, and `estropeado` makes
    // the swap happen only once.
    QObject::connect(barra, &QProgressBar::valueChanged, [&](int v) {
        if (estropeado || v == 0 || v != barra->maximum()) return;
        estropeado = true;
        std::filesystem::remove_all(log);
        std::filesystem::create_directory(log);
    });
    // One box is scripted without a fixed text; its text is read from shown() afterwards.
    mensajes.expect(std::nullopt);
    hijo<QPushButton>(f, "cmdAccion_0")->click();

    ASSERT_TRUE(estropeado);
    ASSERT_EQ(mensajes.shown().size(), 1u);
    const std::string& texto = mensajes.shown()[0].text;
    // The box names the log's path and its failure, and it says which refused lines the log lacks.
    // The run still asks one question and lists both reasons in the report.
    EXPECT_NE(texto.find("cannot write " + log.string() + ": is a directory"), std::string::npos) << texto;
    EXPECT_NE(texto.find("; not written: this run's 2 refused lines"), std::string::npos) << texto;
    EXPECT_EQ(hijo<QLabel>(f, "lblRechazados")->text(), "2 Rechazados");
    EXPECT_EQ(preguntas, 1);
    const auto lista = [&](const std::string& buscado) {
        return std::any_of(textos.begin(), textos.end(), [&](const std::string& t) { return t.find(buscado) != std::string::npos; });
    };
    EXPECT_TRUE(lista("         2              El tipo de persona no es válido"));
    EXPECT_TRUE(lista("         3              Faltan campos en su archivo de transferencia"));
    EXPECT_TRUE(lista("Total de Errores:      2"));
}

TEST_F(frmImportarTest, CleanRunMissingFolderAndPreScanMessages)
{
    // No report callback is given, since none of these runs produces refusals. With a missing
    // folder, the run raises the critical box instead of reading anything.
    frmImportar f(state, {}, &formulario);
    f.setCarpeta(QString::fromStdString((dir / "no-existe").string()));
    mensajes.expectBox({"No existe ningún archivo para Importar", "Importar", MsgIcon::Critical});
    hijo<QPushButton>(f, "cmdAccion_0")->click();

    // Pointing the dialog at the real folder lists the one annex. A clean run then ends with an
    // information box naming its full path.
    escribe({"1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|"});
    f.setCarpeta(QString::fromStdString(dir.path().string()));
    EXPECT_EQ(hijo<QListWidget>(f, "flListaFiles")->count(), 1);
    const std::string ruta = (dir / (std::string("07472008") + kRuc + ".2da")).string();
    mensajes.expectBox({"Archivo : " + ruta + " transferido", "Mensaje", MsgIcon::Information});
    hijo<QPushButton>(f, "cmdAccion_0")->click();
    EXPECT_EQ(hijo<QLabel>(f, "lblTransferidos")->text(), "1 Transferidos");

    // This line lacks its final separator, so the pre-scan refuses the whole file. The labels
    // return to their initial texts, undoing the previous run's "1 Transferidos". The document
    // differs from the one already saved, so the refusal cannot be a duplicate.
    escribe({"1|1|1|41237786|1|QUISPE|MAMANI|ROSA||1|1000"});
    mensajes.expect(std::string("Cada línea del archivo debe terminar con el separador |"));
    hijo<QPushButton>(f, "cmdAccion_0")->click();
    EXPECT_EQ(hijo<QLabel>(f, "lblTransferidos")->text(), "0          Registros Transferidos");
    EXPECT_EQ(hijo<QLabel>(f, "lblRechazados")->text(), "0          Registros Rechazados");
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
    EXPECT_EQ(mensajes.pending(), 0u);
}

// While the pre-scan reads the file the dialog's events go on (it repaints), under the
// hourglass: an event posted before the run has been dealt with by the time the pre-scan
// refuses the file.
TEST_F(frmImportarTest, ThePreScanKeepsTheDialogResponsiveUnderTheHourglass)
{
    // A thousand good lines come before the faulty one, so the pre-scan must read almost the whole
    // file before it refuses.
    std::vector<std::string> lineas(1000, "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|");
    lineas.push_back("1|1|1|41237786|1|PEREZ||JUAN||1|2000");
    escribe(lineas);
    // Records each box's text and runs a hook at the moment the box would appear, answering OK.
    struct Aviso final : MessageService {
        using MessageService::show;
        std::function<void()> alMostrar;
        std::vector<std::string> textos;
        int show(const MessageBoxRequest& request) override
        {
            textos.push_back(request.text);
            if (alMostrar) alMostrar();
            return MsgAnswer::OK;
        }
    } aviso;
    // Boxes from the run now reach `aviso` rather than the scripted service.
    state.gFunciones = std::make_shared<FuncionesComunes>(aviso);
    frmImportar f(state, {}, &formulario);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    bool atendido = false;
    bool atendidoAlAviso = false;
    Qt::CursorShape cursorAlAviso = Qt::ArrowCursor;
    aviso.alMostrar = [&] {
        atendidoAlAviso = atendido;
        if (QGuiApplication::overrideCursor()) cursorAlAviso = QGuiApplication::overrideCursor()->shape();
    };
    // This call is queued before the click, so it can only run if the event loop is entered during
    // the pre-scan. `atendidoAlAviso` captures whether it had run by the time the box came up.
    QMetaObject::invokeMethod(&f, [&] { atendido = true; }, Qt::QueuedConnection);
    hijo<QPushButton>(f, "cmdAccion_0")->click();
    EXPECT_EQ(aviso.textos, std::vector<std::string>{"Cada línea del archivo debe terminar con el separador |"});
    EXPECT_TRUE(atendidoAlAviso);
    EXPECT_EQ(cursorAlAviso, Qt::WaitCursor);
    // The hourglass is on while the box is up, and the override cursor is fully removed once the
    // click returns.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    f.hide();
}

TEST_F(frmImportarTest, ALongFileKeepsTheDialogResponsive)
{
    std::vector<std::string> lineas;
    // The longest line, "1|1|1|00100000|1|QUISPE|MAMANI|ROSA||1|100000.50|", is 50 characters,
    // well within 96. Each line has its own document, so every line is accepted.
    char buffer[96];
    for (int i = 1; i <= 100000; ++i) {
        std::snprintf(buffer, sizeof buffer, "1|1|1|%08d|1|QUISPE|MAMANI|ROSA||1|%d.50|", i, i);
        lineas.push_back(buffer);
    }
    escribe(lineas);
    frmImportar f(state, {}, &formulario);
    f.show();
    int ticks = 0;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] { ++ticks; });
    // A 5 ms timer counts event-loop turns during the run, and the bar's values are recorded.
    // Together they show that events ran and that the bar rose before its end.
    reloj.start(5);
    std::vector<int> valores;
    QObject::connect(hijo<QProgressBar>(f, "pgbCarga"), &QProgressBar::valueChanged, [&](int v) { valores.push_back(v); });
    mensajes.expect(std::nullopt);
    hijo<QPushButton>(f, "cmdAccion_0")->click();
    EXPECT_GT(ticks, 0);           // events ran during the run
    ASSERT_GE(valores.size(), 2u); // the bar moved before it reached its end
    EXPECT_LT(valores.front(), valores.back());
    EXPECT_EQ(hijo<QLabel>(f, "lblTransferidos")->text(), "100000 Transferidos");
}

// Each tag picks a caption and the opening of the message. Every tagged message ends with the same
// closing sentence, while "div" gives an empty message.
TEST(frmMensajeTest, TextsByTag)
{
    const struct {
        const char* tag;
        const char* caption;
        const char* inicio;
    } casos[] = {
        {"2DA", "Resultado de la importación de segunda categoría", "La importación de datos de retenciones de segunda categoría ha terminado con errores.\nSe ha generado el reporte ZRB005.\n"},
        {"3RA", "Resultado de la importación de tercera categoría", "La importación de datos de terecera categoría ha terminado con errores.\nSe ha generado el reporte ZRB006.\n"},
        {"DIVX", "Resultado de la importación de dividendos ", "La importación de datos de retenciones de dividendos  ha terminado con errores.\nSe ha generado el reporte ZRB007.\n"},
        {"IFC", "Resultado de la importación de Otras Rentas y/o Pérdidas Atribuidas ", "La importación de datos de retenciones de Otras Rentas y/o Pérdidas Atribuidas ha terminado con errores.\nSe ha generado el reporte ZRB008.\n"},
        {"div", "Importar Trabajadores / Derechohabientes", ""},
    };
    for (const auto& c : casos) {
        frmMensaje m;
        m.setTag(QString::fromLatin1(c.tag));
        // The click is queued before exec() and runs inside its loop. Pressing "cmdAccion_1" makes
        // exec() return 2 and sets opcion() to 2.
        QTimer::singleShot(0, &m, [&m] { m.findChild<QPushButton*>(QStringLiteral("cmdAccion_1"))->click(); });
        EXPECT_EQ(m.exec(), 2);
        EXPECT_EQ(m.opcion(), 2);
        EXPECT_EQ(m.windowTitle().toStdString(), c.caption);
        const QString texto = m.findChild<QLabel*>(QStringLiteral("lblMensaje"))->text();
        if (*c.inicio) {
            EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.inicio))) << c.tag;
            EXPECT_TRUE(texto.endsWith(QStringLiteral("luego desde la opción Utilitarios / Administración de reportes")));
        } else {
            EXPECT_TRUE(texto.isEmpty());
        }
    }
}

} // namespace

// Enter in the folder box presses "&Aceptar" (the default button); Alt+D reaches the
// folder box, Alt+A presses "&Aceptar", Alt+S leaves, and so does Enter on "&Salir" with
// the focus (never the default button).
TEST_F(frmImportarTest, EnterAndEachAccessKeyReachTheirControls)
{
    frmImportar f(state, {}, &formulario);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const auto foco = [] { return QApplication::focusWidget(); };
    auto* carpeta = hijo<QLineEdit>(f, "dirDirectorios");
    // No two access keys in the dialog share a letter.
    EXPECT_EQ(Mnemonics::clashes(Mnemonics::ofWindow(&f)), std::vector<std::string>{});

    hijo<QPushButton>(f, "cmdAccion_1")->setFocus();
    // Alt+D moves focus from "Salir" to the folder box.
    QTest::keyClick(foco(), Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(foco(), carpeta);
    carpeta->selectAll();
    QTest::keyClicks(carpeta, "/no-existe");
    const QString escrito = carpeta->text();
    mensajes.expectBox({"No existe ningún archivo para Importar", "Importar", MsgIcon::Critical});
    // Return in the folder box presses the default "Aceptar". The folder does not exist, so the
    // critical box is raised, and the typed path is left as it was.
    QTest::keyClick(carpeta, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mensajes.pending() == 0u; }, 2000));
    EXPECT_EQ(carpeta->text(), escrito);

    mensajes.expectBox({"No existe ningún archivo para Importar", "Importar", MsgIcon::Critical});
    QTest::keyClick(foco(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mensajes.pending() == 0u; }, 2000));

    // Alt+S closes the dialog.
    QTest::keyClick(foco(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 2000));
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();

    // A fresh dialog has focus moved onto "Salir" with Tab. Return then closes it without running,
    // so the count of shown boxes stays at the first dialog's two.
    frmImportar otra(state, {}, &formulario);
    otra.show();
    QApplication::setActiveWindow(&otra);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&otra));
    QTest::keyClicks(hijo<QLineEdit>(otra, "dirDirectorios"), "/no-existe");
    auto* salir = hijo<QPushButton>(otra, "cmdAccion_1");
    salir->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(foco(), salir);
    QTest::keyClick(salir, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !otra.isVisible(); }, 2000));
    EXPECT_TRUE(mensajes.shown().size() == 2u) << "a box was shown: " << mensajes.shown().back().text;
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
}

// The folder chooser of "..." as the user opens it, in its detail view: every text is
// Spanish, its folders' type reads "Carpeta" and their dates are written as Spanish writes
// them, whatever the system's locale.
TEST_F(frmImportarTest, TheFolderChooserSpeaksSpanishDatesIncluded)
{
    // The program's Qt startup is applied to the running application before the chooser is opened.
    ArranqueQt arranque(*qApp);
    // With "Anexos" next to "RPT", the chooser's folder has exactly two entries.
    std::filesystem::create_directories(dir / "Anexos");
    frmImportar f(state, [](QWidget*, const ReporteEscrito&, bool) {}, &formulario);
    f.show();
    SelectorLeido leido;
    // The chooser is modal and its exec() blocks the click, so a polling timer is set up first. It
    // reads the chooser once it appears, then rejects it.
    whenUp<QFileDialog>([&](QFileDialog* d) {
        leido = leeSelector(d, 2);
        d->reject();
    });
    hijo<QPushButton>(f, "cmdCarpeta")->click();
    ASSERT_EQ(leido.filas.size(), 2u);
    const QStringList& textos = leido.textos;

    const std::string todos = textos.join(QLatin1Char('|')).toStdString();
    // None of these English texts appears, and "Carpeta" appears exactly twice, once as each
    // folder's type.
    for (const char* ingles : {"Folder", "Drive", "Name", "Size", "Type", "Date Modified", "Look in:", "Cancel"})
        EXPECT_FALSE(textos.contains(QString::fromLatin1(ingles))) << ingles << " in " << todos;
    EXPECT_EQ(textos.count(QStringLiteral("Carpeta")), 2) << todos;
    for (const char* espanol : {"Nombre", "Tipo", "Última modificación"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(espanol))) << espanol << " not in " << todos;
    // "Anexos" and "RPT": no size, "Carpeta", the date as Spanish writes it.
    const QLocale espanol = DialogosQtEnEspanol::espanol();
    for (const std::string nombre : {"Anexos", "RPT"}) {
        const QDateTime cambio = QFileInfo(QString::fromStdString((dir / nombre).string())).lastModified();
        // Each row is read as an empty size, "Carpeta", and the modification date in the Spanish
        // locale's short format.
        EXPECT_EQ(leido.filas[nombre], "|Carpeta|" + espanol.toString(cambio, QLocale::ShortFormat).toStdString());
    }
    EXPECT_TRUE(mensajes.failures().empty());
}
