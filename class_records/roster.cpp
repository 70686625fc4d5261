// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/roster.h"

#include "records/child_name.h"
#include "records/shown_text.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace class_records {

namespace {

// Reads a class roster from a CSV file of numbers and names, and gives either all its pupils or
// the first error met. readRosterFile checks and loads the file, decode turns the bytes into text,
// parseRows splits it into rows, and readRoster checks each row in turn. Every row carries the
// line it starts on, so that an error can point there even when quoted fields span several lines.
struct Row {
    int line = 0; // where the row starts
    QStringList fields;
};

// RFC 4180 rows; a quoted field may hold commas, doubled quotes and line breaks.
struct ParsedRows {
    QList<Row> rows;
    std::optional<RosterError> error;
};

ParsedRows parseRows(const QString &text)
{
    ParsedRows parsed;
    Row row{1, {}};
    QString field;
    int line = 1;
    int quoteLine = 0; // the line a quoted field opened on, while it is open
    bool quoted = false;
    // The next row is stamped with the current line, so the line must be counted on before this is
    // called at a line break.
    const auto endRow = [&] {
        row.fields << field;
        parsed.rows << row;
        field.clear();
        row = Row{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Two quotes inside a quoted field stand for one: "a""b" reads as a"b. The second is
            // skipped so that it does not close the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Counts a CR LF pair once, at its LF, and a lone CR as a line of its own, while
                // the field keeps the characters as they are.
                if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
                    ++line;
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
            quoteLine = line;
        } else if (c == u',') {
            row.fields << field;
            field.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++line;
            endRow();
        } else {
            field += c;
        }
    }
    // An unclosed quote takes in all the text after it, so the error names the line it opened on,
    // not the last one.
    if (quoted) {
        parsed.error = RosterError{quoteLine, QStringLiteral("\" で はじまる 欄が とじていません")};
        return parsed;
    }
    // Ends a last row that has no line break. Text that ends in a line break leaves nothing here
    // and gets no extra row.
    if (!field.isEmpty() || !row.fields.isEmpty())
        endRow();
    return parsed;
}

// A row of nothing but commas and spaces is blank too, as spreadsheets may leave such rows at the
// end.
bool isBlank(const Row &row)
{
    for (const QString &field : row.fields)
        if (!field.trimmed().isEmpty())
            return false;
    return true;
}

bool isHeader(const Row &row)
{
    if (row.fields.size() != 2)
        return false;
    const QString number = row.fields[0].trimmed();
    const QString name = row.fields[1].trimmed();
    return (number == QStringLiteral("出席番号") || number == QStringLiteral("番号"))
        && (name == QStringLiteral("なまえ") || name == QStringLiteral("名前"));
}

bool hasControlCharacter(const QString &text)
{
    // Format characters are refused along with control characters, since most cannot be seen and
    // would make two names look alike.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// The text of the bytes: UTF-8 when they are valid UTF-8, else CP932.
std::optional<QString> decode(QByteArray bytes, std::optional<RosterError> &error)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        error = RosterError{0, QStringLiteral("UTF-16 の ファイルは よめません。「CSV UTF-8」か「CSV」で ほぞんしてください")};
        return std::nullopt;
    }
    // The byte order mark would otherwise become part of the first field and keep a heading or
    // number there from being recognised.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of holding it
    // back for a next call. UTF-8 goes first because its rules are strict, whereas many UTF-8
    // texts would also pass as CP932, as wrong characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp932("CP932", QStringDecoder::Flag::Stateless);
    // Whether this codec exists depends on how Qt was built and on the system, so its absence gets
    // its own message.
    if (!cp932.isValid()) {
        error = RosterError{0, QStringLiteral("UTF-8 では ありません (Shift_JIS を よむ しくみが ありません)")};
        return std::nullopt;
    }
    text = cp932.decode(bytes);
    if (cp932.hasError()) {
        error = RosterError{0, QStringLiteral("文字コードが UTF-8 でも Shift_JIS でも ありません")};
        return std::nullopt;
    }
    return text;
}

Roster failure(RosterError error) { return Roster{{}, std::move(error)}; }

} // namespace

QString RosterError::text() const
{
    const QString shown = records::escapedControls(reason); // it quotes the file, whatever is in it
    return line > 0 ? QStringLiteral("%1 行め: %2").arg(line).arg(shown) : shown;
}

Roster readRoster(const QByteArray &bytes)
{
    std::optional<RosterError> error;
    const std::optional<QString> text = decode(bytes, error);
    if (!text)
        return failure(*error);
    const ParsedRows parsed = parseRows(*text);
    if (parsed.error)
        return failure(*parsed.error);

    Roster roster;
    QHash<int, int> lineOfNumber;
    QHash<QString, int> lineOfName; // a name twice would be one child, or two the class cannot tell apart
    bool firstRow = true;
    for (const Row &row : parsed.rows) {
        if (isBlank(row))
            continue;
        // The flag is cleared by the first row that is not blank, heading or not. A heading
        // further down is read as a pupil and fails for its number.
        if (std::exchange(firstRow, false) && isHeader(row))
            continue;
        const auto bad = [&](const QString &reason) { return failure(RosterError{row.line, reason}); };
        if (row.fields.size() != 2)
            return bad(QStringLiteral("欄が %1 つ あります (出席番号と なまえの 2 つです)").arg(row.fields.size()));

        // Full-width digits, as a Japanese input method types them, are digits too.
        const QString numberText = row.fields[0].normalized(QString::NormalizationForm_KC).trimmed();
        if (numberText.isEmpty())
            return bad(QStringLiteral("出席番号が ありません"));
        bool digitsOnly = true;
        for (const QChar c : numberText)
            digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
        // At most three digits are converted, so toInt cannot overflow. A longer number such as
        // 1234 becomes 0 and is refused by the range check below.
        const int number = digitsOnly && numberText.size() <= 3 ? numberText.toInt() : 0;
        if (!digitsOnly)
            return bad(QStringLiteral("出席番号「%1」が 数では ありません").arg(row.fields[0].trimmed()));
        if (number < 1 || number > LargestNumber)
            return bad(QStringLiteral("出席番号は 1 から %1 までです").arg(LargestNumber));
        if (const auto earlier = lineOfNumber.constFind(number); earlier != lineOfNumber.cend())
            return bad(QStringLiteral("出席番号 %1 は %2 行めにも あります").arg(number).arg(*earlier));

        // The name is normalised before it is measured and compared, so that spellings which
        // normalise to the same name count as duplicates.
        const QString name = records::normalName(row.fields[1]);
        if (name.isEmpty())
            return bad(QStringLiteral("なまえが ありません"));
        if (records::nameLength(name) > MaxNameLength)
            return bad(QStringLiteral("なまえは %1 もじ までです").arg(MaxNameLength));
        if (hasControlCharacter(name))
            return bad(QStringLiteral("なまえに 改行や タブは つかえません"));
        if (const auto earlier = lineOfName.constFind(name); earlier != lineOfName.cend())
            return bad(QStringLiteral("なまえ「%1」は %2 行めにも あります").arg(name, QString::number(*earlier)));

        // Entered after every check has passed, with the line, so that a later duplicate can name
        // the row it repeats.
        lineOfNumber.insert(number, row.line);
        lineOfName.insert(name, row.line);
        roster.pupils << Pupil{number, name};
    }
    if (roster.pupils.isEmpty())
        return failure(RosterError{0, QStringLiteral("名簿に 子どもが ひとりも いません")});
    return roster;
}

Roster readRosterFile(const QString &path)
{
    const auto cannotRead = [&](const QString &why) {
        return failure(RosterError{0, QStringLiteral("%1 を よめません: %2").arg(path, why)});
    };
    // Opened without blocking, so that a FIFO with no writer cannot hold the window; then checked.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // errno must be read at once, before another call can change it.
    if (descriptor < 0)
        return cannotRead(qt_error_string(errno));
    QFile file;
    struct stat status {};
    // Asks about the open descriptor, not the path, so that the file checked is the one read even
    // if the path is replaced meanwhile. Directories, devices and FIFOs are turned away here.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return cannotRead(QStringLiteral("ふつうの ファイルでは ありません"));
    }
    if (status.st_size > LargestRosterBytes) {
        ::close(descriptor);
        return cannotRead(QStringLiteral("名簿に しては 大きすぎます"));
    }
    // Once this succeeds the QFile closes the descriptor, so the returns below must not; until
    // then each failing path closes it by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return cannotRead(file.errorString());
    }
    // One byte more than allowed is asked for, so that a file which has grown since its size was
    // checked is noticed and refused instead of being cut short.
    const QByteArray bytes = file.read(LargestRosterBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return cannotRead(file.errorString());
    if (bytes.size() > LargestRosterBytes)
        return cannotRead(QStringLiteral("名簿に しては 大きすぎます"));
    return readRoster(bytes);
}

} // namespace class_records
