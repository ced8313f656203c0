// act747: installs or updates the module's tables and rows in the integrator's database.
// Talks to the user only through message boxes: Qt boxes when a display is present,
// the error stream otherwise. The exit status is 0 when every step was done.

#include "BatchMessages.h"
#include "IniFile.h"
#include "Instalador.h"

int main(int argc, char** argv)
{
    BatchMessages messages(argc, argv);
    Instalador instalador(IniFile::qv000(), messages.service());
    return instalador.Main();
}
