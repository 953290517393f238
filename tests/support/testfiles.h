// The files a test wrote, as it compares them: a file's bytes, a folder's names, and today's date
// as the dated names the program proposes begin.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// The file's bytes, or "<unreadable>" (which no written file of the tests holds) when it cannot
// be read: a comparison then fails with a text that says so.
inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The names in `directory`, hidden ones included (a temporary file left behind would show),
// sorted; empty for a missing folder.
inline QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                     QDir::Name);
}

// Today as the proposed file names begin: 2026-12-05.
inline QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}
