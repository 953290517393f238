#include "export/coveragefiles.h"

std::vector<WholeFile> coverageFiles(const CoverageCsvTexts &texts, const QString &prefix)
{
    const auto file = [&prefix](const char *suffix, const std::string &text) {
        return WholeFile{prefix + QLatin1String(suffix),
                         QByteArray(text.data(), static_cast<int>(text.size()))};
    };
    std::vector<WholeFile> files{
        file(kStepsCsvSuffix, texts.steps), file(kDirectivityCsvSuffix, texts.directivity),
        file(kDistanceCsvSuffix, texts.distance), file(kSideViewCsvSuffix, texts.sideview)};
    if (!texts.zone.empty())
        files.push_back(file(kZoneCsvSuffix, texts.zone));
    return files;
}
