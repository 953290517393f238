/*
 * Maps each coverage CSV text to its file-name suffix through one table, so the path list and the
 * file list come out in the same order. Both functions keep or drop the zone and STI entries
 * through the same test, and coverageFiles takes those flags from whether the zone and STI texts
 * are empty.
 */
#include "export/coveragefiles.h"

namespace {

// Every file in its order; the last two only when there is a zone (and a room).
struct CoverageFile
{
    const char *suffix;
    std::string CoverageCsvTexts::*text;
};

const CoverageFile kFiles[] = {{kStepsCsvSuffix, &CoverageCsvTexts::steps},
                               {kDirectivityCsvSuffix, &CoverageCsvTexts::directivity},
                               {kDistanceCsvSuffix, &CoverageCsvTexts::distance},
                               {kSideViewCsvSuffix, &CoverageCsvTexts::sideview},
                               {kZoneCsvSuffix, &CoverageCsvTexts::zone},
                               {kStiCsvSuffix, &CoverageCsvTexts::sti}};

bool written(const CoverageFile &file, bool withZone, bool withSti)
{
    // Compares addresses, not characters; they match because the table entries hold these same
    // suffix constants.
    if (file.suffix == kZoneCsvSuffix)
        return withZone;
    if (file.suffix == kStiCsvSuffix)
        return withSti;
    return true;
}

} // namespace

QStringList coverageFilePaths(const QString &prefix, bool withZone, bool withSti)
{
    QStringList paths;
    for (const CoverageFile &file : kFiles)
        if (written(file, withZone, withSti))
            paths << prefix + QLatin1String(file.suffix);
    return paths;
}

std::vector<WholeFile> coverageFiles(const CoverageCsvTexts &texts, const QString &prefix)
{
    std::vector<WholeFile> files;
    for (const CoverageFile &file : kFiles) {
        if (!written(file, !texts.zone.empty(), !texts.sti.empty()))
            continue;
        const std::string &text = texts.*file.text;
        // The text is copied whole by its size, embedded NUL bytes included.
        files.push_back({prefix + QLatin1String(file.suffix),
                         QByteArray(text.data(), static_cast<int>(text.size()))});
    }
    return files;
}
