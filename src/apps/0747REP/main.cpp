// 0747REP: the send summary of one declaration, run by the integrator with the
// 36-character command line that names it. Writes the spool report ZRB002 and hands the
// plain-text summary over as TMP/<base>.TXT; exit status 0 handed over, 1 no copy made,
// 2 failure.

#include "BatchMessages.h"
#include "Clock.h"
#include "IniFile.h"
#include "ParametrosEnvio.h"
#include "ProgramaREP.h"

int main(int argc, char** argv)
{
    // Taken before Qt sees the arguments.
    const std::string lineaComando = ParametrosEnvio::LineaComando(argc, argv);
    BatchMessages messages(argc, argv);
    SystemClock reloj;
    ProgramaREP programa(IniFile::qv000(), messages.service(), reloj);
    return programa.Main(lineaComando);
}
