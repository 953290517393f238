// A folder of the fuzz target's own, where the program under test runs as in its current folder.
//
// Made once per process, in memory where the system offers it (/dev/shm: every file written is
// synced on completion), named after the process and removed at exit. A run that ended on a
// finding exits at once and leaves its folder behind; the next run removes it.
#pragma once

#include <QString>

// Creates the folder, with a subfolder "sub" (aborts when it cannot); returns its canonical path,
// as the program's getcwd() will name it.
QString createScratchFolder();

// Makes `folder` the current folder while the object lives: libFuzzer's own relative paths
// (corpus, artifacts) stay relative to the folder it was started in.
class InFolder
{
public:
    explicit InFolder(const QString &folder);
    ~InFolder();
    InFolder(const InFolder &) = delete;
    InFolder &operator=(const InFolder &) = delete;

private:
    QString startFolder;
};
