// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_line.h"

#include "app/sheet_command.h"
#include "app/whole_number.h"
#include "records/connection_text.h"
#include "records/shown_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Turns the argument list into StartOptions, or into an exit status when the program is to end at
// once. The parser first learns the options; then the arguments pass a chain of checks, and the
// first that fails prints its reason and ends the reading with status 2. Help and version are
// answered early in that chain, before the options are weighed against each other. The order
// matters, since it decides which message a command line with several mistakes gets. The exit
// status stays empty only for a command line that passed the whole chain.
const QString RecordOption = QStringLiteral("record");
const QString ClassDatabaseOption = QStringLiteral("class-db");
const QString ClassSetupOption = QStringLiteral("class-setup");
const QString ClassOption = QStringLiteral("class");
const QString ImportRosterOption = QStringLiteral("import-roster");
const QString RenameOption = QStringLiteral("rename");
const QString ReportOption = QStringLiteral("report");
const QString SeedOption = QStringLiteral("seed");

// The texts quote what was given on the command line: nothing in it steers the terminal.
void print(std::FILE *stream, const QString &text)
{
    // The whole finished text is escaped, so callers quote arguments just as they came. The
    // temporary byte array behind constData() lives until fputs has returned.
    std::fputs(records::escapedControls(text).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Only declares the options; their values are checked in readCommandLine. An option given a value
// name, such as FILE.csv, takes a value, and parse() fails when none follows. One without a value
// name is a flag, for which isSet() is the whole answer.
void buildCommandLineParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("A ten-by-ten arithmetic drill for children."));
    // Declared by hand and later looked up by the name "help"; addHelpOption() would also bring
    // --help-all.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")});
    parser.addVersionOption();
    parser.addOption({RecordOption,
                      QStringLiteral("Keep each child's drill times and open the record window beside the drill.")});
    parser.addOption({ClassDatabaseOption,
                      QStringLiteral("With --record: keep the drills in a class's PostgreSQL database instead (a libpq "
                                     "connection string, or service=NAME); by default the one pelmora.conf names. "
                                     "With --class or --class-setup: the class database to use."),
                      QStringLiteral("connection")});
    parser.addOption({ClassSetupOption, QStringLiteral("Create or upgrade the class database's tables, print the grants "
                                                       "for the teacher's and the pupils' roles, and open no window.")});
    parser.addOption({ClassOption, QStringLiteral("Open the teacher's window on the class database instead of the "
                                                  "drill: every child's week in 出席番号 order, the roster's import, "
                                                  "いっせい スタート and the reports for parents.")});
    parser.addOption({ImportRosterOption,
                      QStringLiteral("With --class: import the roster from a CSV file (出席番号,なまえ; UTF-8 or "
                                     "Shift_JIS) into the class database, print how many children were added, "
                                     "renamed and given another number, and open no window. A bad file is refused "
                                     "whole, naming its line. A roster that gives a number a new name is refused "
                                     "too, listing the renames, unless --rename is given."),
                      QStringLiteral("FILE.csv")});
    parser.addOption({RenameOption,
                      QStringLiteral("With --import-roster: the roster's new names on numbers already there are "
                                     "spelling fixes; those children keep their drills under the new names.")});
    parser.addOption({ReportOption,
                      QStringLiteral("With --class: write this term's reports for parents to a PDF file, a page per "
                                     "child in 出席番号 order, and open no window."),
                      QStringLiteral("FILE.pdf")});
    parser.addOption({SeedOption,
                      QStringLiteral("Every start draws sheet S (0 to 4294967295), the grid that '--sheet ... --seed S' "
                                     "prints, instead of the clock's choice."),
                      QStringLiteral("S")});
    // main has already taken the case where --sheet comes first. It is declared here so that the
    // help lists it and a misplaced one gets its own message instead of "unknown option".
    parser.addOption({SheetOption, QStringLiteral("As the first option: write printable sheets to a PDF file and open no "
                                                  "window (see '--sheet --help').")});
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    buildCommandLineParser(parser);
    CommandLine result;
    const QString program = QCoreApplication::applicationName().toLower();
    // parse() only reports a failure, where process() would print and exit by itself. An unknown
    // option therefore wins over --help: the two together end with status 2.
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, parser.errorText()));
        result.exitStatus = 2;
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // Without an application object Qt cannot know the program's name.
        print(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"), program));
        result.exitStatus = 0;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion()));
        result.exitStatus = 0;
        return result;
    }
    // Tested before the stray arguments: in "--seed 5 --sheet A B" the words A and B are
    // positional too, and would otherwise be blamed instead of the misplaced --sheet.
    if (parser.isSet(SheetOption)) {
        print(stderr, QStringLiteral("%1: --sheet must be the first option\nTry '%1 --sheet --help' for the sheet command.\n")
                          .arg(program));
        result.exitStatus = 2;
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        // Both texts go into one arg() call, which fills the places in a single pass: an argument
        // that itself reads "%1" is quoted as it stands.
        print(stderr, QStringLiteral("%1: unexpected argument '%2'\nTry '%1 --help' for the options.\n")
                          .arg(program, parser.positionalArguments().first()));
        result.exitStatus = 2;
        return result;
    }
    if (parser.isSet(SeedOption)) {
        result.options.seed = parseUnsigned(parser.value(SeedOption));
        // Asks whether there is a number, not whether it is zero: 0 is a valid sheet.
        if (!result.options.seed) {
            print(stderr, QStringLiteral("%1: the sheet number must be a whole number from 0 to 4294967295, not '%2'\n")
                              .arg(program, parser.value(SeedOption)));
            result.exitStatus = 2;
            return result;
        }
    }
    result.options.record = parser.isSet(RecordOption);
    // value() gives an empty string for an option that was not given, and the last value for one
    // given twice. The checks below use isSet() where "not given" and "given empty" must differ.
    result.options.classDatabase = parser.value(ClassDatabaseOption);
    result.options.classSetup = parser.isSet(ClassSetupOption);
    result.options.classWindow = parser.isSet(ClassOption);
    result.options.importRoster = parser.value(ImportRosterOption);
    result.options.renames = parser.isSet(RenameOption);
    result.options.report = parser.value(ReportOption);
    // Returns a copy of the result with the status set, so that "return refuse(...)" both reports
    // and ends the reading.
    const auto refuse = [&](const QString &why) {
        print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, why));
        result.exitStatus = 2;
        return result;
    };
    if (result.options.classSetup && result.options.record)
        return refuse(QStringLiteral("--class-setup opens no window: it goes without --record"));
    if (result.options.classWindow && (result.options.record || result.options.classSetup))
        return refuse(QStringLiteral("--class is the teacher's window: it goes without --record and --class-setup"));
    // This holds for --import-roster and --report as well, as both come with --class.
    if (result.options.classWindow && result.options.seed)
        return refuse(QStringLiteral("--seed is for the drill window: the teacher's window gives the sheet in "
                                     "いっせい スタート"));
    for (const QString &option : {ImportRosterOption, ReportOption}) {
        if (parser.isSet(option) && !result.options.classWindow)
            return refuse(QStringLiteral("--%1 goes with --class").arg(option));
        // An empty name must not pass: isClassFileCommand would see no file, and "--class
        // --report=" would open the teacher's window instead of writing a report.
        if (parser.isSet(option) && parser.value(option).isEmpty())
            return refuse(QStringLiteral("--%1 needs a file name").arg(option));
    }
    // If both got through, runClassFileCommand would import the roster and return without writing
    // the report.
    if (parser.isSet(ImportRosterOption) && parser.isSet(ReportOption))
        return refuse(QStringLiteral("--import-roster and --report are two commands: give one at a time"));
    if (result.options.renames && !parser.isSet(ImportRosterOption))
        return refuse(QStringLiteral("--rename goes with --import-roster"));
    // Only an option given blank is refused; without the option the text stays empty and is passed
    // on so. The trimming is for this test alone, and the stored text keeps its spaces.
    if (parser.isSet(ClassDatabaseOption) && result.options.classDatabase.trimmed().isEmpty())
        return refuse(QStringLiteral("--class-db needs a connection string"));
    // The refusal quotes the connection text by way of maskedPasswords, not as it was given. It
    // comes before the next check, so a password is reported even when no option that uses the
    // database was given.
    if (records::holdsPassword(result.options.classDatabase))
        return refuse(QStringLiteral("--class-db must not hold a password: every user of this computer can read the "
                                     "command line (%1). Put the password in ~/.pgpass (mode 600) instead")
                          .arg(records::maskedPasswords(result.options.classDatabase)));
    if (parser.isSet(ClassDatabaseOption) && !result.options.record && !result.options.classSetup
        && !result.options.classWindow)
        return refuse(QStringLiteral("--class-db goes with --record, --class or --class-setup"));
    return result;
}
