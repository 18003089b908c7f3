/*
 * Builds the usage text, parses argv with the caller's parser and turns the outcome into an exit
 * status. ParseCommandLine makes the usage before it looks at argv, so the text is there for a
 * mistake as well as for --help. AnswerCommandLine needs only the CommandLine that comes back.
 */
#include "platform/commandline.h"

#include "quox_version.h"

#include <cstdio>

namespace platform {

CommandLine ParseCommandLine(QCommandLineParser& parser, const char* program,
                             const QString& description, const QList<QCommandLineOption>& options,
                             const QString& positional, int argc, char** argv) {
    CommandLine line;
    parser.setApplicationDescription(description);
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOptions(options);
    if (!positional.isEmpty()) parser.addPositionalArgument(positional, "", "[" + positional + "]");
    line.usage = parser.helpText();
    // helpText() names the program from the application object, and there is none yet.
    line.usage.replace(0, line.usage.indexOf('\n'),
                       QString("Usage: %1 [options]%2")
                           .arg(program, positional.isEmpty() ? "" : " [" + positional + "]"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // parse() returns false on a fault, where process() would print and exit by itself. Help and
    // version then stay false.
    if (!parser.parse(arguments)) {
        line.error = parser.errorText();
        return line;
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    // This count is also the index of the first argument too many: 0 without a positional, 1 with
    // one.
    const qsizetype allowed = positional.isEmpty() ? 0 : 1;
    if (parser.positionalArguments().size() > allowed)
        line.error = "unexpected argument " + parser.positionalArguments().value(allowed);
    return line;
}

int AnswerCommandLine(const CommandLine& line, const char* program) {
    // The error goes first, so --help with an unexpected argument returns 2, not 0.
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n%s", program, line.error.toLocal8Bit().constData(),
                     line.usage.toLocal8Bit().constData());
        return 2;
    }
    if (line.help) {
        std::fputs(line.usage.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s %s\n", program, QUOX_VERSION);
        return 0;
    }
    return -1;
}

} // namespace platform
