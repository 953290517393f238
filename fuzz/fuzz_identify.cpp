// Fuzz target: any bytes given to the export identifier (the window's Open… of an export and
// velarix-export --identify).
//
// Seeded with real exports of every model in both formats (scripts/fuzz.sh writes them with the
// program), so that most inputs are exports with a byte or a line changed. A claimed match must
// be a state whose export, made through the controller as the window makes it, is byte for byte
// the input; any other outcome is one line that says why, with no state claimed.
#include "controller/velarix.h"
#include "design/identify.h"
#include "export/exportfile.h"
#include "exportchecks.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

bool isOneLine(const QString &text)
{
    return !text.isEmpty() && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QLatin1Char('\r'));
}

// The export that the identified state writes, made as the window makes it.
QByteArray exportOf(const ExportIdentity &identity)
{
    Velarix controller;
    controller.updateModel(identity.modelCode);
    controller.updateFocalMin(identity.focalMin);
    controller.updateFocalMax(identity.focalMax);
    controller.updateSpatialBalance(identity.balance);
    static std::vector<char> buffer(kFileContentSize);
    FUZZ_REQUIRE(
        fillExportText(controller.exportSubject(), identity.format, buffer.data(), buffer.size()));
    return QByteArray(buffer.data());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(&discardMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const ExportIdentity identity = identifyExport(bytes);
    switch (identity.outcome) {
    case IdentifyOutcome::Identified:
        FUZZ_REQUIRE(identity.modelCode >= 0 && identity.modelCode < kModelCount);
        FUZZ_REQUIRE(identity.matchingStates >= 1 && identity.reason.isEmpty());
        FUZZ_REQUIRE(exportOf(identity) == bytes);
        break;
    case IdentifyOutcome::NoMatchingState:
        FUZZ_REQUIRE(identity.matchingStates == 0 && isOneLine(identity.reason));
        FUZZ_REQUIRE(
            bytes.startsWith(identity.format == ExportFormat::Gll ? "\"GLC\"" : "CATT-CTA"));
        break;
    case IdentifyOutcome::NotAnExport:
        FUZZ_REQUIRE(identity.matchingStates == 0 && isOneLine(identity.reason));
        break;
    }
    return 0;
}
