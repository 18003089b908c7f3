#pragma once
// Scripts that drive a program without its window, one window event a line: the one line
// tokeniser, and tables of verbs that register themselves as quoxtool's subcommands do. Each
// program keeps its verbs beside its own code; `quoxtool` runs them and prints their help from
// the same entries, and the README's verb tables are checked against that help.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core::script {

// A line the program refuses; the runner puts "line N: " before it.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One line cut into words at blanks (spaces and tabs).
struct Line {
    std::string text; // as written, blanks at both ends cut
    std::vector<std::string> words;
    // The text after the first n words as written, inner blanks kept: a file name may hold them.
    std::string After(size_t n) const;
};
Line Tokenise(std::string_view text);

using Args = std::vector<std::string>;

// A verb's name (one or two words: "save", "palette load") and its arguments as help shows
// them. Each argument is one word; "[word]" may be left out; a last "WORD..." takes one or more
// words; a last FILE (or FILE.png), PATTERN or TEXT takes the rest of the line, blanks included.
struct Shape {
    std::string_view name;
    std::string_view arguments;
    std::string_view help;
};

// The verb a line names: the one with the longest name whose words open the line. Throws Fault
// for a line that names none.
size_t FindVerb(const Line& line, const std::vector<Shape>& verbs);
// The arguments the line gives after the verb's name, as its shape asks; throws Fault
// "\"NAME\" takes ARGUMENTS" for too few or too many.
Args TakeArguments(const Line& line, const Shape& verb);
// One line per verb, "  NAME ARGUMENTS" and its help in a column.
std::string HelpText(const std::vector<Shape>& verbs);
// The lines in order, blank lines and lines starting with "#" skipped; `run` gets each line.
// The first exception stops them as a Fault "line N: what".
template <class F> void RunLines(const std::vector<std::string>& lines, F&& run);

// A number from low to high, or a Fault "WHAT must be a number from LOW to HIGH: TEXT".
int Number(const std::string& text, const char* what, int low, int high);

template <class Context> struct Verb {
    const char* name;
    const char* arguments;
    void (*run)(Context& context, const Args& args);
    const char* help; // one line: the window's event
};

template <class Context> std::vector<Verb<Context>>& Verbs() {
    static std::vector<Verb<Context>> verbs;
    return verbs;
}

// Adding a verb is one entry in its program's table of these.
template <class Context> struct Registrar {
    Registrar(const char* name, const char* arguments, void (*run)(Context&, const Args&),
              const char* help) {
        Verbs<Context>().push_back({name, arguments, run, help});
    }
};

template <class Context> std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    for (const Verb<Context>& v : Verbs<Context>())
        shapes.push_back({v.name, v.arguments, v.help});
    return shapes;
}

// Runs a script's lines on `context` with the verbs registered for it.
template <class Context> void Run(Context& context, const std::vector<std::string>& lines) {
    const std::vector<Shape> shapes = Shapes<Context>();
    RunLines(lines, [&](const Line& line) {
        const size_t v = FindVerb(line, shapes);
        Verbs<Context>()[v].run(context, TakeArguments(line, shapes[v]));
    });
}

template <class F> void RunLines(const std::vector<std::string>& lines, F&& run) {
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line line = Tokenise(lines[n]);
        if (line.words.empty() || line.text[0] == '#') continue;
        try {
            run(line);
        } catch (const std::exception& e) {
            throw Fault("line " + std::to_string(n + 1) + ": " + e.what());
        }
    }
}

} // namespace core::script
