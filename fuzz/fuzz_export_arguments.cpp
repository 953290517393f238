// Fuzz target: the argument handling of velarix-export.
//
// The input is decoded into a short argument vector, each argument either one of the exporter's
// real option names, one of the values they take (and some that they refuse), an option joined
// to a value with "=", or raw text. The exporter runs in a scratch folder as the current folder,
// exactly as its main() runs it, with a valid design at hand for --design. Whatever the
// arguments, it must end with status 0 having delivered complete exports, coverage files,
// designs or an identified state, or with a one-line error and status 1 (a file could not be
// written, or no state writes the file to identify) or 2 (bad input, nothing written); never
// crash, and never leave a partial, temporary or unexpected file behind. The scratch folder is
// checked and emptied after every run.
//
// Paths stay inside the scratch folder: the decoding (not the exporter) turns absolute paths
// into relative ones and takes ".." apart. A crash while the exporter runs is saved relative to
// the scratch folder unless -artifact_prefix is absolute (scripts/fuzz.sh makes it so).
#include "cli/exportcli.h"
#include "cli/exportoptions.h"
#include "design/design.h"
#include "export/exportformat.h"
#include "exportchecks.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// The values that the options take, each kind with values inside, at and beyond its limits and
// some that are refused.
constexpr const char *kModels[] = {"KR210M", "kr330m", "KR330T", "KR470M", "KR470T", "KR560M",
                                   "KR999",  "0",      "5",      "6",      "-1",     ""};
constexpr const char *kNumbers[] = {
    "0",     "12.5", "25.4",  "-5",   "49.9", "150",  "1.7976931348623157e308",
    "1e999", "-0",   "0.125", "-0.5", "1",    "1.01", "nan",
    "inf",   "12,5", "0x10",  " 5",   ""};
constexpr const char *kFormats[] = {"ease", "catt", "EASE", ""};
constexpr const char *kTexts[] = {"Stage left", "", "B\u00fchne \"links\"", "line\nbreak",
                                  "\\u0000"};

// The design that every run finds in the scratch folder, for --design to read.
constexpr char kDesignName[] = "in.velarix";
constexpr char kDesignText[] =
    R"({"format": "velarix-design", "version": 1, "model": "KR470T", "focalMin": 10,)"
    R"( "focalMax": 80, "balance": -0.25, "columnHeight": 2.3, "mountingHeight": 2.5,)"
    R"( "listeningHeight": 1.2, "audience": {"near": 3, "far": 25, "farListeningHeight": 1.2},)"
    R"( "notes": "Stage left"})";
constexpr const char *kPaths[] = {
    "out.xglc", "out.cta",      "out.CTA",     "out",         "-",          "sub",
    "sub/",     "sub/out.xglc", "sub/out.cta", ".",           "./out.xglc", "missing/out.xglc",
    "log.txt",  "out.xglc.tmp", "in.velarix",  "out.velarix", "col",        ""};

// The exporter's own options (from its option table, so that a new option is fuzzed too) and a
// few words that are not options.
struct Option
{
    QString name;
    OptionValue takes;
};

const std::vector<Option> &options()
{
    static const std::vector<Option> all = [] {
        std::vector<Option> list;
        for (int i = 0; i < kExportOptionCount; ++i)
            list.push_back({QString::fromStdString(optionFlag(kExportOptions[i].id)),
                            kExportOptions[i].value});
        list.push_back({QStringLiteral("-"), OptionValue::none});
        list.push_back({QStringLiteral("--"), OptionValue::none});
        list.push_back({QStringLiteral("--colour"), OptionValue::format});
        list.push_back({QStringLiteral("-m"), OptionValue::model});
        return list;
    }();
    return all;
}

template <typename T, std::size_t N> const T &pick(const T (&table)[N], std::uint8_t index)
{
    return table[index % N];
}

QString valueOf(OptionValue kind, std::uint8_t index)
{
    switch (kind) {
    case OptionValue::model:
        return QString::fromLatin1(pick(kModels, index));
    case OptionValue::number:
        return QString::fromLatin1(pick(kNumbers, index));
    case OptionValue::format:
        return QString::fromLatin1(pick(kFormats, index));
    case OptionValue::text:
        return QString::fromUtf8(pick(kTexts, index));
    case OptionValue::path:
    case OptionValue::none:
        break;
    }
    return QString::fromLatin1(pick(kPaths, index));
}

// Takes bytes from the front of the input; zero once it is used up.
class InputReader
{
public:
    InputReader(const std::uint8_t *data, std::size_t size) : data(data), size(size) {}

    bool atEnd() const { return size == 0; }
    std::uint8_t byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    QString rawText()
    {
        std::size_t length = byte() % 40;
        if (length > size)
            length = size;
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(length));
        data += length;
        size -= length;
        return text;
    }

private:
    const std::uint8_t *data;
    std::size_t size;
};

// Keeps every path that an argument could name inside the current folder.
QString confined(QString argument)
{
    while (argument.contains(QLatin1String("..")))
        argument.replace(QLatin1String(".."), QLatin1String("._"));
    auto stripLeadingSlashes = [&argument](int from) {
        while (argument.size() > from && argument[from] == QLatin1Char('/'))
            argument.remove(from, 1);
    };
    stripLeadingSlashes(0);
    const int equals = argument.indexOf(QLatin1Char('='));
    if (equals >= 0)
        stripLeadingSlashes(equals + 1);
    return argument;
}

// Each step gives one or two arguments: an option followed by a value of the kind it takes, the
// two joined by "=", any known word alone, or raw text.
QStringList decodeArguments(InputReader &input)
{
    QStringList arguments;
    const int steps = input.byte() % 8;
    for (int i = 0; i < steps && !input.atEnd(); ++i) {
        const std::uint8_t selector = input.byte();
        const std::uint8_t index = selector >> 2;
        const Option &option = options()[index % options().size()];
        switch (selector & 3) {
        case 0:
            arguments << option.name;
            if (option.takes != OptionValue::none)
                arguments << valueOf(option.takes, input.byte());
            break;
        case 1:
            arguments << option.name + QLatin1Char('=') + valueOf(option.takes, input.byte());
            break;
        case 2:
            arguments << valueOf(OptionValue(index % kOptionValueKindCount), input.byte());
            break;
        default:
            arguments << input.rawText();
            break;
        }
    }
    for (QString &argument : arguments)
        argument = confined(argument);
    return arguments;
}

QString scratchFolder;
const QString kSubfolder = QStringLiteral("sub");

void removeScratchFolder()
{
    QDir(scratchFolder).removeRecursively();
}

// Scratch folders are named after the process; a run that ended on a finding exits at once and
// leaves its folder behind, which the next run removes.
const QString kScratchPrefix = QStringLiteral("velarix-fuzz-");

void removeFoldersOfEndedRuns(const QString &base)
{
    const QStringList folders =
        QDir(base).entryList({kScratchPrefix + QStringLiteral("*-*")}, QDir::Dirs | QDir::Hidden);
    for (const QString &folder : folders) {
        bool isNumber = false;
        const pid_t owner =
            folder.mid(kScratchPrefix.size()).section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
        if (isNumber && owner > 0 && kill(owner, 0) == -1 && errno == ESRCH)
            QDir(QDir(base).filePath(folder)).removeRecursively();
    }
}

// Paths relative to the scratch folder, as the file system spells them.
QString asStored(const QString &path)
{
    return QFile::decodeName(QFile::encodeName(QDir::cleanPath(path)));
}

// The names the exporter may legitimately create: anything an argument (or the value after its
// "=") names, the coverage files of such a name as prefix, the design put there, and the dated
// names it proposes.
bool isExpectedName(const QString &relativePath, const QStringList &arguments)
{
    if (relativePath == QLatin1String(kDesignName))
        return true;
    const QString name = relativePath.section(QLatin1Char('/'), -1);
    static const QByteArray today = currentDateTime();
    if (name.startsWith(QString::fromLatin1(today) + QLatin1String("-Velarix_")) &&
        (name.endsWith(QLatin1String("_custom.xglc")) ||
         name.endsWith(QLatin1String("_custom.CTA"))))
        return true;
    // A coverage prefix names four files, five with an audience zone; a plain --output name
    // gets the format's extension.
    const QStringList suffixes{QString(),
                               QStringLiteral(".xglc"),
                               QStringLiteral(".CTA"),
                               QStringLiteral("_steps.csv"),
                               QStringLiteral("_directivity.csv"),
                               QStringLiteral("_distance.csv"),
                               QStringLiteral("_sideview.csv"),
                               QStringLiteral("_zone.csv")};
    for (const QString &argument : arguments) {
        const int equals = argument.indexOf(QLatin1Char('='));
        for (const QString &suffix : suffixes) {
            if (asStored(argument + suffix) == relativePath)
                return true;
            if (equals >= 0 && asStored(argument.mid(equals + 1) + suffix) == relativePath)
                return true;
        }
    }
    return false;
}

// The diagnostic log as the exporter writes it: whole lines, from the first model change on.
bool isCompleteLog(const QByteArray &content)
{
    return content.startsWith("Model changed to ") && content.endsWith('\n');
}

// A design that reads back: the one put there, or one that --save-design wrote.
bool isCompleteDesign(const QByteArray &content)
{
    Design design;
    return designFromJson(content, &design, nullptr);
}

// One of the coverage files, whole: its header and one line per step, elevation degree
// (-90..90), distance (1 m to 40 m in 0.1 m), section height (0 to 10 m in 0.1 m) or zone point,
// the last one ended.
bool isCompleteCoverageFile(const QString &name, const QByteArray &content)
{
    if (!content.endsWith('\n'))
        return false;
    const int lines = content.count('\n');
    if (name.endsWith(QLatin1String("_steps.csv")))
        return content.startsWith("step,drivers,gain_db,delay_ms\n") &&
               (lines == 1 + 3 || lines == 1 + 6);
    if (name.endsWith(QLatin1String("_directivity.csv")))
        return lines == 1 + 181;
    if (name.endsWith(QLatin1String("_distance.csv")))
        return content.startsWith("distance_m,level_db\n") && lines == 1 + 391;
    if (name.endsWith(QLatin1String("_sideview.csv")))
        return content.startsWith("height_m,0.5,") && lines == 1 + 101;
    if (name.endsWith(QLatin1String("_zone.csv")))
        return content.startsWith("distance_m,height_m,level_db\n") && lines >= 1 + 2;
    return false;
}

struct ScratchContent
{
    QStringList exports; // relative paths of complete exports
    int coverageFiles = 0;
    int files = 0;
};

// Checks every file in the scratch folder, then empties it (the subfolder stays).
ScratchContent inspectAndClear(const QStringList &arguments)
{
    ScratchContent content;
    QDirIterator entries(scratchFolder,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    QStringList paths;
    while (entries.hasNext())
        paths << entries.next();
    const QDir root(scratchFolder);
    for (const QString &path : paths) {
        const QString relative = root.relativeFilePath(path);
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            FUZZ_REQUIRE(relative == kSubfolder); // the exporter makes no folders
            continue;
        }
        ++content.files;
        FUZZ_REQUIRE(info.isFile() && !info.isSymLink());
        FUZZ_REQUIRE(isExpectedName(relative, arguments)); // no temporary file left behind
        QFile file(path);
        FUZZ_REQUIRE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const bool isExport =
            isCompleteExport(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        const bool isCoverage = isCompleteCoverageFile(relative, bytes);
        // never a partial file
        FUZZ_REQUIRE(isExport || isCoverage || isCompleteLog(bytes) || isCompleteDesign(bytes));
        if (isExport)
            content.exports << relative;
        if (isCoverage)
            ++content.coverageFiles;
        FUZZ_REQUIRE(QFile::remove(path));
    }
    return content;
}

QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // after the final line end
    return lines;
}

// Status 0: something was delivered, and whatever it is, it is whole.
void checkDelivery(const QByteArray &standardOutput, const ScratchContent &written)
{
    if (standardOutput.startsWith("Usage: velarix-export ") || standardOutput == "1.0\n")
        return;
    if (standardOutput.startsWith("model,focal_min,focal_max,balance,matching_states\n")) {
        FUZZ_REQUIRE(linesOf(standardOutput).size() == 2 && standardOutput.endsWith('\n'));
        return;
    }
    // A fit's table: one model's row, or all six; with one model at most one export besides.
    if (standardOutput.startsWith("model,focal_min,focal_max,balance,spread_db\n")) {
        const QList<QByteArray> rows = linesOf(standardOutput);
        FUZZ_REQUIRE(standardOutput.endsWith('\n'));
        FUZZ_REQUIRE(rows.size() == 2 || rows.size() == 1 + kModelCount);
        for (const QByteArray &row : rows)
            FUZZ_REQUIRE(row.count(',') == 4);
        FUZZ_REQUIRE(written.exports.size() <= 1);
        return;
    }
    if (standardOutput.startsWith("\"GLC\"") || standardOutput.startsWith("CATT-CTA")) {
        FUZZ_REQUIRE(isCompleteExport(
            std::string_view(standardOutput.constData(), std::size_t(standardOutput.size()))));
        return;
    }
    if (standardOutput.isEmpty()) { // one export into a file, or the coverage files
        FUZZ_REQUIRE(written.exports.size() == 1 || written.coverageFiles == 4 ||
                     written.coverageFiles == 5);
        return;
    }
    // --all lists the files it wrote, each of which must be there, whole.
    FUZZ_REQUIRE(standardOutput.endsWith('\n'));
    const QList<QByteArray> listed = linesOf(standardOutput);
    FUZZ_REQUIRE(listed.size() == 2 * kModelCount);
    for (const QByteArray &path : listed)
        FUZZ_REQUIRE(written.exports.contains(asStored(QString::fromUtf8(path))));
}

void checkMessages(int status, const QByteArray &standardError)
{
    FUZZ_REQUIRE(!standardError.contains('\r'));
    FUZZ_REQUIRE(standardError.isEmpty() || standardError.endsWith('\n'));
    const QList<QByteArray> lines = linesOf(standardError);
    for (const QByteArray &line : lines)
        FUZZ_REQUIRE(line.startsWith("velarix-export: "));

    // Values that the program adjusts are reported before the files are written; the error that
    // ends a failed run is one line of its own, the last.
    const int notes = status == 0 ? lines.size() : lines.size() - 1;
    for (int i = 0; i < notes; ++i)
        FUZZ_REQUIRE(lines[i].contains(" adjusted to "));
    FUZZ_REQUIRE(notes <= 4); // the focal range, the balance, and a design's column height
    if (status == 1)
        FUZZ_REQUIRE(lines.size() >= 1 &&
                     (lines.last().startsWith("velarix-export: cannot write ") ||
                      lines.last().startsWith("velarix-export: --identify ")));
    if (status == 2)
        FUZZ_REQUIRE(lines.size() == 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(&discardMessage);
    // A memory-backed folder where there is one: every export is synced to disk on completion.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base =
        memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    removeFoldersOfEndedRuns(base);
    QByteArray pattern = QFile::encodeName(QDir(base).filePath(
        kScratchPrefix + QString::number(getpid()) + QStringLiteral("-XXXXXX")));
    if (!mkdtemp(pattern.data()))
        std::abort();
    scratchFolder = QFileInfo(QFile::decodeName(pattern)).canonicalFilePath(); // as getcwd() says
    std::atexit(&removeScratchFolder);
    if (scratchFolder.isEmpty() || !QDir(scratchFolder).mkdir(kSubfolder))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    InputReader input(data, size);
    const QStringList arguments = decodeArguments(input);
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted << QLatin1Char('\'') + argument + QLatin1Char('\'');
    setFindingContext(quoted.join(QLatin1Char(' ')).toStdString());

    QBuffer standardOutput;
    QBuffer standardError;
    standardOutput.open(QIODevice::WriteOnly);
    standardError.open(QIODevice::WriteOnly);
    // The scratch folder is the current folder only while the exporter runs: libFuzzer's own
    // paths (corpus, artifacts) stay relative to the folder it was started in.
    const QString startFolder = QDir::currentPath();
    {
        QFile design(QDir(scratchFolder).filePath(QLatin1String(kDesignName)));
        FUZZ_REQUIRE(design.open(QIODevice::WriteOnly) &&
                     design.write(kDesignText) == qint64(sizeof kDesignText - 1));
    }
    FUZZ_REQUIRE(QDir::setCurrent(scratchFolder));
    const int status = runExportCommand(arguments, standardOutput, standardError);
    FUZZ_REQUIRE(QDir::currentPath() == scratchFolder);
    FUZZ_REQUIRE(QDir::setCurrent(startFolder));

    FUZZ_REQUIRE(status == 0 || status == 1 || status == 2);
    checkMessages(status, standardError.data());
    const ScratchContent written = inspectAndClear(arguments);
    if (status == 0)
        checkDelivery(standardOutput.data(), written);
    if (status == 2) {
        FUZZ_REQUIRE(written.files == 1); // refused before anything was written: the design only
        FUZZ_REQUIRE(standardOutput.data().isEmpty());
    }
    return 0;
}
