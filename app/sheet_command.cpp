// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/sheet_command.h"

#include "app/qt_arguments.h"
#include "app/whole_number.h"
#include "drill/mode_names.h"
#include "drill/random_source.h"
#include "sheets/sheet.h"
#include "sheets/sheet_output.h"
#include "sheets/sheet_pdf.h"
#include "widgets/application.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// The exit statuses: the file written, the file not written (none is left behind), bad input.
constexpr int SheetWritten = 0;
constexpr int SheetNotWritten = 1;
constexpr int SheetBadInput = 2;

// Names without dashes, as the parser wants them; commandLineOf and the messages put the "--" in
// front.
const QString SeedOption = QStringLiteral("seed");
const QString CountOption = QStringLiteral("count");
const QString AnswersOption = QStringLiteral("answers");
const QString KeysAtEndOption = QStringLiteral("keys-at-end");
const QString OutputOption = QStringLiteral("output");
const QString AnswersOutputOption = QStringLiteral("answers-output");

// The range check, its message and the help text all take the limit from here.
constexpr int MaxCount = 500;

// Makes a view, not a copy: the bytes behind the text must outlive the result. It reads one byte
// as one character, so it suits the English names but not the Japanese ones, which are decoded
// from UTF-8.
QLatin1String latin1(std::string_view text) { return QLatin1String(text.data(), qsizetype(text.size())); }

// The Japanese names of the window's choices, or the English ones in any case.
template <std::size_t N>
std::optional<int> indexOfName(const QString &name, const std::array<std::string_view, N> &japanese,
                               const std::array<std::string_view, N> &english)
{
    // The two arrays run in parallel: position i is the same choice in both, and the shared N
    // makes the compiler refuse arrays of different lengths. A Japanese name must match exactly.
    for (std::size_t i = 0; i < N; ++i)
        if (name == QUtf8StringView(japanese[i]).toString() || name.compare(latin1(english[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    // No match is an empty optional, never a number, because index 0 is a real choice.
    return std::nullopt;
}

template <std::size_t N>
QString namesOf(const std::array<std::string_view, N> &japanese, const std::array<std::string_view, N> &english)
{
    // The Japanese names all come first, then the English: A, B and X, Y give "A, B, X, Y", not
    // pairs.
    QStringList names;
    for (std::string_view name : japanese)
        names << QUtf8StringView(name).toString();
    for (std::string_view name : english)
        names << latin1(name);
    return names.join(QStringLiteral(", "));
}

// Hands the status back, so that a caller can report and leave in one statement: "return
// fail(...)".
int fail(int status, const QString &message)
{
    std::fputs(qPrintable(QStringLiteral("pelmora: %1\n").arg(message)), stderr);
    return status;
}

// Adds --sheet, --seed, --count, --answers, --keys-at-end, --output and --answers-output.
// OPERATION and LEVEL are the first two positional arguments.
void addSheetOptions(QCommandLineParser &parser)
{
    // --sheet is declared without a value, which leaves the two words after it among the
    // positional arguments, where runSheetCommand reads them. The entries with a closing string,
    // such as FILE.pdf, do take a value.
    parser.addOptions({
        {SheetOption, QStringLiteral("Write printable hundred-cell sheets to a PDF file, with no window. Give "
                                     "the OPERATION (%1) and the LEVEL (%2) after it. Each sheet has a log of "
                                     "fourteen days (date, time, mistakes), for doing it every day for two "
                                     "weeks.")
                          .arg(namesOf(drill::OperationNames, drill::EnglishOperationNames),
                               namesOf(drill::LevelNames, drill::EnglishLevelNames))},
        {SeedOption, QStringLiteral("With --sheet: the first sheet's seed, 0 to 4294967295; the next sheets "
                                    "take the seeds after it. Without it the clock chooses, as at a start "
                                    "in the window. Every sheet shows its seed as its シート ばんごう; the "
                                    "PDF's creator (pdfinfo) is the command line that writes it again."),
         QStringLiteral("S")},
        {CountOption, QStringLiteral("With --sheet: how many sheets, 1 to %1 (1 unless given).").arg(MaxCount),
         QStringLiteral("N")},
        {AnswersOption, QStringLiteral("With --sheet: each sheet is followed by its answer key.")},
        {KeysAtEndOption, QStringLiteral("With --sheet and --answers: the answer keys come after all the sheets, "
                                         "for printing on both sides (a blank page after an odd number of "
                                         "sheets keeps the first key off the last sheet's back).")},
        {OutputOption, QStringLiteral("With --sheet: the PDF file to write, or - for standard output. Only a "
                                      "regular file is replaced."), QStringLiteral("FILE.pdf")},
        {AnswersOutputOption, QStringLiteral("With --sheet: the answer keys go into this second PDF file "
                                             "instead (--answers is then implied), or - for standard output; "
                                             "the same rules as for --output."),
         QStringLiteral("KEYS.pdf")},
    });
}

// The command line that writes the same files again, with example file names: the PDF's creator.
QString commandLineOf(const sheets::SheetRequest &request)
{
    // Both indices are used unchecked, so the request must hold ones that indexOfName found. The
    // seed is always written out, even when the clock chose it; without it the line would draw
    // other sheets. Three sheets from seed 7 with the keys at the end give "pelmora --sheet
    // OPERATION LEVEL --seed 7 --count 3 --answers --keys-at-end --output sheets.pdf".
    QStringList words{QStringLiteral("pelmora"), QStringLiteral("--%1").arg(SheetOption),
                      latin1(drill::EnglishOperationNames[std::size_t(request.operationIndex)]),
                      latin1(drill::EnglishLevelNames[std::size_t(request.levelIndex)]),
                      QStringLiteral("--%1").arg(SeedOption), QString::number(request.firstSeed)};
    if (request.count != 1)
        words << QStringLiteral("--%1").arg(CountOption) << QString::number(request.count);
    // Keys in their own file need no --answers here: --answers-output, added below, implies it.
    if (request.answerKeys && request.keyPlace != sheets::KeyPlace::OwnFile)
        words << QStringLiteral("--%1").arg(AnswersOption);
    if (request.answerKeys && request.keyPlace == sheets::KeyPlace::AfterAllSheets)
        words << QStringLiteral("--%1").arg(KeysAtEndOption);
    // Fixed names stand in for the user's, so the paths given on the command line do not enter the
    // PDF.
    words << QStringLiteral("--%1").arg(OutputOption) << QStringLiteral("sheets.pdf");
    if (request.answerKeys && request.keyPlace == sheets::KeyPlace::OwnFile)
        words << QStringLiteral("--%1").arg(AnswersOutputOption) << QStringLiteral("answers.pdf");
    return words.join(u' ');
}

// A file to write: its name and which of the request's files goes there.
struct Target {
    QString name;
    sheets::SheetFile file;
};

// Every file is drawn whole before any is put in place, so that a failure in drawing or writing
// leaves none behind, and a reader of standard output gets the whole PDF or nothing.
int writeTargets(const sheets::SheetRequest &request, const std::vector<Target> &targets)
{
    auto cannotWrite = [](const sheets::SheetOutput &output, const QString &why) {
        return fail(SheetNotWritten, QStringLiteral("cannot write %1: %2").arg(output.described(), why));
    };
    // outputs[i] belongs to targets[i] throughout. Held by pointer, each output keeps its address
    // while the vector grows.
    std::vector<std::unique_ptr<sheets::SheetOutput>> outputs;
    for (const Target &target : targets) {
        outputs.push_back(std::make_unique<sheets::SheetOutput>(target.name));
        // Here and below a returned value is the error, and an empty optional means success.
        // Opening every target before drawing lets a bad second name fail before any time goes
        // into the first PDF.
        if (const auto error = outputs.back()->open())
            return cannotWrite(*outputs.back(), *error);
    }
    // Both files get the same text, as one command writes them together.
    const QString commandLine = commandLineOf(request);
    // Drawing goes to the opened devices only; nothing is committed until the last file is
    // complete.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (const auto error = sheets::writeSheetsPdf(outputs[i]->device(), request, targets[i].file, commandLine))
            return cannotWrite(*outputs[i], *error);
    // Two files cannot be put in place in one step. If the first commit fails, its error stands
    // alone; if the second does, the sheets are already there and the message says so. Naming
    // outputs[0] is enough because runSheetCommand builds at most two targets.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (const auto error = outputs[i]->commit()) // rare after the first: the disk took it, then refused
            return cannotWrite(*outputs[i], i == 0 ? *error
                                                   : QStringLiteral("%1 (%2 was written)")
                                                         .arg(*error, outputs[0]->described()));
    }
    return SheetWritten;
}

// An argument that is not text in the system's encoding (UTF-8) would be read with its bad bytes
// replaced, and a file written under another name than the one given.
std::optional<QString> undecodableArgument(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        // Decoding and encoding again must give the same bytes. In UTF-8 the bytes C3 A9 come back
        // unchanged, but a lone FF decodes to the replacement character and returns as EF BF BD,
        // so it is caught.
        if (QFile::encodeName(QFile::decodeName(bytes)) != bytes)
            return QFile::decodeName(bytes);
    }
    return std::nullopt;
}

// Runs the command from the parsed options and returns its exit status. Needs a QGuiApplication.
int runSheetCommand(const QCommandLineParser &parser)
{
    const QStringList names = parser.positionalArguments();
    // Exactly two words: a third one, perhaps from a file name with an unquoted space, is refused
    // rather than ignored.
    if (names.size() != 2)
        return fail(SheetBadInput, QStringLiteral("--sheet takes an OPERATION and a LEVEL, for example: "
                                                  "pelmora --sheet たし算 やさしい --output sheet.pdf"));
    sheets::SheetRequest request;
    const auto operation = indexOfName(names[0], drill::OperationNames, drill::EnglishOperationNames);
    if (!operation)
        return fail(SheetBadInput, QStringLiteral("unknown operation '%1': use one of %2")
                                       .arg(names[0], namesOf(drill::OperationNames, drill::EnglishOperationNames)));
    const auto level = indexOfName(names[1], drill::LevelNames, drill::EnglishLevelNames);
    if (!level)
        return fail(SheetBadInput, QStringLiteral("unknown level '%1': use one of %2")
                                       .arg(names[1], namesOf(drill::LevelNames, drill::EnglishLevelNames)));
    request.operationIndex = *operation;
    request.levelIndex = *level;

    if (parser.isSet(SeedOption)) {
        const auto seed = parseUnsigned(parser.value(SeedOption));
        if (!seed)
            return fail(SheetBadInput, QStringLiteral("the seed must be a whole number from 0 to 4294967295, "
                                                      "not '%1'").arg(parser.value(SeedOption)));
        request.firstSeed = *seed;
    } else {
        // No number is drawn from this source: it is seeded from the clock only so that its seed
        // can be read back. The sheets then follow from a known number, which commandLineOf can
        // write down.
        drill::RandomSource random;
        drill::SeedRandomFromClock(random);
        request.firstSeed = random.seed;
    }

    if (parser.isSet(CountOption)) {
        const auto count = parseUnsigned(parser.value(CountOption));
        // The order of the tests matters: the value is read only once it is known to exist, and
        // the range is checked before int() narrows it. So 500 passes, while 0, 501 and 4294967295
        // are refused. Without --count the request keeps its own default.
        if (!count || *count < 1 || *count > MaxCount)
            return fail(SheetBadInput, QStringLiteral("the count must be a whole number from 1 to %1, not '%2'")
                                           .arg(MaxCount).arg(parser.value(CountOption)));
        request.count = int(*count);
    }
    const QString output = parser.value(OutputOption);
    // A missing --output and an empty "--output=" both give an empty text, so one test covers
    // them.
    if (output.isEmpty())
        return fail(SheetBadInput, QStringLiteral("--output FILE.pdf is missing: the sheets go into that file"));
    // The sheets stay first in this list: writeTargets commits in its order, so the keys are put
    // in place only after the sheets.
    std::vector<Target> targets{{output, sheets::SheetFile::Sheets}};

    request.answerKeys = parser.isSet(AnswersOption);
    if (parser.isSet(AnswersOutputOption)) {
        const QString answersOutput = parser.value(AnswersOutputOption);
        // Checked inside this branch because the other one, for --keys-at-end, is skipped once
        // --answers-output is given.
        if (parser.isSet(KeysAtEndOption))
            return fail(SheetBadInput, QStringLiteral("--keys-at-end and --answers-output both say where the answer "
                                                      "keys go: give one of them"));
        if (answersOutput.isEmpty())
            return fail(SheetBadInput, QStringLiteral("--answers-output needs a file name: the answer keys go into "
                                                      "that file"));
        // Comes before the same-file test, so that "-" given twice gets the message about standard
        // output.
        if (sheets::SheetOutput::isStandardOutput(output) && sheets::SheetOutput::isStandardOutput(answersOutput))
            return fail(SheetBadInput, QStringLiteral("--output - and --answers-output - cannot both write to "
                                                      "standard output: give one of them a file"));
        if (sheets::SheetOutput::sameFile(output, answersOutput))
            return fail(SheetBadInput, QStringLiteral("--output and --answers-output name the same file: the keys "
                                                      "would replace the sheets"));
        // Set whether or not --answers was given, since a key file without keys would make no
        // sense.
        request.answerKeys = true;
        request.keyPlace = sheets::KeyPlace::OwnFile;
        targets.push_back({answersOutput, sheets::SheetFile::Keys});
    } else if (parser.isSet(KeysAtEndOption)) {
        // Without --answers there would be no keys to place, and the option would silently do
        // nothing.
        if (!request.answerKeys)
            return fail(SheetBadInput, QStringLiteral("--keys-at-end places the answer keys: add --answers"));
        request.keyPlace = sheets::KeyPlace::AfterAllSheets;
    }

    // The last check before anything is opened. It covers both targets, and the message names the
    // option whose value was "-". A pipe or a redirected file passes, because isatty() is true for
    // a terminal only.
    for (const Target &target : targets)
        if (sheets::SheetOutput::isStandardOutput(target.name) && ::isatty(STDOUT_FILENO))
            return fail(SheetBadInput, QStringLiteral("--%1 - writes the PDF to standard output, which is a "
                                                      "terminal here: send it to a file or a pipe")
                                           .arg(target.file == sheets::SheetFile::Keys ? AnswersOutputOption
                                                                                       : OutputOption));
    return writeTargets(request, targets);
}

} // namespace

bool isSheetCommand(int argc, char *argv[])
{
    // Looks at the first argument alone and wants the exact word: "--sheet=x" does not count, and
    // a --sheet further on is left to readCommandLine, which refuses it. With no arguments the
    // count test keeps argv[1] from being read.
    return argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--%1").arg(SheetOption);
}

int runSheetProgram(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // before the application exists
    // Qt sees the program's name alone: its own options, wherever they stand, would otherwise
    // act before ours are read (-platform aborts without a display, -reverse goes unnoticed).
    QtArguments qtArguments(argv[0]);
    QGuiApplication application(qtArguments.argc(), qtArguments.argv());
    QGuiApplication::setApplicationName(ApplicationTitle);

    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    addSheetOptions(parser);
    // Must look at the raw bytes before argumentsOf turns them into text, since the damage can no
    // longer be told afterwards. It also comes before the help, so a bad argument beside --help
    // still ends with status 2.
    if (const auto argument = undecodableArgument(argc, argv))
        return fail(SheetBadInput, QStringLiteral("'%1' is not valid UTF-8: give names and file names as text "
                                                  "in the system's encoding").arg(*argument));
    if (!parser.parse(argumentsOf(argc, argv)))
        return fail(SheetBadInput, parser.errorText());
    // Answered before runSheetCommand, which would demand an operation and a level: "pelmora
    // --sheet --help" needs neither and ends with status 0.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return SheetWritten;
    }
    return runSheetCommand(parser);
}
