/*
 * Chooses an export format from a request word or a file extension, checks and completes
 * user-given export names, and builds the proposed file name and the dialog filter. The extension
 * test ignores case, so .XGLC and .cta both count, while the extension proposed for CATT is
 * upper-case CTA.
 */
#include "export/exportformat.h"

#include <QDir>
#include <QFileInfo>

#include <ctime>

ExportFormat exportFormatForRequest(const QString &fileFormat)
{
    // The comparison is exact: "EASE" or an empty word selects CATT.
    return fileFormat == QLatin1String("ease") ? ExportFormat::Gll : ExportFormat::Catt;
}

bool exportFormatForFileName(const QString &path, ExportFormat *format)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xglc"), Qt::CaseInsensitive) == 0) {
        *format = ExportFormat::Gll;
        return true;
    }
    if (suffix.compare(QLatin1String("cta"), Qt::CaseInsensitive) == 0) {
        *format = ExportFormat::Catt;
        return true;
    }
    return false;
}

bool exportFileName(const QString &path, ExportFormat format, QString *name, QString *problem)
{
    const QFileInfo info(path);
    ExportFormat named = format;
    // named changes only on a recognised extension, so an unknown one such as .txt passes
    // unchecked; "a.cta" with GLL fails and names both formats.
    if (exportFormatForFileName(path, &named) && named != format) {
        const auto kind = [](ExportFormat which) {
            return which == ExportFormat::Gll ? QStringLiteral("an EASE file (.xglc)")
                                              : QStringLiteral("a CATT-CTA file (.CTA)");
        };
        *problem = QStringLiteral("%1 has the extension of %2, not of %3")
                       .arg(QDir::toNativeSeparators(path), kind(named), kind(format));
        return false;
    }
    // A plain name ("stage-left") gets the format's extension; a folder ("out/") or a name with
    // an extension of its own is left as it is.
    const QString fileName = info.fileName();
    *name = path;
    // Any dot counts, so "v1.2" keeps its name unchanged.
    if (!fileName.isEmpty() && !fileName.contains(QLatin1Char('.')))
        *name += QLatin1Char('.') + proposedExtension(format);
    return true;
}

QString dialogFilter(ExportFormat format)
{
    return format == ExportFormat::Gll ? QStringLiteral("GLL Configuration Files (*.xglc)")
                                       : QStringLiteral("CTA Files (*.cta)");
}

QString proposedExtension(ExportFormat format)
{
    return format == ExportFormat::Gll ? QStringLiteral("xglc") : QStringLiteral("CTA");
}

QString proposedFileName(const QByteArray &date, const ArrayModel &model, ExportFormat format)
{
    // One substitution pass: a percent sign inside an argument is never substituted again.
    return QStringLiteral("%1-Velarix_%2_custom.%3")
        .arg(QString::fromLatin1(date), QString::fromLatin1(model.name), proposedExtension(format));
}

QByteArray currentDateTime()
{
    const std::time_t now = std::time(nullptr);
    const std::tm *local = std::localtime(&now);
    // localtime can return null; the date part of a proposed name is then empty.
    if (!local)
        return QByteArray();
    char date[80];
    const std::size_t length = std::strftime(date, sizeof date, "%Y-%m-%d", local);
    return QByteArray(date, static_cast<int>(length));
}
