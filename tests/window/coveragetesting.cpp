#include "coveragetesting.h"

#include "testfiles.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdlib>

CoverageTesting::CoverageTesting() = default;
CoverageTesting::~CoverageTesting() = default;

QString CoverageTesting::newFolder()
{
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
    return QString::fromLatin1(contentOf(path));
}

QVariantMap CoverageTesting::runExporter(const QStringList &arguments) const
{
    QProcess process;
    process.start(QStringLiteral(VELARIX_EXPORT_PROGRAM), arguments);
    if (!process.waitForFinished(60000))
        qFatal("velarix-export did not finish");
    return {{QStringLiteral("exitCode"), process.exitCode()},
            {QStringLiteral("standardError"), QString::fromUtf8(process.readAllStandardError())}};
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
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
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
    if (!item || !item->window())
        return -1;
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
