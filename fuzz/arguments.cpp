/*
 * Turns fuzz bytes into an argument vector for one command-line tool. decodeArguments reads a step
 * count, then for each step a selector byte whose low two bits choose the form (option then value,
 * option=value, a bare value, or raw text) and whose upper six bits index the tool's vocabulary;
 * value bytes index fixed tables modulo their size, so every byte decodes to something. Each
 * finished argument then passes through confined. The vocabularies are built once per tool on
 * first use, and quotedArguments renders a vector for a finding's message.
 */
#include "arguments.h"

#include <iterator>
#include <vector>

const char kDesignName[] = "in.velarix";
// Adjacent raw literals concatenate into one JSON object, so the quotes inside need no escaping.
const char kDesignText[] =
    R"({"format": "velarix-design", "version": 1, "model": "KR470T", "focalMin": 10,)"
    R"( "focalMax": 80, "balance": -0.25, "columnHeight": 2.3, "mountingHeight": 2.5,)"
    R"( "listeningHeight": 1.2, "audience": {"near": 3, "far": 25, "farListeningHeight": 1.2},)"
    R"( "notes": "Stage left"})";

namespace {

// Spellings as typed: a lower-case variant, numeric strings and an empty one sit beside the
// catalogue-like names.
constexpr const char *kModels[] = {"KR210M", "kr330m", "KR330T", "KR470M", "KR470T",
                                   "KR560M", "any",    "KR999",  "0",      "5",
                                   "6",      "-1",     ""};
// Focal range ends, balances, heights and zone distances: at and beyond each one's limits.
constexpr const char *kNumbers[] = {
    "0",     "12.5", "25.4",  "-5",   "49.9", "150",  "1.7976931348623157e308",
    "1e999", "-0",   "0.125", "-0.5", "1",    "1.01", "nan",
    "inf",   "12,5", "0x10",  " 5",   "",     "3",    "25",
    "40",    "0.5",  "10",    "2.5",  "1.2",  "0.49", "40.01"};
// The room's lists (its size, seven reverberation times or noise levels), spill limits and
// speech levels: inside, at and beyond their limits.
constexpr const char *kRoomNumbers[] = {"30,20,12",
                                        "12,8,4",
                                        "30,20,2.5",
                                        "100,100,30",
                                        "1,20,12",
                                        "30,20,12,",
                                        "2.5,2,1.8,1.6,1.5,1.3,1.1",
                                        "40,35,30,25,20,15,10",
                                        "0.05",
                                        "70",
                                        "110",
                                        "-10"};
constexpr const char *kFormats[] = {"ease", "catt", "EASE", ""};
constexpr const char *kTexts[] = {
    "Stage left", "", "B\u00fchne \"links\"", "line\nbreak", "\\u0000", "sti", "spread"};
// Nested, trailing-slash, missing-folder, empty and extensionless paths, plus the design file's
// own name.
constexpr const char *kPaths[] = {
    "out.xglc", "out.cta",      "out.CTA",     "out",         "-",          "sub",
    "sub/",     "sub/out.xglc", "sub/out.cta", ".",           "./out.xglc", "missing/out.xglc",
    "log.txt",  "out.xglc.tmp", "in.velarix",  "out.velarix", "col",        "",
    "out.pdf"};

// An option's spelling and the kind of value valueOf draws for it.
struct Option
{
    QString name;
    OptionValue takes;
};

// The tool's options and a few words that are not options.
std::vector<Option> optionsOf(CommandLineTool tool)
{
    std::vector<Option> list;
    for (int i = 0; i < kExportOptionCount; ++i)
        if (optionServes(kExportOptions[i], tool))
            list.push_back({QString::fromLatin1("--") + QLatin1String(kExportOptions[i].name),
                            kExportOptions[i].value});
    // Non-options close the list; "--colour" and "-m" carry a value kind, so the decoder also
    // pairs them with values.
    list.push_back({QStringLiteral("-"), OptionValue::none});
    list.push_back({QStringLiteral("--"), OptionValue::none});
    list.push_back({QStringLiteral("--colour"), OptionValue::format});
    list.push_back({QStringLiteral("-m"), OptionValue::model});
    return list;
}

const std::vector<Option> &options(CommandLineTool tool)
{
    // Function-local statics are built on the first call only; any tool other than report gets the
    // exporter list.
    static const std::vector<Option> exporter = optionsOf(CommandLineTool::exporter);
    static const std::vector<Option> report = optionsOf(CommandLineTool::report);
    return tool == CommandLineTool::report ? report : exporter;
}

template <typename T, std::size_t N> const T &pick(const T (&table)[N], std::uint8_t index)
{
    // Wraps any byte into range: index 200 into the four formats gives 200 % 4 = 0, "ease".
    return table[index % N];
}

QString valueOf(OptionValue kind, std::uint8_t index)
{
    switch (kind) {
    case OptionValue::model:
        return QString::fromLatin1(pick(kModels, index));
    case OptionValue::number: { // a value of either table
        constexpr std::size_t kSingles = std::size(kNumbers);
        // Indexes the 28 single numbers and 12 room lists as one table of 40: index 30 gives 30 %
        // 40 = 30, past 28, so kRoomNumbers[2], "30,20,2.5".
        const std::size_t at = index % (kSingles + std::size(kRoomNumbers));
        return QString::fromLatin1(at < kSingles ? kNumbers[at] : kRoomNumbers[at - kSingles]);
    }
    case OptionValue::format:
        return QString::fromLatin1(pick(kFormats, index));
    case OptionValue::text:
        return QString::fromUtf8(pick(kTexts, index));
    case OptionValue::path:
    case OptionValue::none:
        // Paths and valueless options share the path table, so a valueless option in "=" form
        // still gets a value.
        break;
    }
    return QString::fromLatin1(pick(kPaths, index));
}

// Keeps every path that an argument could name inside the current folder.
QString confined(QString argument)
{
    // Repeats until no ".." remains: "a/../b" becomes "a/._/b".
    while (argument.contains(QLatin1String("..")))
        argument.replace(QLatin1String(".."), QLatin1String("._"));
    // Removes slashes at position `from` until another character or the end, so "/x" becomes "x".
    auto stripLeadingSlashes = [&argument](int from) {
        while (argument.size() > from && argument[from] == QLatin1Char('/'))
            argument.remove(from, 1);
    };
    stripLeadingSlashes(0);
    const int equals = argument.indexOf(QLatin1Char('='));
    // Also after the first "=", so "--output=/x" becomes "--output=x".
    if (equals >= 0)
        stripLeadingSlashes(equals + 1);
    return argument;
}

} // namespace

QStringList decodeArguments(FuzzInput &input, CommandLineTool tool)
{
    const std::vector<Option> &vocabulary = options(tool);
    QStringList arguments;
    // Up to 15 steps: a room's assessment from a design takes seven raw arguments ("--design",
    // the file, "--room", its size, "--rt", the time, "--assess"), and a fit with its objective and
    // spill limit four more.
    const int steps = input.byte() % 16;
    // Input that runs out ends the vector early.
    for (int i = 0; i < steps && !input.atEnd(); ++i) {
        const std::uint8_t selector = input.byte();
        // The upper six bits pick the option; the low two bits pick the form below.
        const std::uint8_t index = selector >> 2;
        const Option &option = vocabulary[index % vocabulary.size()];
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
            // A value of a kind chosen from the same bits, unrelated to any option.
            arguments << valueOf(OptionValue(index % kOptionValueKindCount), input.byte());
            break;
        default:
            arguments << input.rawText();
            break;
        }
    }
    // Every argument is confined, raw text and option spellings included, so no form escapes the
    // folder.
    for (QString &argument : arguments)
        argument = confined(argument);
    return arguments;
}

std::string quotedArguments(const QStringList &arguments)
{
    QStringList quoted;
    // Arguments are joined with single spaces after quoting, so empty ones stay visible.
    for (const QString &argument : arguments)
        quoted << QLatin1Char('\'') + argument + QLatin1Char('\'');
    return quoted.join(QLatin1Char(' ')).toStdString();
}
