// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// On a Japanese desktop (LANG=ja_JP.UTF-8, see tests/CMakeLists.txt) the record module's entry
// puts Qt's own dialogs in Japanese: the file dialog, the print dialog, the question box. A plain
// start translates nothing, and the drill window and the error box stay exactly as they were.

#include "tests/support/drill_window_fixture.h"
#include "widgets/error_box.h"
#include "record_window/record_module.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>

namespace {

// Every text the drill window shows, or gives a screen reader, by control.
QStringList drillWindowTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (widget->window() != window) // the record window is the drill window's child
            continue;
        QString shown;
        if (auto *box = qobject_cast<QLineEdit *>(widget))
            shown = box->text() + u'|' + box->placeholderText();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            shown = button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            shown = label->text();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        texts << QStringLiteral("%1: %2 / %3 / %4 / %5")
                     .arg(widget->objectName(), shown, widget->toolTip(), accessible->text(QAccessible::Name),
                          accessible->text(QAccessible::Description));
    }
    return texts;
}

QString errorBoxButtons(QWidget *owner)
{
    ErrorBox box(owner, QStringLiteral("Cannot open file"));
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text();
    return texts.join(u',');
}

// A language in which Qt translates every one of its texts.
class EveryTextTranslated : public QTranslator {
public:
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("訳 ") + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class TestRecordTranslations : public QObject {
    Q_OBJECT
    QTemporaryDir data;
    std::unique_ptr<DrillWindowFixture> w;
    QStringList drillTextsAtStart;

private slots:
    void initTestCase()
    {
        QCOMPARE(QLocale::system().language(), QLocale::Japanese);
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path())); // the record file's folder
        w = std::make_unique<DrillWindowFixture>();
        drillTextsAtStart = drillWindowTexts(w->form.get());
        // A plain start has loaded no translation.
        QCOMPARE(QMessageBox(QMessageBox::Question, "", "", QMessageBox::Cancel).button(QMessageBox::Cancel)->text(),
                 QString("Cancel"));
        QVERIFY(pelmora_open_record_window(*w->link));
    }
    void cleanupTestCase() { w.reset(); }

    void qtDialogsInJapanese_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("text");
        QTest::newRow("file dialog: save") << "file" << int(QDialogButtonBox::AcceptRole) << "保存(&S)";
        QTest::newRow("file dialog: cancel") << "file" << int(QDialogButtonBox::RejectRole) << "キャンセル";
        QTest::newRow("print dialog: print") << "print" << int(QDialogButtonBox::AcceptRole) << "印刷(&P)";
        QTest::newRow("print dialog: cancel") << "print" << int(QDialogButtonBox::RejectRole) << "キャンセル";
        QTest::newRow("question box: yes") << "question" << int(QDialogButtonBox::YesRole) << "はい(&Y)";
        QTest::newRow("question box: cancel") << "question" << int(QDialogButtonBox::RejectRole) << "キャンセル";
    }
    void qtDialogsInJapanese()
    {
        QFETCH(QString, dialog);
        QFETCH(int, role);
        QFETCH(QString, text);
        QPrinter printer;
        std::unique_ptr<QDialog> shown;
        if (dialog == "file") {
            auto *files = new QFileDialog(w->form.get(), "CSV で ほぞん");
            files->setOption(QFileDialog::DontUseNativeDialog); // Qt's own, as on a desktop without a portal
            files->setAcceptMode(QFileDialog::AcceptSave);
            shown.reset(files);
        } else if (dialog == "print") {
            shown = std::make_unique<QPrintDialog>(&printer, w->form.get());
        } else {
            shown = std::make_unique<QMessageBox>(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::Cancel,
                                                  w->form.get());
        }
        QStringList texts;
        for (QAbstractButton *button : shown->findChild<QDialogButtonBox *>()->buttons())
            if (shown->findChild<QDialogButtonBox *>()->buttonRole(button) == role)
                texts << button->text();
        QCOMPARE(texts, QStringList{text});
    }

    void drillWindowAndErrorBoxUnchanged()
    {
        QCOMPARE(drillWindowTexts(w->form.get()), drillTextsAtStart);
        QCOMPARE(errorBoxButtons(w->form.get()), QString("OK"));
    }

    // Whatever a language's translation of Qt says, the error box's button reads OK, and the
    // drill window's texts are its own.
    void untouchedByAnyTranslation()
    {
        EveryTextTranslated translation;
        QCoreApplication::installTranslator(&translation);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QString("訳 OK"));
        QCOMPARE(errorBoxButtons(w->form.get()), QString("OK"));
        QCOMPARE(drillWindowTexts(w->form.get()), drillTextsAtStart);
        QCoreApplication::removeTranslator(&translation);
    }
};

QTEST_MAIN(TestRecordTranslations)
#include "test_record_translations.moc"
