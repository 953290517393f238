// Process start-up: identity, look, locale, QML registration and the main window.
#pragma once

class QQmlApplicationEngine;
class QString;
class QStringList;
class QUrl;

namespace startup {

// Settings that Qt reads while it constructs the application object; call before constructing it.
void prepareApplicationObject();

// Identity (organisation, name, version 1.0), the Material style, the application font and the
// default locale, and the save dialogs. Call once, after the application object exists and before
// any QML is loaded.
void configureApplication();

// Registers the controller type, then loads the window. Returns false, with the reason on the
// log, when the description did not yield a window.
bool loadMainWindow(QQmlApplicationEngine &engine, const QUrl &url);

// The file named on the program's command line (a design or an export, as a file manager passes
// it), made absolute; empty when none. `arguments` are the application object's, its own options
// taken out; anything else that begins with "-" is no file.
QString fileToOpen(const QStringList &arguments);

// Opens `path` in the loaded main window exactly as its "Open…" does (same verdict, same
// message; a refused file changes nothing). False when there is no window to open it in.
bool openInMainWindow(QQmlApplicationEngine &engine, const QString &path);

// The whole program: configuration, the window from the resource bundle (with the file named on
// the command line opened in it), the event loop.
int run(int &argc, char **argv);

} // namespace startup
