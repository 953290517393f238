// The command-line options of the program's tools (velarix-export and velarix-report), in one
// table: each tool's parser and usage text and the fuzz target's vocabulary are all made from it,
// so they cannot drift apart, and the state options mean the same in both tools.
#pragma once

#include <string>

// The console programs that read their options from the table.
enum class CommandLineTool
{
    exporter, // velarix-export
    report,   // velarix-report
};

// "velarix-export" or "velarix-report", as usage texts and messages name the program.
const char *programName(CommandLineTool tool);

enum class ExportOptionId
{
    model,
    focalMin,
    focalMax,
    balance,
    format,
    output,
    log,
    all,
    coverage,
    mountHeight,
    listenerHeight,
    design,
    saveDesign,
    notes,
    identify,
    fit,
    nearDistance,
    farDistance,
    farListenerHeight,
    room,
    reverberation,
    noise,
    speechLevel,
    objective,
    maxSpill,
    assess,
    reportOutput,
    help,
    version,
};

// What an option's value is, for the parser and for the fuzz target's choice of values.
enum class OptionValue
{
    none,   // a switch
    model,  // a model name or code
    number, // a finite number in the C notation (or a list of them, separated by commas)
    format, // ease or catt
    path,   // a file or folder name
    text,   // free text, e.g. a design's notes, or a word of the option's own
};

// How many kinds of value there are, for choosing one of them by number.
constexpr int kOptionValueKindCount = static_cast<int>(OptionValue::text) + 1;

struct ExportOption
{
    ExportOptionId id;
    const char *name; // without the leading "--"
    OptionValue value;
    const char *valueName; // as the usage text shows the value; null for a switch
    const char *help;      // one or more lines; continuation lines are indented by the usage text
    // The report takes the state options as well; where its help says something else it has a
    // text of its own (null: the same text).
    bool forReport = false;
    const char *reportHelp = nullptr;
};

// Whether `tool` takes the option.
bool optionServes(const ExportOption &option, CommandLineTool tool);

extern const ExportOption kExportOptions[];
extern const int kExportOptionCount;

const ExportOption &exportOption(ExportOptionId id);

// "--name" of an option.
std::string optionFlag(ExportOptionId id);

// The whole usage text of `velarix-export --help` or `velarix-report --help`.
std::string exportUsage(CommandLineTool tool = CommandLineTool::exporter);
