// The save flow behind the window's two save buttons (Velarix::saveAsFile) and its date helper.
#pragma once

#include <QByteArray>

// Today's local date as "%Y-%m-%d" (e.g. 2026-12-05), for the file names the program proposes.
QByteArray currentDateTime();
