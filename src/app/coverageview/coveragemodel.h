// CoverageModel: the coverage window's state, as QML sees it.
//
// It holds a coverage preview that the main window feeds with what its controller accepted (the
// model code the controller took, the focal handles where they rest, the balance slider's value,
// which the preview rounds as the controller does), the heights and the polar band that the
// coverage window sets, and a pinned reference curve. The views (coverageplots.h) draw straight
// from it and repaint on its signals; everything else the window shows comes from its properties.
//
// Every setter recomputes only what its value changes: a new model both fields, a new height the
// audience plane, a new focal range or balance only the recombination of the stored step fields.
// An accepted value equal to the current one recomputes nothing.
#pragma once

#include "coverage/coveragepreview.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

class QQuickWindow;

// How far from its median the level over distance may stray and still count as uniform (dB).
constexpr double kUniformityHalfWidthDb = 3;

// A curve kept for comparison: the polar at one band and the level over distance, with what it
// was computed for.
struct PinnedCoverage
{
    std::vector<double> polarDb;    // kElevationCount levels, -90 to +90 degrees
    std::vector<double> distanceDb; // kDistanceCount levels, 1 to 40 m
    QString description;
};

class CoverageModel : public QObject
{
    Q_OBJECT

    // The column and its steering; everything that changes the steps table signals stepsChanged.
    Q_PROPERTY(int modelCode READ modelCode NOTIFY stepsChanged)
    Q_PROPERTY(QString modelName READ modelName NOTIFY stepsChanged)
    Q_PROPERTY(double focalMin READ focalMin WRITE setFocalMin NOTIFY stepsChanged)
    Q_PROPERTY(double focalMax READ focalMax WRITE setFocalMax NOTIFY stepsChanged)
    Q_PROPERTY(double balance READ balance WRITE setBalance NOTIFY stepsChanged)
    // One map per step: number, drivers, gainDb, delayMs, and gainText / delayText with two and
    // three decimals as the exports write them.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY stepsChanged)
    // The step gains in dB, step 1 first.
    Q_PROPERTY(QVariantList gains READ gains NOTIFY stepsChanged)

    // Metres above the audience floor; values outside the ranges below are clamped.
    Q_PROPERTY(
        double mountingHeight READ mountingHeight WRITE setMountingHeight NOTIFY heightsChanged)
    Q_PROPERTY(
        double listeningHeight READ listeningHeight WRITE setListeningHeight NOTIFY heightsChanged)
    Q_PROPERTY(double minMountingHeight READ minMountingHeight CONSTANT)
    Q_PROPERTY(double maxMountingHeight READ maxMountingHeight CONSTANT)
    Q_PROPERTY(double minListeningHeight READ minListeningHeight CONSTANT)
    Q_PROPERTY(double maxListeningHeight READ maxListeningHeight CONSTANT)

    // The 30 band centres (Hz) and the one the polar plot shows; a frequency that is not a band
    // is ignored.
    Q_PROPERTY(QVariantList bandFrequencies READ bandFrequencies CONSTANT)
    Q_PROPERTY(
        int polarFrequency READ polarFrequency WRITE setPolarFrequency NOTIFY polarFrequencyChanged)

    // The level over distance: its median (dB) and the share of the distances within 3 dB of it.
    Q_PROPERTY(double distanceMedianDb READ distanceMedianDb NOTIFY levelsChanged)
    Q_PROPERTY(double distanceShareWithin3Db READ distanceShareWithin3Db NOTIFY levelsChanged)

    // Whether the prediction has been computed yet (it is, once the coverage window shows it).
    Q_PROPERTY(bool computed READ isComputed NOTIFY levelsChanged)

    Q_PROPERTY(bool pinned READ isPinned NOTIFY pinChanged)
    Q_PROPERTY(QString pinnedDescription READ pinnedDescription NOTIFY pinChanged)

    // The outcome of the last save, for the window to show.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)

public:
    explicit CoverageModel(QObject *parent = nullptr);

    // Registers CoverageModel and the three views in the QML module "VelarixCoverage" 1.0.
    static void declareQML();

    // Follows the controller's model: a code outside the catalogue (a row the controller ignores)
    // changes nothing and gives false.
    Q_INVOKABLE bool setModel(int code);

    // Keeps the current polar and distance curve as the reference; clearPin forgets it.
    Q_INVOKABLE void pin();
    Q_INVOKABLE void clearPin();

    // Writes the three CSV files under `prefix` (all or none) and sets the message.
    Q_INVOKABLE bool saveData(const QString &prefix);
    // Writes a PNG picture of `window` to `path` (all or nothing) and sets the message. The
    // message of an earlier save is cleared first, so that the picture never shows it.
    Q_INVOKABLE bool savePicture(QQuickWindow *window, const QString &path);
    // Ask for a file in the save dialog, starting in the documents folder (later in the last
    // folder used) with a dated name; empty when cancelled. The data's answer is the prefix of
    // the three files: a chosen name's ".csv" and a file kind's suffix ("_steps", ...) are taken
    // off. The picture's answer ends in ".png". Asking starts a new save: the message of the
    // last one is cleared.
    Q_INVOKABLE QString chooseDataPrefix();
    Q_INVOKABLE QString choosePictureFile();
    // Forgets the message of the last save.
    Q_INVOKABLE void clearMessage() { setMessage(QString(), false); }

    int modelCode() const { return steering.modelCode; }
    QString modelName() const;
    double focalMin() const { return steering.focalMin; }
    double focalMax() const { return steering.focalMax; }
    double balance() const { return steering.balance; }
    const SteeringState &state() const { return steering; }
    void setFocalMin(double requested);
    void setFocalMax(double requested);
    void setBalance(double requested);
    QVariantList steps() const;
    QVariantList gains() const;

    double mountingHeight() const { return mounting; }
    double listeningHeight() const { return listening; }
    void setMountingHeight(double requested);
    void setListeningHeight(double requested);
    static double minMountingHeight() { return kMinMountingHeight; }
    static double maxMountingHeight() { return kMaxMountingHeight; }
    static double minListeningHeight() { return kMinListeningHeight; }
    static double maxListeningHeight() { return kMaxListeningHeight; }

    static QVariantList bandFrequencies();
    int polarFrequency() const;
    int polarBand() const { return band; }
    void setPolarFrequency(int frequency);

    double distanceMedianDb() const;
    double distanceShareWithin3Db() const;

    bool isPinned() const { return !reference.polarDb.empty(); }
    QString pinnedDescription() const { return reference.description; }
    const PinnedCoverage &pinned() const { return reference; }

    QString message() const { return lastMessage; }
    bool messageIsError() const { return lastMessageIsError; }

    // What the views draw. The prediction is computed the first time anything asks for it (the
    // coverage window, when it first opens), so that the main window starts without its cost.
    const CoveragePreview &prediction() const;
    bool isComputed() const { return preview != nullptr; }

    // The prefix of the three data files for a name chosen in the save dialog.
    static QString dataPrefixFor(const QString &chosenFile);

signals:
    void stepsChanged();
    void heightsChanged();
    // Any change of the levels: the views repaint.
    void levelsChanged();
    void polarFrequencyChanged();
    void pinChanged();
    void messageChanged();

private:
    void levelsUpdated();
    void setMessage(const QString &text, bool isError);
    QString stateDescription() const;
    QString startFolder() const;

    void recomputeUniformity() const;

    // The state the main window feeds, always; the prediction of it once computed.
    SteeringState steering;
    double mounting = kDefaultMountingHeight;
    double listening = kDefaultListeningHeight;
    mutable std::unique_ptr<CoveragePreview> preview;
    int band;
    mutable double median = 0;
    mutable double shareWithin3Db = 0;
    PinnedCoverage reference;
    QString lastMessage;
    bool lastMessageIsError = false;
    QString lastChosenFile;
};
