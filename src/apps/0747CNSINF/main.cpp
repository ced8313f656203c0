// 0747CNSINF: the pre-send check of one declaration, run by the integrator with the
// 36-character command line that names it. Answers through TMP/<base>.ERR and
// TMP/<base>.TXT; exit status 0 consistent, 1 inconsistent, 2 failure.

#include "BatchMessages.h"
#include "Clock.h"
#include "IniFile.h"
#include "ParametrosEnvio.h"
#include "ProgramaCNSINF.h"

int main(int argc, char** argv)
{
    // Taken before Qt sees the arguments.
    const std::string lineaComando = ParametrosEnvio::LineaComando(argc, argv);
    BatchMessages messages(argc, argv);
    SystemClock reloj;
    ProgramaCNSINF programa(IniFile::qv000(), messages.service(), reloj);
    return programa.Main(lineaComando);
}
