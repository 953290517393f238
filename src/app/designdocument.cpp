/*
 * Connects the window's design files to the controller and the coverage model. Opening takes two
 * steps. First, read identifies a design or an export and returns a plan of values for the window
 * to apply. Then finishOpening compares what was taken with what was asked, copies notes, zone and
 * room, and reports the result. save writes the controller's state merged with the heights and
 * room on screen. A baseline of the shown design, taken after opening or saving, is compared with
 * the current design on each tracked change to set the modified flag.
 */
#include "app/designdocument.h"

#include "app/coverageview/coveragemodel.h"
#include "app/savedialogs.h"
#include "controller/velarix.h"
#include "design/identify.h"
#include "export/exportformat.h"
#include "velarix_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <QtQml>

namespace {

// The shortest text that reads back as the same number (2.3, not 2.2999999999999998).
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString programAndVersion()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(kVelarixProgramName),
                                       QLatin1String(kVelarixVersion));
}

// Whether the file's first byte that is not blank opens a JSON object: a design under another
// name is still read as a design, and says what is wrong with it.
bool looksLikeJsonObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 256 bytes and trims the whitespace, so a file starting with blanks and then
    // '{' counts as JSON.
    const QByteArray start = file.read(256).trimmed();
    return start.startsWith('{');
}

} // namespace

DesignDocument::DesignDocument(QObject *parent) : QObject(parent)
{
    // An export written from the window is said where the designs' messages are.
    connect(&ExportNotices::instance(), &ExportNotices::saved, this, [this](const QString &path) {
        // The path is shown with the platform's separators.
        setMessage(QStringLiteral("Saved %1.").arg(QDir::toNativeSeparators(path)), false);
    });
}

void DesignDocument::declareQML()
{
    qmlRegisterType<DesignDocument>("VelarixDesign", 1, 0, "DesignDocument");
}

QObject *DesignDocument::controllerObject() const
{
    return controller;
}

QObject *DesignDocument::coverageObject() const
{
    return coverage;
}

void DesignDocument::setController(QObject *object)
{
    // qobject_cast gives null for an object of another type, leaving the document without a
    // controller.
    controller = qobject_cast<Velarix *>(object);
    emit linksChanged();
}

void DesignDocument::setCoverage(QObject *object)
{
    // Cuts the old model's connections, so its changes stop updating the modified flag.
    if (coverage)
        disconnect(coverage, nullptr, this, nullptr);
    coverage = qobject_cast<CoverageModel *>(object);
    // The coverage model follows every change of the state (it takes what the controller
    // accepted), the heights and the zone on screen.
    if (coverage)
        for (auto changed : {&CoverageModel::stepsChanged, &CoverageModel::heightsChanged,
                             &CoverageModel::zoneChanged, &CoverageModel::roomChanged,
                             &CoverageModel::fitSettingsChanged})
            connect(coverage, changed, this, &DesignDocument::updateModified);
    emit linksChanged();
}

Design DesignDocument::shownDesign() const
{
    // Starts from the kept notes and zone and overrides them with what the coverage model holds
    // now; the result then goes to designOf with the controller, when there is one.
    Design shown = kept;
    if (coverage) {
        shown.mountingHeight = coverage->mountingHeight();
        shown.listeningHeight = coverage->listeningHeight();
        shown.hasAudience = coverage->zoneEnabled();
        const AudienceZone zone = coverage->zone();
        shown.audience = {zone.nearMetres, zone.farMetres, zone.farListeningHeight};
        coverage->designRoom(shown);
    }
    return controller ? designOf(*controller, shown) : shown;
}

void DesignDocument::takeBaseline()
{
    baseline = shownDesign();
    updateModified();
}

void DesignDocument::updateModified()
{
    // Without a design name nothing counts as modified, whatever the values.
    const bool now = !designName.isEmpty() && !sameDesignValues(shownDesign(), baseline);
    // Emits only when the flag really changes.
    if (now == modified)
        return;
    modified = now;
    emit modifiedChanged();
}

QVariantMap DesignDocument::audience() const
{
    // An empty map stands for no zone, and setAudience reads an empty map the same way.
    if (!kept.hasAudience)
        return QVariantMap();
    return QVariantMap{{QStringLiteral("near"), kept.audience.nearDistance},
                       {QStringLiteral("far"), kept.audience.farDistance},
                       {QStringLiteral("farListeningHeight"), kept.audience.farListeningHeight}};
}

void DesignDocument::setAudience(const QVariantMap &zone)
{
    kept.hasAudience = !zone.isEmpty();
    // Reset so that clearing the zone leaves no old distances behind; a missing key reads as 0.
    kept.audience = DesignAudience();
    if (kept.hasAudience) {
        kept.audience.nearDistance = zone.value(QStringLiteral("near")).toDouble();
        kept.audience.farDistance = zone.value(QStringLiteral("far")).toDouble();
        kept.audience.farListeningHeight =
            zone.value(QStringLiteral("farListeningHeight")).toDouble();
    }
    emit audienceChanged();
}

void DesignDocument::setMessage(const QString &text, bool isError)
{
    lastMessage = text;
    lastMessageIsError = isError;
    emit messageChanged();
}

QString DesignDocument::startFolder() const
{
    return dialogStartFolder(lastFolder);
}

QString DesignDocument::chooseFileToOpen()
{
    clearMessage();
    const QString chosen = QFileDialog::getOpenFileName(
        nullptr, tr("Open a design or an export"), startFolder(),
        QStringLiteral("Designs and exports (*.velarix *.xglc *.cta *.CTA);;"
                       "Designs (*.velarix);;Exports (*.xglc *.cta *.CTA);;All files (*)"));
    // The folder is remembered only when a file was chosen, so cancelling keeps the previous one.
    if (!chosen.isEmpty())
        lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString DesignDocument::chooseDesignFile()
{
    clearMessage();
    // An invalid zone on screen stops the save before any dialog opens.
    const QString zoneRefusal =
        coverage ? coverage->invalidZoneRefusal(QStringLiteral("design")) : QString();
    if (!zoneRefusal.isEmpty()) {
        setMessage(zoneRefusal, true);
        return QString();
    }
    QString proposed = designName;
    // Without a name, proposes one from the date and time and the model, using the first catalogue
    // model when no controller is linked.
    if (proposed.isEmpty()) {
        const char *model = controller ? controller->model().name : kArrayModels[0].name;
        proposed = QStringLiteral("%1-Velarix_%2_design")
                       .arg(QString::fromLatin1(currentDateTime()), QLatin1String(model));
    }
    proposed += QLatin1Char('.') + QLatin1String(kDesignSuffix);
    QString chosen = QFileDialog::getSaveFileName(nullptr, tr("Save design"),
                                                  QDir(startFolder()).filePath(proposed),
                                                  QStringLiteral("Designs (*.velarix)"));
    if (chosen.isEmpty())
        return QString();
    lastFolder = QFileInfo(chosen).absolutePath();
    // Appends the design suffix whenever the chosen name has another suffix or none, so "plan" and
    // "plan.txt" both gain it.
    if (QFileInfo(chosen).suffix() != QLatin1String(kDesignSuffix))
        chosen += QLatin1Char('.') + QLatin1String(kDesignSuffix);
    return chosen;
}

void DesignDocument::refuse(const QString &fileName, const QString &reason)
{
    // Clears the pending open, so a later finishOpening does nothing.
    pending = Pending::Nothing;
    setMessage(QStringLiteral("%1 was not opened: %2. Nothing was changed.").arg(fileName, reason),
               true);
}

QVariantMap DesignDocument::read(const QString &path)
{
    clearMessage();
    // Forgets any earlier read that was never finished.
    pending = Pending::Nothing;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    QString reason;

    Design design;
    const bool isDesign = info.suffix() == QLatin1String(kDesignSuffix);
    // A design suffix or a leading '{' sends the file to the design reader, so a misnamed design
    // gets that reader's reason rather than an export error.
    if (isDesign || looksLikeJsonObject(path)) {
        if (!readDesignFile(path, &design, &reason)) {
            refuse(fileName, reason);
            return QVariantMap();
        }
        pending = Pending::Design;
    } else {
        const ExportIdentity identity = identifyExportFile(path);
        if (identity.outcome != IdentifyOutcome::Identified) {
            // xglc must match exactly; cta matches in any case.
            const bool exportSuffix =
                info.suffix() == QLatin1String("xglc") ||
                info.suffix().compare(QLatin1String("cta"), Qt::CaseInsensitive) == 0;
            reason = identity.reason;
            // The "not a design" prefix is added only when the file is not an export and has no
            // export suffix either.
            if (identity.outcome == IdentifyOutcome::NotAnExport && !exportSuffix)
                reason = QStringLiteral("not a design, and ") + reason;
            refuse(fileName, reason);
            return QVariantMap();
        }
        // Only model, focal range and balance come from an export; the other fields keep the
        // Design defaults.
        design.modelCode = identity.modelCode;
        design.focalMin = identity.focalMin;
        design.focalMax = identity.focalMax;
        design.balance = identity.balance;
        pendingMatches = identity.matchingStates;
        pending = Pending::Export;
    }
    pendingDesign = design;
    pendingPath = path;

    QVariantMap plan{{QStringLiteral("model"), design.modelCode},
                     {QStringLiteral("focalMin"), design.focalMin},
                     {QStringLiteral("focalMax"), design.focalMax},
                     {QStringLiteral("balance"), design.balance}};
    // An export does not say how tall the column is: the window keeps its height.
    if (pending == Pending::Design)
        plan.insert(QStringLiteral("columnHeight"), design.columnHeight);
    return plan;
}

void DesignDocument::finishOpening()
{
    // With nothing pending (never read, refused, or already finished) this has no effect; pending
    // is cleared below, so a second call does nothing.
    if (pending == Pending::Nothing)
        return;
    // asked refers to pendingDesign, which stays valid after pending is reset.
    const Design &asked = pendingDesign;
    const QFileInfo info(pendingPath);
    const bool fromExport = pending == Pending::Export;
    pending = Pending::Nothing;

    // The heights go to the coverage model first, so the comparison below reads what it accepted.
    if (!fromExport && coverage) {
        coverage->setMountingHeight(asked.mountingHeight);
        coverage->setListeningHeight(asked.listeningHeight);
    }

    // Every value that did not arrive as the file asked for it, said as the command line says it:
    // the controller rounds and bounds what it accepts.
    QStringList adjusted;
    const auto compare = [&adjusted](const char *key, double requested, double taken) {
        // The comparison is exact, so any rounding is listed: a focalMin asked as 12.34 and held
        // as 12.3 is reported.
        if (requested != taken)
            adjusted << designAdjustment(key, requested, taken);
    };
    if (controller) {
        // Reads what the controller holds now, to compare with the file.
        const Design held = designOf(*controller);
        compare("focalMin", asked.focalMin, held.focalMin);
        compare("focalMax", asked.focalMax, held.focalMax);
        compare("balance", asked.balance, held.balance);
        if (!fromExport)
            compare("columnHeight", asked.columnHeight, held.columnHeight);
    }
    if (!fromExport && coverage) {
        compare("mountingHeight", asked.mountingHeight, coverage->mountingHeight());
        compare("listeningHeight", asked.listeningHeight, coverage->listeningHeight());
    }

    designName = info.completeBaseName();
    if (fromExport) {
        // The zone is the coverage window's, which an export does not carry: it stays.
        kept.hasNotes = false;
        // Notes are dropped because an export carries none; keeping the old ones would attach them
        // to the new state.
        kept.notes.clear();
        takeBaseline();
        emit designChanged();
        const QString restored =
            QStringLiteral("%1, focal %2-%3 %, balance %4")
                .arg(QLatin1String(asked.modelName()), shortest(asked.focalMin),
                     shortest(asked.focalMax), shortest(asked.balance));
        // The count decides the wording: one match says "restored it", several say "restored the
        // first".
        QString text = pendingMatches == 1
                           ? QStringLiteral("%1 matches one state; restored it: %2")
                                 .arg(info.fileName(), restored)
                           : QStringLiteral("%1 matches %2 states; restored the first: %3")
                                 .arg(info.fileName())
                                 .arg(pendingMatches)
                                 .arg(restored);
        if (!adjusted.isEmpty())
            text += QStringLiteral(" (%1)").arg(adjusted.join(QStringLiteral(", ")));
        setMessage(text + QLatin1Char('.'), false);
        return;
    }

    kept.hasNotes = asked.hasNotes;
    kept.notes = asked.notes;
    emit designChanged();
    // Taken before the overwrite, so audienceChanged fires when either the old or the new design
    // has a zone.
    const bool zoneChanged = kept.hasAudience || asked.hasAudience;
    kept.hasAudience = asked.hasAudience;
    kept.audience = asked.audience;
    // The coverage model holds the zone on screen, whether its window was ever opened or not, so
    // that a report made now shows the design's zone.
    if (coverage) {
        // Passes the zone as the map audience() builds, which is empty when the design has none.
        coverage->setZoneMap(audience());
        coverage->setDesignRoom(asked);
    }
    if (zoneChanged)
        emit audienceChanged();
    // The baseline is taken after everything is applied, so a freshly opened design reads as
    // unmodified.
    takeBaseline();
    QString text = QStringLiteral("Opened design %1").arg(designName);
    if (!adjusted.isEmpty())
        text += QStringLiteral(": ") + adjusted.join(QStringLiteral(", "));
    setMessage(text + QLatin1Char('.'), false);
}

bool DesignDocument::save(const QString &path)
{
    clearMessage();
    const QString shownPath = QDir::toNativeSeparators(path);
    // Without a controller there is no state to write, so nothing is saved.
    if (!controller) {
        setMessage(QStringLiteral("The design was not saved: the window has no controller."), true);
        return false;
    }
    // The zone on screen cannot be: the design would silently hold another one.
    const QString zoneRefusal =
        coverage ? coverage->invalidZoneRefusal(QStringLiteral("design")) : QString();
    if (!zoneRefusal.isEmpty()) {
        setMessage(zoneRefusal, true);
        return false;
    }
    // The room is checked like the zone: an invalid room on screen refuses the save.
    const QString roomRefusal =
        coverage ? coverage->invalidRoomRefusal(QStringLiteral("design")) : QString();
    if (!roomRefusal.isEmpty()) {
        setMessage(roomRefusal, true);
        return false;
    }
    // Writes the kept notes and zone, with the heights and room taken from the screen.
    Design extras = kept;
    if (coverage) {
        extras.mountingHeight = coverage->mountingHeight();
        extras.listeningHeight = coverage->listeningHeight();
        coverage->designRoom(extras);
    }
    QString reason;
    if (!writeDesignFile(path, designOf(*controller, extras), programAndVersion(), &reason)) {
        setMessage(QStringLiteral("The design was not saved: cannot write %1 (%2).")
                       .arg(shownPath, reason),
                   true);
        return false;
    }
    // The name and baseline change only after a successful write, so a failed save leaves the
    // modified flag as it was.
    designName = QFileInfo(path).completeBaseName();
    takeBaseline();
    emit designChanged();
    setMessage(QStringLiteral("Saved design %1 as %2.").arg(designName, shownPath), false);
    return true;
}

QString DesignDocument::localFile(const QUrl &url) const
{
    // A non-local URL gives an empty string.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}
