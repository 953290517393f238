// Process start-up: identity, look, locale, QML registration and the main window.
#pragma once

class QQmlApplicationEngine;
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

// The whole program: configuration, the window from the resource bundle, the event loop.
int run(int &argc, char **argv);

} // namespace startup
