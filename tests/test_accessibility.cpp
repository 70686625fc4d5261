// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill window as a screen reader finds it: the accessibility tree read through Qt's
// QAccessible interfaces (roles, names, descriptions, states), and the events the window raises
// while a drill is played, caught where the platform bridge would take them.

#include "drill_window/announcer.h"
#include "drill_window/drill_accessibility.h"
#include "record_window/record_window.h"
#include "tests/support/accessible_text.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/message_box_catcher.h"

#include <QAccessible>

namespace {

struct RaisedEvent {
    QAccessible::Event type;
    QObject *object;
    QAccessible::Role role;
    QString name; // as it read when the event was raised
};

QList<RaisedEvent> raised;

void recordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    raised.append({event->type(), event->object(), iface ? iface->role() : QAccessible::NoRole,
                   iface ? iface->text(QAccessible::Name) : QString()});
}

// What a reader speaks wherever the focus is: a notification that is shown, by its name.
QStringList announcements()
{
    QStringList texts;
    for (const RaisedEvent &e : raised)
        if (e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification)
            texts << e.name;
    return texts;
}

bool raisedFor(QAccessible::Event type, const QObject *object)
{
    return std::any_of(raised.begin(), raised.end(),
                       [&](const RaisedEvent &e) { return e.type == type && e.object == object; });
}

const QString StartFirst = QStringLiteral("まだ はじまって いません");
const QString Open = QStringLiteral("まだ こたえて いません");

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
    std::unique_ptr<DrillWindowFixture> w;

    QWidget *control(const QString &name) const
    {
        if (name == "Form1") return w->form.get();
        return w->form->findChild<QWidget *>(name);
    }
    // The name a reader expects for cell k: the numbers and the sign the window shows, and the place.
    QString problemShown(int k, const QString &sign) const
    {
        const int r = (k - 1) / 10 + 1, c = (k - 1) % 10 + 1;
        return QStringLiteral("%1 %2 %3、%4 ぎょう %5 れつ")
            .arg(w->form->edit(rowHeaderBox(r))->text(), sign,
                 w->form->edit(columnHeaderBox(c))->text())
            .arg(r)
            .arg(c);
    }
    QString wrongAnswer(int k) const { return QString::number(w->answer(k) + 1); }
    QString rightAnswer(int k) const { return QString::number(w->answer(k)); }

private slots:
    void initTestCase()
    {
        // The bridge turns active once it has reached the accessibility bus, as when a screen
        // reader runs; only then does the window raise events. The handler takes them from it.
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "no accessibility bridge: run on xcb with a D-Bus session", 30000);
        QAccessible::installUpdateHandler(recordEvent);
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }
    void init()
    {
        w = std::make_unique<DrillWindowFixture>();
        raised.clear();
    }
    void cleanup() { w.reset(); }

    // What every control says before any start.
    void controls_data()
    {
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("readOnly");
        const int text = QAccessible::EditableText;
        QTest::newRow("window") << "Form1" << int(QAccessible::Window) << "Pelmora Ver1.01" << "" << false;
        QTest::newRow("operation choice") << "RadioGroup1" << int(QAccessible::Grouping) << "けいさん" << "" << false;
        QTest::newRow("level choice") << "RadioGroup2" << int(QAccessible::Grouping) << "レベル" << "" << false;
        QTest::newRow("picture") << "Image1" << int(QAccessible::Graphic) << "え" << "うさぎ" << false;
        QTest::newRow("corner") << "Edit1" << text << "けいさん" << "" << true;
        QTest::newRow("column header 1") << "Edit2" << text << "うえの かず、1 れつ" << "" << true;
        QTest::newRow("column header 10") << "Edit11" << text << "うえの かず、10 れつ" << "" << true;
        QTest::newRow("row header 1") << "Edit12" << text << "ひだりの かず、1 ぎょう" << "" << true;
        QTest::newRow("row header 10") << "Edit21" << text << "ひだりの かず、10 ぎょう" << "" << true;
        QTest::newRow("cell 1") << "Edit22" << text << StartFirst + "、1 ぎょう 1 れつ" << "" << false;
        QTest::newRow("cell 37") << "Edit58" << text << StartFirst + "、4 ぎょう 7 れつ" << "" << false;
        QTest::newRow("cell 100") << "Edit121" << text << StartFirst + "、10 ぎょう 10 れつ" << "" << false;
        QTest::newRow("status line") << "Edit122" << text << "おしらせ" << "" << true;
        QTest::newRow("score line") << "Edit123" << text << "てんすう" << "" << true;
        QTest::newRow("start button") << "Button1" << int(QAccessible::PushButton) << "はじめる" << "" << false;
        QTest::newRow("help button") << "Button3" << int(QAccessible::PushButton) << "ﾍﾙﾌﾟ" << "" << false;
    }
    void controls()
    {
        QFETCH(QString, controlName);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, readOnly);
        QAccessibleInterface *iface = accessible(control(controlName));
        QVERIFY(iface && iface->isValid());
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
        if (role == QAccessible::EditableText) {
            QCOMPARE(bool(iface->state().readOnly), readOnly);
            QCOMPARE(bool(iface->state().editable), !readOnly);
        }
    }

    // The announcer is part of the window's tree, where a reader walking it finds it.
    void announcerIsInTheWindowsTree()
    {
        QAccessibleInterface *window = accessible(w->form.get());
        auto *announcer = w->form->findChild<Announcer *>();
        QVERIFY(announcer);
        QAccessibleInterface *notification = accessible(announcer);
        QCOMPARE(notification->role(), QAccessible::Notification);
        QCOMPARE(notification->parent(), window);
        const int index = window->indexOfChild(notification);
        QVERIFY(index >= 0);
        QCOMPARE(window->child(index), notification);
        QCOMPARE(window->childCount(), index + 1);
        // The window's own children are still there before it.
        QVERIFY(window->child(0) && window->child(0)->object() != announcer);
        // Qt's AT-SPI bridge gives a place (the Component interface) only to a rectangle that is
        // not empty; a tool walking the tree asks every object for its place.
        QVERIFY(!notification->rect().isEmpty());
        QVERIFY(window->rect().contains(notification->rect()));
    }

    // The record window too is a window named by its title for a reader, not a filler.
    void recordWindowIsAWindow()
    {
        QTemporaryDir data;
        ManualClock clock;
        RecordWindow records(clock, data.filePath("records.sqlite"), w->form.get());
        records.show();
        QAccessibleInterface *window = accessible(&records);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("きろく"));
        QVERIFY(window->childCount() > 0);
    }

    void namesAfterStart_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("corner");
        QTest::newRow("addition") << 0 << "＋" << "けいさん たし算";
        QTest::newRow("subtraction") << 1 << "－" << "けいさん ひき算";
        QTest::newRow("times table") << 2 << "×" << "けいさん 九九"; // the corner box itself is empty
    }
    void namesAfterStart()
    {
        QFETCH(int, operation);
        QFETCH(QString, sign);
        QFETCH(QString, corner);
        w->choose(operation, 1);
        w->start();
        QCOMPARE(nameOf(w->form->edit(CornerBox)), corner);
        for (int k = 1; k <= 100; ++k) {
            QCOMPARE(nameOf(w->cell(k)), problemShown(k, sign));
            QCOMPARE(descriptionOf(w->cell(k)), Open);
            QVERIFY(raisedFor(QAccessible::NameChanged, w->cell(k)));
        }
        QCOMPARE(descriptionOf(control("Image1")), QStringLiteral("マスコットの うさぎ"));
    }

    // A start renames every cell after the new problem, whatever the drill before it left.
    void namesFollowEveryStart()
    {
        w->choose(0, 0);
        w->start();
        w->enter(1, rightAnswer(1));
        w->enter(2, wrongAnswer(2));
        w->choose(2, 0);
        w->start();
        for (int k : {1, 2, 55, 100}) {
            QCOMPARE(nameOf(w->cell(k)), problemShown(k, "×"));
            QCOMPARE(descriptionOf(w->cell(k)), Open);
        }
    }

    // The start picture cannot be loaded: the error box shows, and the problem on screen, which can
    // still be played, names the cells all the same.
    void namesAfterAStartCutShort()
    {
        QVERIFY(QFile::remove(w->folder.filePath("mascot.bmp")));
        MessageBoxCatcher errors;
        w->start();
        QVERIFY(errors.seen().shown);
        QCOMPARE(nameOf(w->cell(23)), problemShown(23, "＋"));
        QCOMPARE(descriptionOf(control("Image1")), QStringLiteral("うさぎ"));
    }

    // How each cell is described after the answers typed into it, in order ("R" right, "W" wrong).
    void cellDescriptions_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("description");
        QTest::newRow("right at once") << QStringList{"R"} << "せいかい";
        QTest::newRow("wrong") << QStringList{"W"} << "ちがいました、もう いちど";
        QTest::newRow("wrong twice") << QStringList{"W", "W"} << "ちがいました、もう いちど";
        QTest::newRow("wrong, then right") << QStringList{"W", "R"} << "なおして せいかい";
        QTest::newRow("right, then wrong") << QStringList{"R", "W"} << "せいかい";
        QTest::newRow("wrong, right, wrong") << QStringList{"W", "R", "W"} << "なおして せいかい";
    }
    void cellDescriptions()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, description);
        w->start();
        const int k = 45;
        for (const QString &answer : answers)
            w->enter(k, answer == "R" ? rightAnswer(k) : wrongAnswer(k));
        QCOMPARE(descriptionOf(w->cell(k)), description);
        QVERIFY(raisedFor(QAccessible::DescriptionChanged, w->cell(k)));
        // The neighbours keep theirs.
        QCOMPARE(descriptionOf(w->cell(k - 1)), Open);
        QCOMPARE(descriptionOf(w->cell(k + 1)), Open);
    }

    // Each verdict is announced as it is written to the status line, whether or not that line has
    // the focus (it never has).
    void verdictsAreAnnounced_data()
    {
        QTest::addColumn<QStringList>("answers"); // into cell 45: "R", "W" or a text as typed
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("right") << QStringList{"R"} << QStringList{"せいかい"};
        QTest::newRow("wrong") << QStringList{"W"} << QStringList{"ちがいます"};
        QTest::newRow("wrong twice: both heard") << QStringList{"W", "W"} << QStringList{"ちがいます", "ちがいます"};
        QTest::newRow("already answered") << QStringList{"R", "W"} << QStringList{"せいかい", "こたえずみ"};
        QTest::newRow("no number: the error box, no verdict") << QStringList{"x"} << QStringList{};
    }
    void verdictsAreAnnounced()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, heard);
        w->start();
        raised.clear();
        MessageBoxCatcher errors;
        const int k = 45;
        for (const QString &answer : answers)
            w->enter(k, answer == "R" ? rightAnswer(k) : answer == "W" ? wrongAnswer(k) : answer);
        QCOMPARE(announcements(), heard);
        // A reader that keeps names is told the name has changed before the notification shows.
        for (qsizetype i = 0; i < raised.size(); ++i)
            if (raised[i].type == QAccessible::ObjectShow && raised[i].role == QAccessible::Notification) {
                QVERIFY(i > 0);
                QCOMPARE(raised[i - 1].type, QAccessible::NameChanged);
                QCOMPARE(raised[i - 1].object, raised[i].object);
            }
    }

    // Before the first start the cells already judge (0 is right): the verdicts are heard, and the
    // cells keep saying that no drill has started.
    void verdictsBeforeTheFirstStart()
    {
        w->enter(1, "0");
        w->enter(2, "7");
        QCOMPARE(announcements(), (QStringList{"せいかい", "ちがいます"}));
        QCOMPARE(nameOf(w->cell(2)), StartFirst + "、1 ぎょう 2 れつ");
        QCOMPARE(descriptionOf(w->cell(2)), QString());
    }

    // The verdict comes before the focus moves on, so a reader, which speaks in turn, says the
    // verdict and then the next cell.
    void verdictComesBeforeTheNextCell()
    {
        w->start();
        raised.clear();
        w->enter(1, rightAnswer(1));
        const auto at = [](auto match) {
            return std::find_if(raised.begin(), raised.end(), match) - raised.begin();
        };
        const auto verdict = at([](const RaisedEvent &e) { return e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification; });
        const auto focus = at([&](const RaisedEvent &e) { return e.type == QAccessible::Focus && e.object == w->cell(2); });
        QVERIFY(verdict < raised.size());
        QVERIFY(focus < raised.size());
        QVERIFY(verdict < focus);
    }

    // The end of a drill is heard with its score, in whichever cell it comes; an Enter after the end
    // is heard as already answered, then the end again.
    void endIsAnnounced_data()
    {
        QTest::addColumn<int>("missedCell"); // answered wrong once first; 0 for none
        QTest::addColumn<int>("lastCell");   // the cell answered last
        QTest::addColumn<QString>("end");
        QTest::newRow("all right, ends in cell 100") << 0 << 100 << "おしまい、100てん";
        QTest::newRow("one wrong, ends in cell 100") << 7 << 100 << "おしまい、99てん";
        QTest::newRow("all right, ends in cell 50") << 0 << 50 << "おしまい、100てん";
    }
    void endIsAnnounced()
    {
        QFETCH(int, missedCell);
        QFETCH(int, lastCell);
        QFETCH(QString, end);
        w->start();
        for (int k = 1; k <= 100; ++k) {
            if (k == lastCell)
                continue;
            if (k == missedCell)
                w->enter(k, wrongAnswer(k));
            w->enter(k, rightAnswer(k));
        }
        raised.clear();
        w->enter(lastCell, rightAnswer(lastCell));
        QCOMPARE(announcements(), (QStringList{"せいかい", end}));
        QCOMPARE(descriptionOf(control("Image1")), QStringLiteral("はなまる"));
        raised.clear();
        w->enter(3, rightAnswer(3));
        QCOMPARE(announcements(), (QStringList{"こたえずみ", end}));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
