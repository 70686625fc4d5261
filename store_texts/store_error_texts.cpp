// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/store_error.h"

#include "records/shown_text.h"

// The words of the store's errors, for the windows and the commands: the store gives the kind,
// the file or server and the detail.
namespace records {

QString StoreError::summary() const
{
    QString what;
    switch (m_kind) {
    case Kind::Corrupt:
        what = QStringLiteral("きろくの ファイルが こわれています。ファイルは けさずに そのままに してあります");
        break;
    case Kind::Busy:
        what = QStringLiteral("きろくの ファイルを ほかの Pelmora が ながく つかっています。あとで もう いちど かきこみます");
        break;
    case Kind::NewerSchema:
        what = QStringLiteral("きろくの ファイルは もっと あたらしい Pelmora の ものです。この Pelmora は さわりません");
        break;
    case Kind::ReadOnly:
        what = QStringLiteral("きろくの ファイルが よみとりせんようで かきこめません");
        break;
    case Kind::ReadOnlyFolder:
        what = QStringLiteral("きろくの ファイルの フォルダに かきこめません (フォルダが よみとりせんようです)");
        break;
    case Kind::NotAFile:
        what = QStringLiteral("きろくの ファイルの ばしょに ファイルでない ものが あります。さわらずに そのままに してあります");
        break;
    case Kind::DiskFull:
        what = QStringLiteral("ディスクが いっぱいで きろくを かきこめません");
        break;
    case Kind::Unavailable:
        what = QStringLiteral("きろくの ファイルを つかえません");
        break;
    case Kind::Foreign:
        what = QStringLiteral("きろくの ばしょに Pelmora の ものでない ファイルが あります。"
                              "ファイルは かえずに そのままに してあります");
        break;
    case Kind::ChildGone:
        what = QStringLiteral("この ドリルの なまえは ほかの まどで けされました。ドリルは きえていません。"
                              "だれの ドリルか えらんでください");
        break;
    case Kind::NoServer:
        what = QStringLiteral("クラスの サーバーに つながりません");
        break;
    case Kind::NotPermitted:
        what = QStringLiteral("この へんこうは せんせいの ログインで しか できません");
        break;
    case Kind::Refused:
        what = QStringLiteral("クラスの データベースが この きろくを うけとりません (ありえない タイムや てんです)");
        break;
    case Kind::NoClassSchema:
        what = QStringLiteral("クラスの データベースが じゅんび されていません (pelmora --class-setup)");
        break;
    case Kind::ChangedMeanwhile:
        what = QStringLiteral("おなじ ときに ほかの ところでも クラスの なまえが かわりました。"
                              "なにも かえていません。もう いちど してください");
        break;
    }
    return what;
}

QString StoreError::message() const
{
    // The path and the server's words may hold anything a file's name or a roster held.
    QString what = summary() + QStringLiteral(": ") + escapedControls(m_path);
    if (!m_detail.isEmpty())
        what += QStringLiteral(" (%1)").arg(escapedControls(m_detail));
    return what + QStringLiteral("\nドリルは このまま つづけられます。");
}

QString StoreError::oneLine() const
{
    return m_detail.isEmpty() ? summary() : QStringLiteral("%1 (%2)").arg(summary(), escapedControls(m_detail.simplified()));
}

} // namespace records
