// The two simulator formats, how a request or a file name selects one, and the dated file name
// that the program proposes for an export.
#pragma once

#include "core/catalogue.h"

#include <QByteArray>
#include <QString>

enum class ExportFormat
{
    Gll, // GLL configuration for EASE
    Catt // CATT-CTA array for CATT-Acoustic
};

// The window's save buttons ask for "ease" or "catt": exactly "ease" (case-sensitive) selects the
// GLL configuration, any other request the CATT-CTA array.
ExportFormat exportFormatForRequest(const QString &fileFormat);

// The format a file name's extension stands for: .xglc or .cta, in any letter case. False when
// the extension names neither.
bool exportFormatForFileName(const QString &path, ExportFormat *format);

// The file an export of `format` goes to when the user names `path`: the name as given, with the
// format's extension (".xglc" or ".CTA") added when it has none. False, with the reason, when the
// name carries the other format's extension (in any letter case): nothing is to be written then.
bool exportFileName(const QString &path, ExportFormat format, QString *name, QString *problem);

// The save dialog's filter: "GLL Configuration Files (*.xglc)" or "CTA Files (*.cta)".
QString dialogFilter(ExportFormat format);

// The extension of the proposed name: "xglc", or "CTA" (upper case, unlike the dialog's filter).
QString proposedExtension(ExportFormat format);

// "<date>-Velarix_<model>_custom.<extension>", e.g. 2026-12-05-Velarix_KR330M_custom.xglc.
QString proposedFileName(const QByteArray &date, const ArrayModel &model, ExportFormat format);

// Today's local date as "%Y-%m-%d" (e.g. 2026-12-05), for the names the program proposes.
QByteArray currentDateTime();
