// What the coverage window's tests need beyond QML: scratch folders and files, the headless
// exporter, a look at pictures, and an answer to the save dialog. Seen from QML as the singleton
// CoverageTesting of the module VelarixTesting 1.0.
#pragma once

#include "dialogdriver.h"

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

class QQuickItem;
class QTemporaryDir;

class CoverageTesting : public QObject
{
    Q_OBJECT

public:
    CoverageTesting();
    ~CoverageTesting() override;

    // A new empty folder, removed with this object.
    Q_INVOKABLE QString newFolder();
    Q_INVOKABLE bool makeFolder(const QString &path) const;
    // The names in a folder, sorted.
    Q_INVOKABLE QStringList entries(const QString &folder) const;
    // A file's bytes as Latin-1 text, or "<unreadable>".
    Q_INVOKABLE QString readText(const QString &path) const;

    // Runs velarix-export with `arguments`; gives exitCode, standardOutput and standardError.
    Q_INVOKABLE QVariantMap runExporter(const QStringList &arguments) const;

    // A picture file's format ("png", ...), width and height, as an image reader sees them.
    Q_INVOKABLE QVariantMap pictureInfo(const QString &path) const;
    // How many pixels of `item`, as its window shows it now, are within `tolerance` (per colour
    // channel) of `colour`.
    Q_INVOKABLE int pixelsNear(QQuickItem *item, const QColor &colour, int tolerance) const;
    // The same for the pixels of a picture file within `area` (-1 when the file is no picture).
    Q_INVOKABLE int pixelsNearInPicture(const QString &path, const QRectF &area,
                                        const QColor &colour, int tolerance) const;

    Q_INVOKABLE bool writeText(const QString &path, const QString &text) const;

    // The documented design with a room, and its malformed variants (tag, text, and the line
    // that refuses it) that every reader of designs refuses alike.
    Q_INVOKABLE QString roomDesign() const;
    Q_INVOKABLE QVariantList malformedRoomDesigns() const;

    // The text of a PDF as poppler's pdftotext reads it (empty when it cannot), and the SHA-256
    // of a file in hex, as sha256sum prints it.
    Q_INVOKABLE QString pdfText(const QString &path) const;
    Q_INVOKABLE QString sha256Of(const QString &path) const;

    // The engine's own answers for a state, computed here without the window: `state` holds
    // model (code), focalMin, focalMax, balance, mountingHeight, listeningHeight and, for the
    // zone, near, far and farListeningHeight. zoneSpread: the state's spread over the zone;
    // zoneFit: the fit of the model for the zone (focalMin, focalMax, balance, spreadDb);
    // sideViewLevel: the side view's level at a grid point.
    Q_INVOKABLE double zoneSpread(const QVariantMap &state) const;
    Q_INVOKABLE QVariantMap zoneFit(const QVariantMap &state) const;
    Q_INVOKABLE double sideViewLevel(const QVariantMap &state, double distance,
                                     double height) const;

    // Doubles as one diagnostic line writes them (six significant digits, one space between).
    Q_INVOKABLE QString diagnosticLine(const QVariantList &numbers) const;

    // Answers the save dialogs that open from now on with `fileName` (a dialog opens after this
    // call and runs its own event loop). dialogProposal() then tells the name that the first of
    // them proposed, dialogAnswered() whether one opened.
    Q_INVOKABLE void answerSaveDialog(const QString &fileName) { dialogs.answerWith(fileName); }
    Q_INVOKABLE QString dialogProposal() const;
    Q_INVOKABLE bool dialogAnswered() const { return !dialogs.saveDialogs().isEmpty(); }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    DialogDriver dialogs;
};
