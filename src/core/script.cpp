/*
 * Splits command lines into words, matches them against a table of verb shapes and extracts the
 * arguments each shape asks for. Tokenise comes first, FindVerb then picks the shape, and
 * TakeArguments reads the line again with that shape. The same shapes supply the help text and the
 * wording of error messages, so usage and parsing stay in step. Bad input is reported by throwing
 * Fault.
 */
#include "core/script.h"

#include <algorithm>
#include <cstdlib>

namespace core::script {

namespace {

constexpr const char* Blanks = " \t";

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(Blanks, at)) != std::string_view::npos) {
        const size_t end = std::min(text.find_first_of(Blanks, at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Strips the brackets of an optional argument first, so "[TEXT]" counts like "TEXT". The argument
// must not be empty, which holds for anything that comes from Words.
bool TakesTheRest(std::string_view argument) {
    if (argument.front() == '[') argument = argument.substr(1, argument.size() - 2);
    return argument == "TEXT" || argument == "PATTERN" ||
           (argument.starts_with("FILE") && !argument.ends_with("..."));
}

Fault Takes(const Shape& verb) {
    return Fault("\"" + std::string(verb.name) + "\" takes " +
                 (verb.arguments.empty() ? "nothing more" : std::string(verb.arguments)));
}

} // namespace

// Skips n words and the blanks after them but keeps the blanks inside the rest: for "say big
// world", After(1) gives "big  world". With n words or fewer the result is empty.
std::string Line::After(size_t n) const {
    size_t at = 0;
    for (size_t i = 0; i < n && at != std::string::npos; ++i)
        at = text.find_first_of(Blanks, text.find_first_not_of(Blanks, at));
    if (at == std::string::npos) return "";
    at = text.find_first_not_of(Blanks, at);
    return at == std::string::npos ? "" : text.substr(at);
}

Line Tokenise(std::string_view text) {
    const size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(Blanks);
    Line line{std::string(text.substr(first, last - first + 1)), {}};
    line.words = Words(line.text);
    return line;
}

// The longest matching name wins, whatever the table order: with "show" and "show map", the line
// "show map 3" picks "show map". The line must have at least one word, so a blank line has to be
// filtered out beforehand.
size_t FindVerb(const Line& line, const std::vector<Shape>& verbs) {
    size_t best = verbs.size(), bestWords = 0;
    std::vector<std::string> others; // what the first word may be followed by
    for (size_t v = 0; v < verbs.size(); ++v) {
        const std::vector<std::string> name = Words(verbs[v].name);
        if (name.empty() || name[0] != line.words[0]) continue;
        if (name.size() > 1) {
            std::string more = std::string(verbs[v].name.substr(name[0].size() + 1));
            if (!verbs[v].arguments.empty()) more += " " + std::string(verbs[v].arguments);
            others.push_back(more);
        }
        if (name.size() > line.words.size() || name.size() <= bestWords) continue;
        if (std::equal(name.begin(), name.end(), line.words.begin())) {
            best = v;
            bestWords = name.size();
        }
    }
    if (best < verbs.size()) return best;
    // A one-word verb equal to the first word would have matched, so an empty list means that no
    // verb starts with it.
    if (others.empty()) throw Fault("unknown command \"" + line.words[0] + "\"");
    std::string list;
    // Joins the choices as "a", "a or b" or "a, b or c".
    for (size_t i = 0; i < others.size(); ++i)
        list += (i == 0 ? "" : i + 1 == others.size() ? " or " : ", ") + others[i];
    throw Fault("\"" + line.words[0] + "\" takes " + list);
}

// Arguments are bound by position, and a missing optional one is simply left out, so the result
// can be shorter than the shape. For "move" with "X Y [N]", "move 3 4" gives two arguments and
// "move 3 4 5 6" throws.
Args TakeArguments(const Line& line, const Shape& verb) {
    const size_t skip = Words(verb.name).size();
    const std::vector<std::string> wanted = Words(verb.arguments);
    Args args;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const std::string& a = wanted[i];
        const bool optional = a.front() == '[', last = i + 1 == wanted.size();
        const size_t at = skip + i;
        if (last && TakesTheRest(a)) {
            // Taken from the text, not the words, so that runs of blanks within it survive.
            const std::string rest = line.After(at);
            if (rest.empty() && !optional) throw Takes(verb);
            if (!rest.empty()) args.push_back(rest);
            return args;
        }
        if (last && a.ends_with("...")) {
            if (at >= line.words.size()) throw Takes(verb);
            args.insert(args.end(), line.words.begin() + long(at), line.words.end());
            return args;
        }
        if (at < line.words.size())
            args.push_back(line.words[at]);
        else if (!optional)
            throw Takes(verb);
    }
    if (line.words.size() > skip + wanted.size()) throw Takes(verb);
    return args;
}

std::string HelpText(const std::vector<Shape>& verbs) {
    std::vector<std::string> usages;
    size_t width = 0;
    for (const Shape& v : verbs) {
        std::string usage(v.name);
        if (!v.arguments.empty()) usage += " " + std::string(v.arguments);
        width = std::max(width, usage.size());
        usages.push_back(usage);
    }
    std::string text;
    // Pads each usage to the widest plus two: beside "load FILE" (9), "list" gets 7 blanks, so the
    // help texts line up.
    for (size_t i = 0; i < verbs.size(); ++i)
        text += "  " + usages[i] + std::string(width + 2 - usages[i].size(), ' ') +
                std::string(verbs[i].help) + "\n";
    return text;
}

int Number(const std::string& text, const char* what, int low, int high) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own test, since strtol would return 0 with `end` at the terminator.
    // Trailing characters, as in "12a", leave `end` before it and are refused.
    if (text.empty() || *end != 0 || v < low || v > high)
        throw Fault(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ": " + text);
    return int(v);
}

} // namespace core::script
