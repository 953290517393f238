// Velarix-Rividaze-Zuzu: steering and export of Velarix stepped loudspeaker columns.
#include "app/startup.h"

int main(int argc, char *argv[])
{
    return startup::run(argc, argv);
}
