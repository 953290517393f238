/*
 * Backs the SaveDialogs QML singleton; its DialogDriver keeps the answer and what was seen, and
 * dialogs() copies those records into maps for QML.
 */
#include "savedialoganswerer.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace {

QObject *newSaveDialogAnswerer(QQmlEngine *, QJSEngine *)
{
    return new SaveDialogAnswerer; // owned by the engine
}

} // namespace

void SaveDialogAnswerer::declareQML()
{
    qmlRegisterSingletonType<SaveDialogAnswerer>("VelarixTesting", 1, 0, "SaveDialogs",
                                                 &newSaveDialogAnswerer);
}

QVariantList SaveDialogAnswerer::dialogs() const
{
    QVariantList seen;
    // Copied at each call, so a list held in QML does not grow with later dialogs.
    for (const SeenSaveDialog &dialog : driver.saveDialogs())
        seen << QVariantMap{{QStringLiteral("caption"), dialog.caption},
                            {QStringLiteral("directory"), dialog.directory},
                            {QStringLiteral("fileName"), dialog.fileName},
                            {QStringLiteral("filters"), dialog.filters}};
    return seen;
}
