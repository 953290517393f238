/*
 * Backs the CoverageTesting QML singleton; the only state kept between calls is the scratch
 * folders in `folders` and what `dialogs` has seen. The engine helpers turn a QML state map into a
 * CoveragePreview through previewOf, with defaults for absent keys, and query the coverage code
 * directly. velarix-export and pdftotext run synchronously, blocking the test until they end or
 * time out.
 */
#include "coveragetesting.h"

#include "coverage/audience.h"
#include "coverage/coveragecsv.h"
#include "coverage/coveragepreview.h"
#include "coverage/sideview.h"
#include "roomdesigns.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

CoverageTesting::CoverageTesting() = default;
CoverageTesting::~CoverageTesting() = default;

QString CoverageTesting::newFolder()
{
    // Each QTemporaryDir lives in `folders` until this object is destroyed, which removes its
    // folder; a failed creation gives an empty path.
    folders.push_back(std::make_unique<QTemporaryDir>());
    return folders.back()->path();
}

bool CoverageTesting::makeFolder(const QString &path) const
{
    return QDir().mkpath(path);
}

QStringList CoverageTesting::entries(const QString &folder) const
{
    return entriesOf(folder);
}

QString CoverageTesting::readText(const QString &path) const
{
    // Latin-1 maps each byte to one character, so any bytes arrive as text.
    return QString::fromLatin1(contentOf(path));
}

QVariantMap CoverageTesting::runExporter(const QStringList &arguments) const
{
    QProcess process;
    process.start(QStringLiteral(VELARIX_EXPORT_PROGRAM), arguments);
    // A run over 60 seconds aborts the whole test program rather than failing one test.
    if (!process.waitForFinished(60000))
        qFatal("velarix-export did not finish");
    return {{QStringLiteral("exitCode"), process.exitCode()},
            {QStringLiteral("standardError"), QString::fromUtf8(process.readAllStandardError())},
            {QStringLiteral("standardOutput"), QString::fromUtf8(process.readAllStandardOutput())}};
}

QVariantMap CoverageTesting::pictureInfo(const QString &path) const
{
    QImageReader reader(path);
    const QString format = QString::fromLatin1(reader.format()); // read from the file's content
    const QImage image = reader.read();
    return {{QStringLiteral("format"), format},
            {QStringLiteral("width"), image.width()},
            {QStringLiteral("height"), image.height()}};
}

namespace {

int pixelsNearIn(const QImage &image, const QRectF &area, const QColor &colour, int tolerance)
{
    // toAlignedRect takes every pixel the area touches: QRectF(0.5, 0.5, 2, 2) becomes 3 by 3
    // pixels from (0, 0); the intersection keeps the loop inside the image.
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            // Alpha is ignored; tolerance 0 asks for the exact colour.
            const QColor seen = image.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) <= tolerance &&
                std::abs(seen.green() - colour.green()) <= tolerance &&
                std::abs(seen.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

} // namespace

int CoverageTesting::pixelsNear(QQuickItem *item, const QColor &colour, int tolerance) const
{
    // -1 tells a missing or unshown item apart from a count of 0.
    if (!item || !item->window())
        return -1;
    // Counts within the item's rectangle in the grabbed window, so anything drawn over the item
    // there counts too.
    return pixelsNearIn(item->window()->grabWindow(),
                        item->mapRectToScene(QRectF(0, 0, item->width(), item->height())), colour,
                        tolerance);
}

int CoverageTesting::pixelsNearInPicture(const QString &path, const QRectF &area,
                                         const QColor &colour, int tolerance) const
{
    const QImage picture(path);
    return picture.isNull() ? -1 : pixelsNearIn(picture, area, colour, tolerance);
}

QString CoverageTesting::diagnosticLine(const QVariantList &numbers) const
{
    QString line;
    {
        // The inner scope ends the stream before `line` is read; numbers such as [1/3, 2] come out
        // as "0.333333 2".
        QDebug stream(&line);
        for (const QVariant &number : numbers)
            stream << number.toDouble();
    }
    return line.trimmed();
}

QString CoverageTesting::dialogProposal() const
{
    return dialogs.saveDialogs().isEmpty() ? QString() : dialogs.saveDialogs().first().fileName;
}

bool CoverageTesting::writeText(const QString &path, const QString &text) const
{
    QFile file(path);
    // Written as UTF-8 while readText reads Latin-1, so only ASCII text reads back unchanged; a
    // short write gives false.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

namespace {

CoveragePreview previewOf(const QVariantMap &state)
{
    CoveragePreview preview;
    // Absent keys take these defaults: model 1, focal range 0 to 100, balance 0, mounting height
    // 2.5, listening height 1.2.
    preview.setModel(state.value(QStringLiteral("model"), 1).toInt());
    preview.setFocalMin(state.value(QStringLiteral("focalMin"), 0).toDouble());
    preview.setFocalMax(state.value(QStringLiteral("focalMax"), 100).toDouble());
    preview.setBalance(state.value(QStringLiteral("balance"), 0).toDouble());
    preview.setMountingHeight(state.value(QStringLiteral("mountingHeight"), 2.5).toDouble());
    preview.setListeningHeight(state.value(QStringLiteral("listeningHeight"), 1.2).toDouble());
    return preview;
}

AudienceZone zoneOf(const CoveragePreview &preview, const QVariantMap &state)
{
    // Absent near, far or farListeningHeight become 0.0.
    return previewZone(preview, state.value(QStringLiteral("near")).toDouble(),
                       state.value(QStringLiteral("far")).toDouble(),
                       state.value(QStringLiteral("farListeningHeight")).toDouble());
}

} // namespace

double CoverageTesting::zoneSpread(const QVariantMap &state) const
{
    const CoveragePreview preview = previewOf(state);
    return AudienceEvaluator(preview.modelCode(), zoneOf(preview, state)).spreadDb(preview.gains());
}

QVariantMap CoverageTesting::zoneFit(const QVariantMap &state) const
{
    const CoveragePreview preview = previewOf(state);
    // Only the model code and the zone reach fitAudience, not the state's focal range or balance.
    const AudienceFit fit = fitAudience(preview.modelCode(), zoneOf(preview, state));
    return {{QStringLiteral("complete"), fit.complete},
            {QStringLiteral("focalMin"), fit.focalMin},
            {QStringLiteral("focalMax"), fit.focalMax},
            {QStringLiteral("balance"), fit.balance},
            {QStringLiteral("spreadDb"), fit.spreadDb}};
}

QString CoverageTesting::pdfText(const QString &path) const
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A missing pdftotext, a run over 30 seconds or a nonzero exit give an empty string.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString CoverageTesting::sha256Of(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // 64 lowercase hex digits; an unreadable file gives an empty string.
    return QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

double CoverageTesting::sideViewLevel(const QVariantMap &state, double distance,
                                      double height) const
{
    const CoveragePreview preview = previewOf(state);
    const std::vector<double> levels =
        SideViewCoefficients(coverageColumn(preview.model()), preview.field().mountingHeight())
            .levelsDb(preview.gains());
    // Positions become grid steps of one tenth: if sectionDistanceMetres(0) were 1.0, distance
    // 3.04 gives i = lround(20.4) = 20, and height 1.26 gives j = 13; sectionPoint maps the pair
    // to an index of `levels`.
    const int i = static_cast<int>(std::lround((distance - sectionDistanceMetres(0)) * 10));
    const int j = static_cast<int>(std::lround(height * 10));
    return levels[static_cast<std::size_t>(sectionPoint(i, j))];
}

QString CoverageTesting::roomDesign() const
{
    return QString::fromUtf8(kStageLeftInARoom);
}

QVariantList CoverageTesting::malformedRoomDesigns() const
{
    QVariantList variants;
    // One map per entry of kMalformedRoomDesigns, in table order.
    for (const MalformedRoomDesign &variant : kMalformedRoomDesigns)
        variants.append(
            QVariantMap{{QStringLiteral("tag"), QString::fromUtf8(variant.name)},
                        {QStringLiteral("text"), QString::fromUtf8(malformedRoomDesign(variant))},
                        {QStringLiteral("message"), QString::fromUtf8(variant.message)}});
    return variants;
}
