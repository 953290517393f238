/*
 * CoverageModel is the coverage window's model for QML: it holds a steering state, the mounting
 * and listening heights, the polar band and a pinned reference. Its CoveragePreview is built
 * lazily on the first call to prediction(), which also asks the workers for the side view and the
 * STI map. Every setter compares the accepted value with the current one and returns early on no
 * change, updates the preview only if it exists, then emits its signals and calls levelsUpdated to
 * refresh uniformity and recombine the side view. Saving data, pictures and the report each writes
 * whole files and reports the outcome through setMessage.
 */
#include "coveragemodel.h"

#include "app/coverageview/latestworker.h"
#include "app/coverageview/plotviews.h"
#include "app/savedialogs.h"
#include "controller/velarix.h"
#include "core/steering.h"
#include "coverage/coveragecsv.h"
#include "export/coveragefiles.h"
#include "export/exportfile.h"
#include "export/wholefile.h"
#include "report/reportcontent.h"
#include "report/steeringreport.h"
#include "velarix_version.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QVariantMap>
#include <QtQml>

#include <algorithm>
#include <cmath>

namespace {

// Fixed-point text with `decimals` digits after the point, e.g. fixed(1.5, 2) gives "1.50".
QString fixed(double value, int decimals)
{
    return QString::asprintf("%.*f", decimals, value);
}

} // namespace

// The four workers get this object as parent and are deleted explicitly in the destructor.
CoverageModel::CoverageModel(QObject *parent)
    : QObject(parent), band(bandIndexOf(kDefaultPolarFrequency)), fitWorker(new LatestWorker(this)),
      sideViewWorker(new LatestWorker(this)), powerWorker(new LatestWorker(this)),
      stiMapWorker(new LatestWorker(this))
{
    // The progress timer stops when the fit worker stops being busy; fitProgressChanged is emitted
    // on both the start and the end of a fit.
    connect(fitWorker, &LatestWorker::busyChanged, this, [this] {
        if (!fitWorker->isBusy())
            stopProgress();
        emit fitProgressChanged();
    });
    // The side view's and the STI map's workers both report through sideViewChanged, so either one
    // starting or finishing refreshes the side view.
    connect(sideViewWorker, &LatestWorker::busyChanged, this, &CoverageModel::sideViewChanged);
    connect(stiMapWorker, &LatestWorker::busyChanged, this, &CoverageModel::sideViewChanged);
    progressTimer.setInterval(50);
    // While the timer runs, updateProgress is called every 50 ms.
    connect(&progressTimer, &QTimer::timeout, this, &CoverageModel::updateProgress);
}

// QObject would delete the workers as children only in its own destructor, after this class's
// members are gone; deleting them here comes first.
CoverageModel::~CoverageModel()
{
    // Their threads stop (and are waited for) while everything they report to still exists.
    delete fitWorker;
    delete sideViewWorker;
    delete stiMapWorker;
    delete powerWorker;
}

// A const getter that builds on first use: preview and uniformity must be mutable, and the
// const_casts let it start the worker requests. Until it runs, the setters skip the preview and
// levelsUpdated recomputes nothing.
const CoveragePreview &CoverageModel::prediction() const
{
    if (!preview) {
        preview = std::make_unique<CoveragePreview>();
        // The preview starts from the current steering and heights, so the setters afterwards only
        // pass on changes.
        preview->setState(steering);
        preview->setMountingHeight(mounting);
        preview->setListeningHeight(listening);
        recomputeUniformity();
        // The side view's coefficients are the costly part: they come from a worker thread.
        const_cast<CoverageModel *>(this)->requestSideView();
        const_cast<CoverageModel *>(this)->requestStiMap();
    }
    return *preview;
}

void CoverageModel::declareQML()
{
    qmlRegisterType<CoverageModel>("VelarixCoverage", 1, 0, "CoverageModel");
    qmlRegisterType<DirectivityMapView>("VelarixCoverage", 1, 0, "DirectivityMapView");
    qmlRegisterType<PolarPlotView>("VelarixCoverage", 1, 0, "PolarPlotView");
    qmlRegisterType<DistancePlotView>("VelarixCoverage", 1, 0, "DistancePlotView");
    qmlRegisterType<SideViewPlot>("VelarixCoverage", 1, 0, "SideViewPlot");
}

bool CoverageModel::setModel(int code)
{
    // Codes outside 0..kModelCount-1 are refused with false; the current code returns true with no
    // signal and no recomputation.
    if (code < 0 || code >= kModelCount)
        return false;
    if (code == steering.modelCode)
        return true;
    steering.setModel(code);
    if (preview)
        preview->setModel(code);
    // Here the column itself changed, so true is passed, unlike the height setters which pass
    // false.
    columnOrHeightsChanged(true);
    emit stepsChanged();
    levelsUpdated();
    return true;
}

QString CoverageModel::modelName() const
{
    return QString::fromLatin1(steering.model().name);
}

void CoverageModel::setFocalMin(double requested)
{
    // Compared after acceptedValue, so a request that acceptedValue maps to the current focalMin
    // changes nothing and emits nothing.
    if (acceptedValue(SteeringValue::focalMin, requested) == steering.focalMin)
        return;
    steering.set(SteeringValue::focalMin, requested);
    if (preview)
        preview->setFocalMin(requested);
    emit stepsChanged();
    levelsUpdated();
}

void CoverageModel::setFocalMax(double requested)
{
    if (acceptedValue(SteeringValue::focalMax, requested) == steering.focalMax)
        return;
    steering.set(SteeringValue::focalMax, requested);
    if (preview)
        preview->setFocalMax(requested);
    emit stepsChanged();
    levelsUpdated();
}

void CoverageModel::setBalance(double requested)
{
    if (acceptedValue(SteeringValue::balance, requested) == steering.balance)
        return;
    steering.set(SteeringValue::balance, requested);
    if (preview)
        preview->setBalance(requested);
    emit stepsChanged();
    levelsUpdated();
}

QVariantList CoverageModel::steps() const
{
    // The table needs no prediction.
    QVariantList rows;
    for (const CoverageStep &step : coverageSteps(steering)) {
        QVariantMap row;
        row.insert(QStringLiteral("number"), step.number);
        row.insert(QStringLiteral("drivers"), step.drivers);
        row.insert(QStringLiteral("gainDb"), step.gainDb);
        row.insert(QStringLiteral("delayMs"), step.delayMs);
        // As the exports and the CSV files write them.
        row.insert(QStringLiteral("gainText"), fixed(step.gainDb, 2));
        row.insert(QStringLiteral("delayText"), fixed(step.delayMs, 3));
        rows.append(row);
    }
    return rows;
}

QVariantList CoverageModel::gains() const
{
    QVariantList list;
    const StepGains gainsDb = steering.stepGains();
    // Only the model's first stepCount entries of StepGains are listed, so a model with fewer
    // steps gives a shorter list.
    for (int s = 0; s < steering.model().stepCount; ++s)
        list.append(gainsDb[static_cast<std::size_t>(s)]);
    return list;
}

void CoverageModel::setMountingHeight(double requested)
{
    // As with the steering setters, a request that maps to the current height does nothing;
    // otherwise the preview and columnOrHeightsChanged(false) are told before the signals.
    if (acceptedMountingHeight(requested) == mountingHeight())
        return;
    mounting = acceptedMountingHeight(requested);
    if (preview)
        preview->setMountingHeight(mounting);
    columnOrHeightsChanged(false);
    emit heightsChanged();
    levelsUpdated();
}

void CoverageModel::setListeningHeight(double requested)
{
    if (acceptedListeningHeight(requested) == listeningHeight())
        return;
    listening = acceptedListeningHeight(requested);
    if (preview)
        preview->setListeningHeight(listening);
    columnOrHeightsChanged(false);
    emit heightsChanged();
    levelsUpdated();
}

QVariantList CoverageModel::bandFrequencies()
{
    QVariantList list;
    for (int frequency : kBandFrequencies)
        list.append(frequency);
    return list;
}

int CoverageModel::polarFrequency() const
{
    return kBandFrequencies[band];
}

void CoverageModel::setPolarFrequency(int frequency)
{
    const int index = bandIndexOf(frequency);
    // bandIndexOf gives a negative index for an unlisted frequency, which leaves the band and
    // emits nothing.
    if (index < 0 || index == band)
        return;
    band = index;
    emit polarFrequencyChanged();
}

void CoverageModel::pin()
{
    const std::vector<double> &directivity = prediction().field().directivityLevels();
    // directivityLevels lies band by band with kElevationCount values each; with band 2 the polar
    // copy starts at 2 * kElevationCount.
    const auto polarBegin = directivity.begin() + band * kElevationCount;
    reference.polarDb.assign(polarBegin, polarBegin + kElevationCount);
    reference.distanceDb = prediction().field().distanceLevels();
    // The side view's section is pinned only when it belongs to the current state; otherwise the
    // pin holds an empty section.
    reference.sectionDb = sideViewCurrent() ? sectionLevels : std::vector<double>();
    reference.description = stateDescription();
    emit pinChanged();
}

void CoverageModel::clearPin()
{
    // Clearing when nothing is pinned emits no pinChanged.
    if (!isPinned())
        return;
    reference = PinnedCoverage();
    emit pinChanged();
}

QString CoverageModel::stateDescription() const
{
    // Balance and heights get two decimals through fixed, focal limits and frequency
    // QString::number's shortest form, e.g. balance 0.5 shows as 0.50.
    return QStringLiteral("%1, focal range %2–%3 %, balance %4, %5 Hz, mounted at %6 m, ears at "
                          "%7 m")
        .arg(modelName(), QString::number(focalMin()), QString::number(focalMax()),
             fixed(balance(), 2), QString::number(polarFrequency()), fixed(mountingHeight(), 2),
             fixed(listeningHeight(), 2));
}

void CoverageModel::levelsUpdated()
{
    // Without a preview nothing has been predicted, so only the signals go out; the STI map is
    // recombined only while it is shown.
    if (preview) {
        recomputeUniformity();
        recombineSideView();
        if (stiMapShown())
            recombineStiMap();
    }
    emit levelsChanged();
    emit audienceChanged(); // the spread of the new state
}

double CoverageModel::distanceMedianDb() const
{
    // Called for its effect: on first use it builds the preview and fills uniformity, which would
    // otherwise still hold its default.
    prediction();
    return uniformity.medianDb;
}

double CoverageModel::distanceShareWithin3Db() const
{
    prediction();
    return uniformity.shareWithin;
}

void CoverageModel::recomputeUniformity() const
{
    // Needs a preview: prediction() calls it right after creating one, and levelsUpdated only
    // after checking for one.
    uniformity = distanceUniformity(preview->field().distanceLevels());
}

void CoverageModel::setMessage(const QString &text, bool isError)
{
    lastMessage = text;
    lastMessageIsError = isError;
    emit messageChanged();
}

bool CoverageModel::saveData(const QString &prefix)
{
    // The side view and the zone from what the window holds when it holds them: the same numbers
    // as computing them afresh, without the side view's cost.
    const CoveragePreview &current = prediction();
    if (hasRoom())
        requestColumnPower(true); // the STI file needs the room's figures now
    CoverageCsvTexts texts;
    // With a current side view the held section levels and the zone and room evaluators' results
    // are reused; otherwise coverageCsvTexts computes everything from the preview and the zone and
    // room values passed, or none when absent.
    if (sideViewCurrent()) {
        texts = coverageCsvTexts(current.steps(), current.field());
        texts.sideview = sideViewCsvText(sectionLevels);
        if (const AudienceEvaluator *zoneNow = zoneEvaluator())
            texts.zone = zoneCsvText(zoneNow->points(), zoneNow->levelsDb(current.gains()));
        if (const RoomFigures *figures = roomFigures())
            texts.sti = stiCsvText(roomEvaluator()->points(), *figures);
    } else {
        const AudienceZone zoneNow = zone();
        texts = coverageCsvTexts(current, hasZone() ? &zoneNow : nullptr,
                                 hasRoom() ? &roomValues : nullptr);
    }
    const std::vector<WholeFile> files = coverageFiles(texts, prefix);
    QString failedPath;
    QString reason;
    // failedPath and reason come from writeWholeFiles and are shown with native separators.
    if (!writeWholeFiles(files, &failedPath, &reason)) {
        setMessage(QStringLiteral("The data was not saved: cannot write %1 (%2). No file was "
                                  "changed.")
                       .arg(QDir::toNativeSeparators(failedPath), reason),
                   true);
        return false;
    }
    QStringList names;
    for (const WholeFile &file : files)
        names << QFileInfo(file.path).fileName();
    // The last name is joined with "and", e.g. "a.csv, b.csv and c.csv"; files must hold at least
    // one entry for takeLast and front() to have an element.
    const QString last = names.takeLast();
    setMessage(QStringLiteral("Saved %1 and %2 in %3.")
                   .arg(names.join(QStringLiteral(", ")), last,
                        QDir::toNativeSeparators(QFileInfo(files.front().path).absolutePath())),
               false);
    return true;
}

bool CoverageModel::savePicture(QQuickWindow *window, const QString &path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const auto refuse = [this, &shownPath](const QString &reason) {
        setMessage(QStringLiteral("The picture was not saved: cannot write %1 (%2).")
                       .arg(shownPath, reason),
                   true);
        return false;
    };
    clearMessage();
    if (!window)
        return refuse(QStringLiteral("there is no window to take a picture of"));
    // A NUL in the path is refused up front, before the window is grabbed.
    if (path.contains(QChar(0)))
        return refuse(QStringLiteral("the file name contains a NUL character"));
    const QImage picture = window->grabWindow();
    if (picture.isNull())
        return refuse(QStringLiteral("the window could not be drawn into a picture"));

    // Encoded in memory, where writing cannot fail, then written complete or not at all as every
    // file the program writes. The file's failure is then reported once, here, and not also by
    // the PNG library on stderr.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return refuse(writer.errorString());
    QString reason;
    if (!writeWholeFile(path, png, &reason))
        return refuse(reason);
    setMessage(QStringLiteral("Saved %1.").arg(shownPath), false);
    return true;
}

QString CoverageModel::startFolder() const
{
    // The dialog opens in the folder of the last file chosen in this window; before any choice
    // dialogStartFolder gets an empty folder.
    return dialogStartFolder(lastChosenFile.isEmpty() ? QString()
                                                      : QFileInfo(lastChosenFile).absolutePath());
}

QString CoverageModel::chooseDataPrefix()
{
    clearMessage();
    // The proposal is "<date>-Velarix_<model name>_coverage" in the start folder.
    const QString proposed = QStringLiteral("%1-Velarix_%2_coverage")
                                 .arg(QString::fromLatin1(currentDateTime()), modelName());
    const QString chosen = QFileDialog::getSaveFileName(
        nullptr, tr("Save coverage data (CSV files)"), QDir(startFolder()).filePath(proposed),
        QStringLiteral("CSV files (*.csv)"));
    if (chosen.isEmpty())
        return QString();
    lastChosenFile = chosen;
    // The choice is turned into a prefix by dataPrefixFor; the CSV files are named from it rather
    // than written to it.
    return dataPrefixFor(chosen);
}

QString CoverageModel::choosePictureFile()
{
    clearMessage();
    const QString proposed = QStringLiteral("%1-Velarix_%2_coverage.png")
                                 .arg(QString::fromLatin1(currentDateTime()), modelName());
    QString chosen = QFileDialog::getSaveFileName(nullptr, tr("Save picture of the coverage"),
                                                  QDir(startFolder()).filePath(proposed),
                                                  QStringLiteral("PNG images (*.png)"));
    if (chosen.isEmpty())
        return QString();
    lastChosenFile = chosen;
    // The suffix check ignores case, so "plot.PNG" is kept while "plot" becomes "plot.png";
    // lastChosenFile remembers the choice without the added suffix.
    if (QFileInfo(chosen).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        chosen += QLatin1String(".png");
    return chosen;
}

QString CoverageModel::chooseReportFile()
{
    clearMessage();
    // The zone is checked first and the room only when the zone is acceptable, so one reason is
    // shown.
    QString refusal = invalidZoneRefusal(QStringLiteral("report"));
    if (refusal.isEmpty())
        refusal = invalidRoomRefusal(QStringLiteral("report"));
    if (!refusal.isEmpty()) {
        setMessage(refusal, true);
        return QString();
    }
    const QString proposed = proposedReportName(currentDateTime(), steering.model());
    QString chosen = QFileDialog::getSaveFileName(nullptr, tr("Save the steering report"),
                                                  QDir(startFolder()).filePath(proposed),
                                                  QStringLiteral("PDF documents (*.pdf)"));
    if (chosen.isEmpty())
        return QString();
    lastChosenFile = chosen;
    if (QFileInfo(chosen).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        chosen += QLatin1String(".pdf");
    return chosen;
}

bool CoverageModel::saveReport(const QString &path, QObject *controller, const QString &designName,
                               const QString &notes, bool designModified)
{
    clearMessage();
    // Repeats chooseReportFile's checks with the same precedence, so this path refuses alike.
    QString refusal = invalidZoneRefusal(QStringLiteral("report"));
    if (refusal.isEmpty())
        refusal = invalidRoomRefusal(QStringLiteral("report"));
    if (!refusal.isEmpty()) {
        setMessage(refusal, true);
        return false;
    }
    // qobject_cast gives null for a missing controller or one of another type; writeSteeringReport
    // is then not called and the preset reason is shown.
    const auto *velarix = qobject_cast<const Velarix *>(controller);
    QString reason = QStringLiteral("no controller to report on");
    ReportSetting setting;
    setting.date = currentDateTime();
    setting.programName = QLatin1String(kVelarixProgramName);
    setting.programVersion = QLatin1String(kVelarixVersion);
    setting.designName = designName;
    setting.notes = notes;
    setting.designModified = designModified;
    setting.mountingHeight = mountingHeight();
    setting.listeningHeight = listeningHeight();
    setting.hasZone = hasZone();
    setting.zone = zone();
    setting.polarFrequency = polarFrequency();
    // The room and the fit's settings as a design keeps them.
    Design roomOfDesign;
    // A scratch Design gets the room and fit settings as a design keeps them; only those fields
    // are read.
    designRoom(roomOfDesign);
    setting.hasRoom = roomOfDesign.hasRoom;
    setting.room = roomOfDesign.room;
    setting.objective = roomOfDesign.objective;
    setting.maxSpillDb = roomOfDesign.maxSpillDb;
    if (!velarix ||
        !writeSteeringReport(path, velarix->state(), velarix->exportSubject(), setting, &reason)) {
        setMessage(QStringLiteral("The report was not saved: cannot write %1 (%2). No file was "
                                  "changed.")
                       .arg(QDir::toNativeSeparators(path), reason),
                   true);
        return false;
    }
    setMessage(QStringLiteral("Saved %1.").arg(QDir::toNativeSeparators(path)), false);
    return true;
}

// A choice ending in one of an earlier save's suffixes loses that suffix; otherwise a ".csv"
// ending of any case is removed, e.g. "run.csv" gives "run", and "run" stays "run".
QString CoverageModel::dataPrefixFor(const QString &chosenFile)
{
    // Choosing one of an earlier save's files (to replace them) gives that save's prefix.
    for (const char *suffix : {kStepsCsvSuffix, kDirectivityCsvSuffix, kDistanceCsvSuffix,
                               kSideViewCsvSuffix, kZoneCsvSuffix, kStiCsvSuffix})
        if (chosenFile.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return chosenFile.left(chosenFile.size() - static_cast<int>(qstrlen(suffix)));
    if (chosenFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return chosenFile.left(chosenFile.size() - 4);
    return chosenFile;
}
