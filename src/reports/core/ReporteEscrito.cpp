#include "ReporteEscrito.h"

#include "LegacyError.h"
#include "Paths.h"
#include "SpoolAndMessages.h"

#include <unistd.h>

std::shared_ptr<const ReporteEscrito> ReporteEscrito::registra(Database& db, const Clock& reloj,
                                                               std::string_view usuario,
                                                               const std::filesystem::path& rptDir,
                                                               std::string_view codRep, const DbValue& tipDoc,
                                                               std::string_view docId,
                                                               const std::function<void(ImpLinea&)>& escribe)
{
    // Written aside under the name of its code, as every spool report is: a run killed
    // before its row is stored is settled by the next report of that code.
    ImpLinea out(ImpLinea::aparte(Paths::resolve(rptDir) / (std::string(codRep) + ".PRN")));
    std::unique_ptr<ReporteEscrito> escrito;
    try {
        escrito.reset(new ReporteEscrito(out.archivo().openForReading()));
    } catch (const OutputFile::Error& e) {
        throw LegacyError(75, std::string("Path/File access error: ") + e.what(), "ReporteEscrito");
    }
    escribe(out);
    out.close();
    escrito->huella_ = std::make_shared<const HuellaReporte>(out.huella());
    escrito->nombre_ = RegistraSpool(db, reloj, usuario, rptDir, out.archivo(), codRep, tipDoc, docId);
    return escrito;
}

ReporteEscrito::~ReporteEscrito() { ::close(fd_); }

std::unique_ptr<PaginasReporte> ReporteEscrito::paginas() const
{
    return std::make_unique<PaginasReporte>(fd_, nombre_, huella_);
}
