/*
 * Makes the process's scratch folder and moves the current folder into it and back.
 * createScratchFolder uses /dev/shm when it is a writable folder, else the temp folder; it first
 * removes folders whose owning process has ended, then creates one named after this process id,
 * registers its removal at exit and adds "sub". InFolder changes the current folder on
 * construction and restores the start folder on destruction.
 */
#include "scratchfolder.h"

#include "exportchecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <signal.h>
#include <unistd.h>

namespace {

const QString kScratchPrefix = QStringLiteral("velarix-fuzz-");
QString scratchFolder;

void removeScratchFolder()
{
    QDir(scratchFolder).removeRecursively();
}

void removeFoldersOfEndedRuns(const QString &base)
{
    const QStringList folders =
        QDir(base).entryList({kScratchPrefix + QStringLiteral("*-*")}, QDir::Dirs | QDir::Hidden);
    for (const QString &folder : folders) {
        bool isNumber = false;
        const pid_t owner =
            folder.mid(kScratchPrefix.size()).section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
        // Signal 0 only checks the process; ESRCH means no process has that id, so the folder
        // goes, while a running owner or a name without a number keeps it.
        if (isNumber && owner > 0 && kill(owner, 0) == -1 && errno == ESRCH)
            QDir(QDir(base).filePath(folder)).removeRecursively();
    }
}

} // namespace

QString createScratchFolder()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base =
        memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    removeFoldersOfEndedRuns(base);
    QByteArray pattern = QFile::encodeName(QDir(base).filePath(
        kScratchPrefix + QString::number(getpid()) + QStringLiteral("-XXXXXX")));
    if (!mkdtemp(pattern.data()))
        std::abort();
    scratchFolder = QFileInfo(QFile::decodeName(pattern)).canonicalFilePath();
    std::atexit(&removeScratchFolder);
    if (scratchFolder.isEmpty() || !QDir(scratchFolder).mkdir(QStringLiteral("sub")))
        std::abort();
    return scratchFolder;
}

InFolder::InFolder(const QString &folder) : startFolder(QDir::currentPath())
{
    FUZZ_REQUIRE(QDir::setCurrent(folder));
}

InFolder::~InFolder()
{
    FUZZ_REQUIRE(QDir::setCurrent(startFolder));
}
