#pragma once

#include "Database.h"
#include "IniFile.h"
#include "MessageService.h"

#include <exception>
#include <functional>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

// One run of act747: reads the integrator's folder and database name from QV000.INI,
// opens the shared database, loads the module's PARAM, REPORTES, ERROR and ENVIO_T rows,
// reconnects, and creates (and migrates) the module's detail tables. Safe to run any
// number of times: every step leaves the same rows and tables however often it runs.
//
// Each step runs in one transaction. A step that fails is rolled back as a whole, its
// error is shown, and the run goes on with the next step; at the end one box lists the
// steps that were not done. The steps:
//   PARAM rows, REPORTES rows, ERROR rows, ENVIO_T rows (purge and load of env747.txt),
//   then on a fresh connection F747ZORBATE2 and HF747ZORBATE2, each created when absent
//   and filled from its previous-generation table in the same step, so that a run ended
//   at any moment never leaves a table standing without the rows it is to receive. When
//   the old rows cannot be copied, only the copy is undone: the table and its key stay,
//   the step counts as not done, and every later run tries the copy again.
class Instalador {
public:
    // Exit status of the program.
    static constexpr int kExito = 0;          // every step done
    static constexpr int kPasoFallido = 1;    // at least one step rolled back
    static constexpr int kSinConfiguracion = 2; // no SysPath in QV000.INI, or it cannot be read
    static constexpr int kSinConexion = 3;    // the database could not be opened

    // Told of the moments between the run's steps (after each) and, inside a table step,
    // of the one before the old rows are copied. Tests end a run there, as a killed
    // program would end; the program sets none.
    using Observador = std::function<void(const std::string& momento)>;

    Instalador(IniFile ini, MessageService& mensajes, int busyTimeoutMs = Database::kBusyTimeoutMs,
               Observador observador = {});

    // The whole run; answers the exit status. Command-line arguments play no part.
    int Main();

    // The integrator's folder as the run uses it: [Options] SysPath without surrounding
    // blanks, "\" turned into "/", a doubled final separator reduced by one and a missing
    // final separator added. "" when the key is missing or blank.
    static std::string LeeSysPath(const IniFile& ini);

    const std::string& sysPath() const { return gSysPath; }
    // Names of the steps rolled back in this run, in order.
    const std::vector<std::string>& pasosFallidos() const { return fallidos_; }

    static constexpr const char* kTituloMensaje = "Mensaje";
    static constexpr const char* kTituloConexion = "Error de Conección";
    static constexpr const char* kTituloErrorSQL = "Error al Ejecutar Sentencia SQL";

private:
    // Opens sysPath & DBName into gDB (a previous connection is closed first), checking
    // that it holds the integrator's tables the run writes into (kTablasIntegrador)
    // before anything is written. On failure shows the "Error de Conección" box and
    // answers false: the run ends.
    bool AbreBase(const std::string& sysPath);
    void CargaParametros();
    bool InstalaTablas(const std::string& sysPath);
    // Runs the statements of one step in one transaction. A database error is shown as
    // the statement executor shows it (error number and description), any other failure
    // with its own message; the step is then rolled back, recorded, and the run goes on.
    bool EjecutaSQL(const std::string& paso, const std::function<void(Database&)>& cuerpo);
    // Shows a failure of a step as EjecutaSQL does.
    void MuestraFallo(const std::exception_ptr& fallo);
    void MuestraErrorSQL(const DbError& error);
    void Avisa(const std::string& momento) const;

    static constexpr std::string_view kTablasIntegrador[] = {"PARAM", "REPORTES", "ERROR", "ENVIO_T"};

    IniFile ini_;
    MessageService& mensajes_;
    int busyTimeoutMs_;
    Observador observador_;
    std::string gSysPath;
    std::optional<Database> gDB;
    std::vector<std::string> fallidos_;
};
