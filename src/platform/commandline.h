#pragma once
// The window programs' command line, read before there is an application object, so --help,
// --version and mistakes are answered on any terminal, with or without a display.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

namespace platform {

struct CommandLine {
    QString error; // not empty: a bad command line, in one line
    QString usage; // the help text
    bool help = false;
    bool version = false;
};

// Parses argv with the program's options plus -h/--help and -v/--version. `positional` names
// the one optional positional argument the program takes ("" for none). Never throws.
CommandLine ParseCommandLine(QCommandLineParser& parser, const char* program,
                             const QString& description, const QList<QCommandLineOption>& options,
                             const QString& positional, int argc, char** argv);

// What main does with a parsed line before any window: -1 to go on; otherwise the exit status
// after printing the help (0), the version (0) or the fault with the usage on stderr (2).
int AnswerCommandLine(const CommandLine& line, const char* program);

} // namespace platform
