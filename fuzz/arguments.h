// Argument vectors for the command-line tools, decoded from fuzz input.
//
// Each step of the input gives one or two arguments: one of the tool's options (from the one
// option table, so that an option is fuzzed as soon as it is in the table) followed by a value of
// the kind it takes, the two joined by "=", a value of any kind alone, or raw text. The values of
// each kind lie inside, at and beyond their limits, and some are refused.
//
// Paths stay inside the current folder: the decoding (not the program) turns absolute paths into
// relative ones and takes ".." apart.
#pragma once

#include "cli/exportoptions.h"
#include "fuzzinput.h"

#include <QStringList>

QStringList decodeArguments(FuzzInput &input, CommandLineTool tool);

// The arguments, each in single quotes, for the message of a finding.
std::string quotedArguments(const QStringList &arguments);

// A valid design with an audience zone and notes, which the targets put into their scratch folder
// as kDesignName before every run, for --design to read.
extern const char kDesignName[];
extern const char kDesignText[];
