#include "coveragetesting.h"

#include "testfiles.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

namespace {

// How often and how long the save dialog is looked for.
constexpr int kDialogPollMilliseconds = 20;
constexpr int kDialogPollRounds = 500;

} // namespace

CoverageTesting::CoverageTesting() : dialogWatch(new QTimer(this))
{
    dialogWatch->setInterval(kDialogPollMilliseconds);
    connect(dialogWatch, &QTimer::timeout, this, [this] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++watchRounds >= kDialogPollRounds)
                dialogWatch->stop();
            return;
        }
        dialogWatch->stop();
        proposal = dialog->selectedFiles().value(0);
        dialog->selectFile(answer);
        // The name field keeps its text while it has the focus: set it too.
        if (auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameField->setText(answer);
        static_cast<QDialog *>(dialog)->accept();
        answered = true;
    });
}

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

int CoverageTesting::pixelsNear(QQuickItem *item, const QColor &colour, int tolerance) const
{
    if (!item || !item->window())
        return -1;
    const QImage shown = item->window()->grabWindow();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels = area.toAlignedRect().intersected(shown.rect());
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor seen = shown.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) <= tolerance &&
                std::abs(seen.green() - colour.green()) <= tolerance &&
                std::abs(seen.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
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

void CoverageTesting::answerSaveDialog(const QString &fileName)
{
    answer = fileName;
    proposal.clear();
    answered = false;
    watchRounds = 0;
    dialogWatch->start();
}
