// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_texts/store_error_texts.h"

#include "records/shown_text.h"

namespace store_texts {

using records::StoreError;
using Kind = StoreError::Kind;
using records::escapedControls;

// Turns a StoreError into Japanese text, written mostly in kana. summary picks a sentence by the
// error's kind alone, and the other two build on it: message adds the path, any detail and a
// closing line, oneLine only the detail. Path and detail pass through escapedControls, the fixed
// sentences do not.
QString summary(const StoreError &error)
{
    switch (error.kind()) {
    case Kind::Corrupt:
        // None of these sentences ends in a full stop, because message and oneLine can put more
        // after it.
        return QStringLiteral("きろくの ファイルが こわれています。ファイルは けさずに そのままに してあります");
    case Kind::Busy:
        // Says that the write will be tried again later, which the caller has to make true.
        return QStringLiteral("きろくの ファイルを ほかの Pelmora が ながく つかっています。あとで もう いちど かきこみます");
    case Kind::NewerSchema:
        return QStringLiteral("きろくの ファイルは もっと あたらしい Pelmora の ものです。この Pelmora は さわりません");
    case Kind::ReadOnly:
        return QStringLiteral("きろくの ファイルが よみとりせんようで かきこめません");
    case Kind::ReadOnlyFolder:
        return QStringLiteral("きろくの ファイルの フォルダに かきこめません (フォルダが よみとりせんようです)");
    case Kind::NotAFile:
        return QStringLiteral("きろくの ファイルの ばしょに ファイルでない ものが あります。さわらずに そのままに してあります");
    case Kind::DiskFull:
        return QStringLiteral("ディスクが いっぱいで きろくを かきこめません");
    case Kind::Unavailable:
        return QStringLiteral("きろくの ファイルを つかえません");
    case Kind::Foreign:
        return QStringLiteral("きろくの ばしょに Pelmora の ものでない ファイルが あります。"
                                "ファイルは かえずに そのままに してあります");
    case Kind::ChildGone:
        return QStringLiteral("この ドリルの なまえは ほかの まどで けされました。ドリルは きえていません。"
                                "だれの ドリルか えらんでください");
    case Kind::NoServer:
        return QStringLiteral("クラスの サーバーに つながりません");
    case Kind::NotPermitted:
        return QStringLiteral("この へんこうは せんせいの ログインで しか できません");
    case Kind::Refused:
        return QStringLiteral("クラスの データベースが この きろくを うけとりません (ありえない タイムや てんです)");
    case Kind::NoClassSchema:
        return QStringLiteral("クラスの データベースが じゅんび されていません (pelmora --class-setup)");
    case Kind::ChangedMeanwhile:
        return QStringLiteral("おなじ ときに ほかの ところでも クラスの なまえが かわりました。"
                                "なにも かえていません。もう いちど してください");
    }
    // Without a default above, a compiler that checks switches can point out a kind that has no
    // sentence yet.
    return {};
}

QString message(const StoreError &error)
{
    // The path and the server's words may hold anything a file's name or a roster held.
    QString what = summary(error) + QStringLiteral(": ") + escapedControls(error.path());
    if (!error.detail().isEmpty())
        what += QStringLiteral(" (%1)").arg(escapedControls(error.detail()));
    // The closing line, on a line of its own, says that the drill can go on.
    return what + QStringLiteral("\nドリルは このまま つづけられます。");
}

// simplified() comes before the escaping, so that line breaks in the detail become single spaces
// and not escaped characters. Both values go into one arg call, so a "%2" inside them is left as
// it is.
QString oneLine(const StoreError &error)
{
    return error.detail().isEmpty()
               ? summary(error)
               : QStringLiteral("%1 (%2)").arg(summary(error), escapedControls(error.detail().simplified()));
}

} // namespace store_texts
