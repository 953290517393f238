/*
 * Holds the one table of command-line options and derives everything else from it: the program's
 * name, which tool takes each row, lookup by id, the "--name" flag and the whole usage text. The
 * synopsis and the help list go through the table in the same order and keep the same rows through
 * optionServes, so both show the same options in table order. The usage text is the wrapped
 * synopsis, then the tool's description, then one entry per option with its help aligned at
 * kHelpColumn, then the tool's closing text on exit statuses.
 */
#include "cli/exportoptions.h"

// The order of the rows is the order of the synopsis and of the help list. Two rows are named
// "output": output serves only the exporter and reportOutput only the report, so each tool shows a
// single --output. A row with forReport set and no reportHelp shows the report the same help as
// the exporter. A '\n' inside a help text is where the usage text starts an indented continuation
// line.
const ExportOption kExportOptions[] = {
    {ExportOptionId::model, "model", OptionValue::model, "NAME|CODE",
     "KR210M, KR330M, KR330T, KR470M, KR470T or KR560M, or the code 0 to 5\n(default KR330M); "
     "with --fit also any, for every model",
     true,
     "KR210M, KR330M, KR330T, KR470M, KR470T or KR560M, or the code 0 to 5\n(default KR330M)"},
    {ExportOptionId::focalMin, "focal-min", OptionValue::number, "PERCENT",
     "start of the focal range, 0 to 25 (default 0)", true},
    {ExportOptionId::focalMax, "focal-max", OptionValue::number, "PERCENT",
     "end of the focal range, 50 or more (default 100)", true},
    {ExportOptionId::balance, "balance", OptionValue::number, "VALUE",
     "spatial balance, -1 to 1 (default 0)", true},
    {ExportOptionId::format, "format", OptionValue::format, "ease|catt",
     "GLL configuration for EASE or CATT-CTA array; by default taken from\nthe output's extension "
     "(.xglc or .cta), ease when there is none"},
    {ExportOptionId::output, "output", OptionValue::path, "FILE|-",
     "the file to write, - for standard output (default: the dated name\nthat the program "
     "proposes, in the current folder)"},
    {ExportOptionId::log, "log", OptionValue::path, "FILE",
     "also write the program's diagnostic lines to FILE"},
    {ExportOptionId::all, "all", OptionValue::path, "DIR",
     "write every model in both formats into DIR under their dated names"},
    {ExportOptionId::coverage, "coverage", OptionValue::path, "PREFIX",
     "write the coverage prediction as the coverage window's \"Save data\"\ndoes: "
     "PREFIX_steps.csv, PREFIX_directivity.csv, PREFIX_distance.csv;\nwith a zone and a room "
     "also PREFIX_sti.csv; the export is then\nwritten only when --output is given too"},
    {ExportOptionId::mountHeight, "mount-height", OptionValue::number, "METRES",
     "with --coverage or --save-design: height of the column's bottom\nabove the audience "
     "floor, 0.5 to 10 (default 2.5)",
     true, "height of the column's bottom above the audience floor, 0.5 to 10\n(default 2.5)"},
    {ExportOptionId::listenerHeight, "listener-height", OptionValue::number, "METRES",
     "with --coverage, --fit or --save-design: the listeners' ear height\n(at a zone's near "
     "end), 0 to 10 (default 1.2)",
     true, "the listeners' ear height, 0 to 10 (default 1.2)"},
    {ExportOptionId::design, "design", OptionValue::path, "FILE",
     "take the model, focal range, balance, column height, heights, zone,\nroom, objective and "
     "spill limit from a design (.velarix); the options\ngiven as well override it",
     true,
     "take the model, focal range, balance, column height, heights, audience\nzone, room, "
     "objective, spill limit and notes from a design (.velarix);\nthe options given as well "
     "override it"},
    {ExportOptionId::saveDesign, "save-design", OptionValue::path, "FILE",
     "also write the design of the state (with the heights) to FILE"},
    {ExportOptionId::notes, "notes", OptionValue::text, "TEXT",
     "with --save-design: the design's notes, e.g. \"Stage left\" (empty for none)"},
    {ExportOptionId::identify, "identify", OptionValue::path, "FILE",
     "print the state whose export is exactly FILE (.xglc or .CTA) as\n"
     "model,focal_min,focal_max,balance,matching_states; no other option"},
    {ExportOptionId::fit, "fit", OptionValue::none, nullptr,
     "find the steering that covers the audience zone (--near, --far) most\nevenly, trying "
     "every accepted state, and print model,focal_min,\nfocal_max,balance,spread_db (with "
     "--room also sti_min,sti_mean,spill_db);\nwith one model --output and --coverage write "
     "the fitted state"},
    {ExportOptionId::nearDistance, "near", OptionValue::number, "METRES",
     "with --fit, --coverage or --save-design: the nearest listeners'\ndistance from the column, "
     "1 to 40",
     true, "the audience zone: the nearest listeners' distance from the column,\n1 to 40"},
    {ExportOptionId::farDistance, "far", OptionValue::number, "METRES",
     "the farthest listeners' distance, above --near, up to 40", true},
    {ExportOptionId::farListenerHeight, "far-listener-height", OptionValue::number, "METRES",
     "the ear height at --far, 0 to 10 (default: --listener-height, the\nnear-end height)", true},
    {ExportOptionId::room, "room", OptionValue::number, "L,W,H",
     "a box room LENGTH,WIDTH,HEIGHT in metres (2 to 100, 2 to 100, 2.5 to\n30), the column on "
     "the front wall at mid-width: with --rt and an\naudience zone, --fit, --assess and "
     "--coverage give the zone's speech\nintelligibility (STI); replaces a design's room size",
     true,
     "a box room LENGTH,WIDTH,HEIGHT in metres (2 to 100, 2 to 100, 2.5 to\n30), the column on "
     "the front wall at mid-width: with --rt and an\naudience zone, the report's "
     "Intelligibility block gives the zone's\nspeech intelligibility (STI); replaces a design's "
     "room size"},
    {ExportOptionId::reverberation, "rt", OptionValue::number, "T|T125,...,T8000",
     "the room's reverberation time in seconds, 0.1 to 20: one for every\noctave, or seven "
     "for 125 Hz to 8 kHz",
     true},
    {ExportOptionId::noise, "noise", OptionValue::number, "N125,...,N8000",
     "the room's background noise, seven octave levels 125 Hz to 8 kHz in\ndB SPL, 0 to 120 "
     "(default none)",
     true},
    {ExportOptionId::speechLevel, "speech-level", OptionValue::number, "DBA",
     "the speech level on the audience in dB(A), 40 to 110 (default 70)", true},
    {ExportOptionId::objective, "objective", OptionValue::text, "spread|sti",
     "what --fit optimises: spread, the evenest level (default), or sti,\nthe highest lowest "
     "STI of the zone (needs --room)",
     true,
     "what the report's fitted best optimises: spread, the evenest level\n(default), or sti, the "
     "highest lowest STI of the zone (needs --room)"},
    {ExportOptionId::maxSpill, "max-spill", OptionValue::number, "DB",
     "with --fit and --room: leave out every state whose spill (the\nhighest direct level on "
     "the ceiling and rear wall over the zone's mean)\nexceeds DB",
     true,
     "with --room: the report's fitted best leaves out every state whose\nspill (the highest "
     "direct level on the ceiling and rear wall over the\nzone's mean) exceeds DB"},
    {ExportOptionId::assess, "assess", OptionValue::none, nullptr,
     "print the --fit table's row of the given state, with the zone's STI\n(needs --room, "
     "--rt and an audience zone); no search, and no file\nunless told"},
    {ExportOptionId::reportOutput, "output", OptionValue::path, "FILE.pdf",
     "the report to write (default: the dated name of the report, in the\ncurrent folder)", true},
    {ExportOptionId::help, "help", OptionValue::none, nullptr, "show this help", true},
    {ExportOptionId::version, "version", OptionValue::none, nullptr, "show the version", true},
};

// Computed here, where the array's size is known, because the header's extern declaration gives no
// size.
const int kExportOptionCount = static_cast<int>(sizeof kExportOptions / sizeof kExportOptions[0]);

// Any value other than report names the exporter.
const char *programName(CommandLineTool tool)
{
    return tool == CommandLineTool::report ? "velarix-report" : "velarix-export";
}

// reportOutput is the report's only row of its own; every other row serves the exporter, and the
// report too only when forReport is set. For example, format serves only velarix-export, while
// help and version serve both tools.
bool optionServes(const ExportOption &option, CommandLineTool tool)
{
    if (option.id == ExportOptionId::reportOutput)
        return tool == CommandLineTool::report;
    return tool == CommandLineTool::exporter || option.forReport;
}

// A linear search that returns the first row with the id. For reportOutput this is the report's
// row, also named "output".
const ExportOption &exportOption(ExportOptionId id)
{
    for (const ExportOption &option : kExportOptions)
        if (option.id == id)
            return option;
    return kExportOptions[0]; // every id has a row; not reached
}

// For example focalMin gives "--focal-min", and reportOutput gives "--output", the same flag as
// output.
std::string optionFlag(ExportOptionId id)
{
    return std::string("--") + exportOption(id).name;
}

namespace {

// Starts with a newline, so a blank line separates it from the synopsis, and ends with two, so a
// blank line comes before the option list.
constexpr char kDescription[] =
    "\n"
    "Writes the export of a Velarix column exactly as the program's save "
    "buttons do, without a\nwindow. The values are set as a user sets "
    "them in the window, defaults included.\n\n";

constexpr char kReportDescription[] =
    "\n"
    "Writes the steering report of a Velarix column as a one-page PDF: the settings, the steps,\n"
    "the coverage plots and, for each simulator format, the name and SHA-256 of the file that\n"
    "velarix-export and the window write for this state. Needs no display. The values are set\n"
    "as a user sets them in the window, defaults included.\n\n";

constexpr char kReportClosing[] =
    "\n"
    "Options take their value as --name=value or --name value. A focal range or balance that the\n"
    "program would round or move is adjusted as the program does, with a line on standard error.\n"
    "Exit status: 0 done, 1 the report could not be written, 2 bad input (nothing was written).\n";

// Beside the exit statuses in kReportClosing it explains the meaning of statuses 1 and 2 under
// --identify and --max-spill.
constexpr char kClosing[] =
    "\n"
    "Options take their value as --name=value or --name value. A focal range or balance that the\n"
    "program would round or move is adjusted as the program does, with a line on standard error.\n"
    "Exit status: 0 done, 1 a file could not be written, 2 bad input (nothing was written).\n"
    "With --identify: 0 identified, 1 no state writes the file, 2 not an export or unreadable.\n"
    "With --max-spill: 1 when no state of the model keeps the spill within the limit.\n";

// A head longer than 22 characters gets its help on the next line. For example "  --model
// NAME|CODE" is 19 characters and is padded with 4 spaces, while "  --far-listener-height METRES"
// is 30 and breaks.
constexpr std::size_t kHelpColumn = 23; // where the help texts start
// A line breaks before an item that, with its separating space, would take it past this width.
constexpr int kSynopsisWidth = 100;

// "velarix-export [--model NAME|CODE] [--focal-min PERCENT] ...", wrapped.
std::string optionSummary(CommandLineTool tool)
{
    // "Usage: velarix-export " is 22 characters; continuation lines are indented by the same
    // number of spaces so their items line up under the first one.
    const std::string lead = std::string("Usage: ") + programName(tool) + " ";
    std::string text = lead;
    std::size_t lineStart = 0;
    for (const ExportOption &option : kExportOptions) {
        if (!optionServes(option, tool))
            continue;
        std::string item = std::string("[--") + option.name;
        if (option.valueName)
            item += std::string(" ") + option.valueName;
        item += "]";
        // The +1 counts the space placed before the item; the width is measured from lineStart,
        // the start of the current line.
        if (text.size() - lineStart + item.size() + 1 > kSynopsisWidth) {
            text += "\n";
            lineStart = text.size();
            text += std::string(lead.size(), ' ');
        } else if (text.size() != lead.size()) {
            text += " ";
        }
        text += item;
    }
    return text + "\n";
}

} // namespace

// Pieces follow in this order: synopsis, description, one entry per served option, closing; each
// piece, text and closing are chosen by the tool.
std::string exportUsage(CommandLineTool tool)
{
    const bool report = tool == CommandLineTool::report;
    std::string text = optionSummary(tool);
    text += report ? kReportDescription : kDescription;
    for (const ExportOption &option : kExportOptions) {
        if (!optionServes(option, tool))
            continue;
        std::string head = std::string("  --") + option.name;
        if (option.valueName)
            head += std::string(" ") + option.valueName;
        // The +1 keeps at least one space between the head and the help when they share a line.
        if (head.size() + 1 > kHelpColumn)
            head += "\n" + std::string(kHelpColumn, ' ');
        else
            head += std::string(kHelpColumn - head.size(), ' ');
        text += head;
        // The report's own text is used only when the tool is the report and the row has one;
        // otherwise both tools show help.
        const char *help = report && option.reportHelp ? option.reportHelp : option.help;
        // Copies the help character by character so that after each newline the next line is
        // indented to kHelpColumn, under the first line of the help.
        for (const char *c = help; *c; ++c) {
            text += *c;
            if (*c == '\n')
                text += std::string(kHelpColumn, ' ');
        }
        // Help texts carry no trailing newline, so each entry is ended here.
        text += "\n";
    }
    return text + (report ? kReportClosing : kClosing);
}
