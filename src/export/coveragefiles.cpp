#include "export/coveragefiles.h"

namespace {

const char *const kSuffixes[] = {kStepsCsvSuffix, kDirectivityCsvSuffix, kDistanceCsvSuffix,
                                 kSideViewCsvSuffix, kZoneCsvSuffix};

} // namespace

QStringList coverageFilePaths(const QString &prefix, bool withZone)
{
    QStringList paths;
    for (const char *suffix : kSuffixes)
        if (withZone || suffix != kZoneCsvSuffix)
            paths << prefix + QLatin1String(suffix);
    return paths;
}

std::vector<WholeFile> coverageFiles(const CoverageCsvTexts &texts, const QString &prefix)
{
    const std::string *const contents[] = {&texts.steps, &texts.directivity, &texts.distance,
                                           &texts.sideview, &texts.zone};
    const QStringList paths = coverageFilePaths(prefix, !texts.zone.empty());
    std::vector<WholeFile> files;
    for (int i = 0; i < paths.size(); ++i) {
        const std::string &text = *contents[i];
        files.push_back({paths[i], QByteArray(text.data(), static_cast<int>(text.size()))});
    }
    return files;
}
