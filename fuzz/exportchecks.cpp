#include "exportchecks.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

std::string findingContext;

// Compared character by character rather than through memcmp: libFuzzer intercepts every memcmp
// that differs and records its operands, and most lines of a text differ from most words.
bool startsWith(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (text[i] != start[i])
            return false;
    return true;
}

bool isLine(std::string_view line, std::string_view expected)
{
    return line.size() == expected.size() && startsWith(line, expected);
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Calls `visit` with each line of a CR LF text, without its line end and its leading tabs (the
// indentation that shows the nesting).
template <typename Visit> void forEachLine(std::string_view text, Visit visit)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\r', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        const std::size_t indentation = line.find_first_not_of('\t');
        line.remove_prefix(indentation == std::string_view::npos ? line.size() : indentation);
        visit(line);
        start = end + 2;
    }
}

// The catalogue model whose name follows `marker` in the text and ends at `terminator`; null when
// there is none.
const ArrayModel *modelNamedAfter(std::string_view text, std::string_view marker, char terminator)
{
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos)
        return nullptr;
    const std::string_view rest = text.substr(at + marker.size());
    const std::string_view name = rest.substr(0, rest.find(terminator));
    for (const ArrayModel &model : kArrayModels)
        if (name == model.name)
            return &model;
    return nullptr;
}

} // namespace

void setFindingContext(std::string context)
{
    findingContext = std::move(context);
}

void reportBrokenInvariant(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "broken invariant: %s (%s:%d)\n", condition, file, line);
    if (!findingContext.empty())
        std::fprintf(stderr, "input: %s\n", findingContext.c_str());
    std::abort();
}

std::size_t occurrences(std::string_view text, std::string_view piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

bool isAsciiWithCrLf(std::string_view text)
{
    // One table look-up per byte for the run of printable characters and tabs that makes up
    // nearly all of a text; only a CR is looked at further, and it must begin a CR LF pair (a
    // lone LF is not in the table, so it fails).
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c <= 0x7e; ++c)
            plain[static_cast<std::size_t>(c)] = true;
        plain['\t'] = true;
        return plain;
    }();
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        if (kPlain[static_cast<unsigned char>(*at)]) {
            ++at;
            continue;
        }
        if (*at != '\r' || end - at < 2 || at[1] != '\n')
            return false;
        at += 2;
    }
    return true;
}

bool isCompleteGll(std::string_view text, const ArrayModel &model)
{
    if (!isAsciiWithCrLf(text) || !startsWith(text, "\"GLC\"\r\n") ||
        !endsWith(text, "\r\n\r\n\t\t\t\t\t\t\t\"Filters\", 0\r\n"))
        return false;
    const std::string announced =
        "\"Internal Filters To Override\", " + std::to_string(model.driverCount);
    std::size_t lines = 0, announcements = 0, blocks = 0, samples = 0;
    forEachLine(text, [&](std::string_view line) {
        ++lines;
        if (isLine(line, announced))
            ++announcements;
        else if (startsWith(line, "\"Override Internal Filter\", \"S"))
            ++blocks;
        else if (startsWith(line, "\"Sample\", "))
            ++samples;
    });
    const std::size_t drivers = static_cast<std::size_t>(model.driverCount);
    return lines == 29 + 47 * drivers && announcements == 1 && blocks == drivers &&
           samples == kResponseBands * drivers;
}

bool isCompleteCatt(std::string_view text, const ArrayModel &model)
{
    const std::size_t drivers = static_cast<std::size_t>(model.driverCount);
    if (!isAsciiWithCrLf(text) || !startsWith(text, "CATT-CTA\r\nVERSION = 3\r\n") ||
        !endsWith(text, drivers > 0 ? "\tEND\r\nEND\r\n" : "\r\nEND"))
        return false;
    std::size_t elements = 0, gains = 0, delays = 0, bandLevels = 0;
    forEachLine(text, [&](std::string_view line) {
        if (isLine(line, "ELEMENT"))
            ++elements;
        else if (startsWith(line, "GaindB_Ch"))
            ++gains;
        else if (startsWith(line, "delay_Ch"))
            ++delays;
        else if (startsWith(line, "EQ"))
            ++bandLevels;
    });
    const std::size_t steps = static_cast<std::size_t>(model.stepCount);
    return elements == drivers + 1 && gains == steps && delays == steps &&
           bandLevels == 3 * kEqBands;
}

bool isCompleteExport(std::string_view text)
{
    if (startsWith(text, "\"GLC\"")) {
        const ArrayModel *model = modelNamedAfter(text, "\"Used System\", \"Velarix ", '"');
        return model && isCompleteGll(text, *model);
    }
    if (startsWith(text, "CATT-CTA")) {
        const ArrayModel *model = modelNamedAfter(text, "DESCRIPTION = \"Velarix model: ", ',');
        return model && isCompleteCatt(text, *model);
    }
    return false;
}
