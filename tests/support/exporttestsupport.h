// Shared by the export tests: the expected texts, and facts about them taken from the formats.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <clocale>
#include <cstdio>

// The complete expected export of the default column (KR330M, focal range 0..100 %, balance 0),
// written by fixtures/generate_fixtures.py from the file formats, never by the program.
inline QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELARIX_FIXTURE_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}
inline QByteArray defaultGllText()
{
    return fixture("KR330M-default.xglc");
}
inline QByteArray defaultCattText()
{
    return fixture("KR330M-default.CTA");
}

// Bytes of the fixed GLL header (17 lines) with a two-digit driver count, and of its trailer.
constexpr int kGllHeaderLength = 442;
constexpr int kGllTrailerLength = 228;

// Sizes of every model's exports in the default state (focal range 0..100 %, balance 0).
struct ExportSizes
{
    int modelCode;
    const char *name;
    int drivers;
    int gllBytes;
    int cattBytes;
};
constexpr ExportSizes kDefaultSizes[] = {
    {0, "KR210M", 12, 20281, 6308},  {1, "KR330M", 22, 36631, 10823},
    {2, "KR330T", 22, 36631, 10837}, {3, "KR470M", 30, 49711, 14612},
    {4, "KR470T", 30, 49711, 14659}, {5, "KR560M", 49, 80776, 23219},
};

// Switches the whole process to a decimal-comma locale (C's printf then writes "0,50") and back.
class DecimalCommaLocale
{
public:
    DecimalCommaLocale() : previous(std::setlocale(LC_ALL, nullptr))
    {
        installed = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, previous.constData()); }
    DecimalCommaLocale(const DecimalCommaLocale &) = delete;
    DecimalCommaLocale &operator=(const DecimalCommaLocale &) = delete;

    // The locale exists and printf really writes a decimal comma under it.
    bool active() const
    {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%1.2f", 0.5);
        return installed && QByteArray(probe) == "0,50";
    }

private:
    QByteArray previous;
    bool installed = false;
};
#define VERIFY_DECIMAL_COMMA(locale)                                                               \
    QVERIFY2((locale).active(), "the de_DE.UTF-8 locale is missing: scripts/install-deps.sh "      \
                                "--test generates it")
