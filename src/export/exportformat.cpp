#include "export/exportformat.h"

#include <QFileInfo>

#include <ctime>

ExportFormat exportFormatForRequest(const QString &fileFormat)
{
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
    if (!local)
        return QByteArray();
    char date[80];
    const std::size_t length = std::strftime(date, sizeof date, "%Y-%m-%d", local);
    return QByteArray(date, static_cast<int>(length));
}
