// A long session in one process: 10,000 parameter changes and 1,000 exports (both writers into a
// buffer, and files written through the exporter). Nothing may leak (the sanitizer build runs this
// test under LeakSanitizer), and the memory in use must stay flat: whatever a change or an export
// allocates is released again, so the heap after the last thousand changes is where it was after
// the first thousand.
#include "cli/exportcli.h"
#include "controller/velarix.h"
#include "export/exportfile.h"
#include "export/writers.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstddef>
#include <cstdio>
#include <limits>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELARIX_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELARIX_UNDER_ASAN 1
#endif

#if defined(VELARIX_UNDER_ASAN)
// The sanitizer runtime's count of the bytes in use (declared here: GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(Q_OS_LINUX)
#include <unistd.h>
#endif

namespace {

constexpr int kParameterChanges = 10000;
constexpr int kChangesPerExport = 10; // 1,000 exports in all
constexpr int kWarmUpChanges = 1000;  // caches and pools settle in the first thousand

// What the session may still hold after the warm-up: room for allocator bookkeeping, far below
// what a leak of a few bytes per change (9,000 changes) or per export (900) would add up to.
constexpr qint64 kHeapGrowthLimit = 16 * 1024;
constexpr qint64 kResidentGrowthLimit = 1024 * 1024;

// Bytes of heap in use: the sanitizer's own count under AddressSanitizer (which replaces malloc),
// else the C library's; -1 where neither is known.
qint64 heapInUse()
{
#if defined(VELARIX_UNDER_ASAN)
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

// Resident memory of the process in bytes, -1 where unknown. Not meaningful under
// AddressSanitizer, whose quarantine keeps freed memory resident on purpose.
qint64 residentBytes()
{
#if defined(Q_OS_LINUX) && !defined(VELARIX_UNDER_ASAN)
    long long pages = 0;
    long long resident = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    const int read = std::fscanf(statm, "%lld %lld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
#else
    return -1;
#endif
}

// The program's diagnostic lines (about ten per change) are not looked at here.
void discardMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The values a long session sends, the window's usual ones and some that the controller must
// clamp or carry as they are.
const double kFocalMins[] = {0, 5, 12.5, 24.6, 25, 30, -5, kNaN};
const double kFocalMaxs[] = {100, 50, 70, 49.9, 150, 1e6, kInfinity, kNaN};
const double kBalances[] = {0, 0.5, -0.125, 1, -1, 0.01, 40, kNaN};
const double kHeights[] = {2.5, 3.14159, 0, -1, 1e300, kNaN};
const int kModelCodes[] = {0, 1, 2, 3, 4, 5, -1, 6};

template <typename T, std::size_t N> T valueAt(const T (&values)[N], int index)
{
    return values[static_cast<std::size_t>(index) % N];
}

} // namespace

class TestEndurance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void parameterChangesAndExports();

private:
    // One export of the current state; returns false when it was not whole.
    bool exportOnce(int exportNumber);

    QtMessageHandler previousHandler = nullptr;
    QTemporaryDir folder;
    Velarix controller;
    std::vector<char> buffer = std::vector<char>(kFileContentSize);
    int filesWritten = 0;
};

void TestEndurance::initTestCase()
{
    QVERIFY(folder.isValid());
    previousHandler = qInstallMessageHandler(&discardMessage);
}

void TestEndurance::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

bool TestEndurance::exportOnce(int exportNumber)
{
    switch (exportNumber % 4) {
    case 0:
        return writeGllConfiguration(controller.model(), controller.gains().data(), buffer.data(),
                                     buffer.size());
    case 1:
        return writeCattArray(controller.model(), controller.gains().data(),
                              controller.focalRangeMin(), controller.focalRangeMax(),
                              controller.balance(), buffer.data(), buffer.size());
    default: {
        // A file of the exporter, over the file that the previous run of the same kind wrote.
        const bool gll = exportNumber % 4 == 2;
        const QString path =
            QDir(folder.path()).filePath(gll ? QStringLiteral("column.xglc") : "column.cta");
        const QStringList arguments{
            QStringLiteral("--model"),     QString::number(exportNumber / 4 % kModelCount),
            QStringLiteral("--focal-min"), QString::number(exportNumber % 26),
            QStringLiteral("--balance"),   QString::number((exportNumber % 201 - 100) / 100.0),
            QStringLiteral("--output"),    path};
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const int status = runExportCommand(arguments, out, err);
        if (status != kExportSucceeded || !QFileInfo(path).isFile()) {
            qWarning("export %d: status %d, %s", exportNumber, status, err.data().constData());
            return false;
        }
        ++filesWritten;
        return true;
    }
    }
}

void TestEndurance::parameterChangesAndExports()
{
    qint64 heapAfterWarmUp = -1;
    qint64 residentAfterWarmUp = -1;
    int exports = 0;
    for (int change = 0; change < kParameterChanges; ++change) {
        const int round = change / 5;
        switch (change % 5) {
        case 0:
            controller.updateModel(valueAt(kModelCodes, round));
            break;
        case 1:
            controller.updateFocalMin(valueAt(kFocalMins, round));
            break;
        case 2:
            controller.updateFocalMax(valueAt(kFocalMaxs, round));
            break;
        case 3:
            controller.updateSpatialBalance(valueAt(kBalances, round));
            break;
        default:
            controller.updateColumnHeight(valueAt(kHeights, round));
            break;
        }
        QCOMPARE(controller.gains().size(), std::size_t(controller.model().stepCount));

        if (change % kChangesPerExport == kChangesPerExport - 1) {
            QVERIFY2(exportOnce(exports), qPrintable(QString::number(exports)));
            ++exports;
        }
        if (change + 1 == kWarmUpChanges) {
            heapAfterWarmUp = heapInUse();
            residentAfterWarmUp = residentBytes();
        }
    }
    const qint64 heapGrowth = heapInUse() - heapAfterWarmUp;
    const qint64 residentGrowth = residentBytes() - residentAfterWarmUp;

    QCOMPARE(exports, kParameterChanges / kChangesPerExport);
    QCOMPARE(filesWritten, exports / 2);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"column.cta", "column.xglc"})); // no temporary file left behind

    qInfo("growth over the last %d changes: heap %s, resident memory %s",
          kParameterChanges - kWarmUpChanges,
          heapAfterWarmUp >= 0 ? qPrintable(QString::number(heapGrowth) + " bytes") : "unknown",
          residentAfterWarmUp >= 0 ? qPrintable(QString::number(residentGrowth) + " bytes")
                                   : "not measured");
    if (heapAfterWarmUp >= 0)
        QVERIFY2(heapGrowth < kHeapGrowthLimit, qPrintable(QString::number(heapGrowth)));
    if (residentAfterWarmUp >= 0)
        QVERIFY2(residentGrowth < kResidentGrowthLimit,
                 qPrintable(QString::number(residentGrowth)));
}

QTEST_GUILESS_MAIN(TestEndurance)
#include "test_endurance.moc"
