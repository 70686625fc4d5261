// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's window: one row per child, in 出席番号 order and no other, with whether the child
// is playing now, the drills of the chosen mode and week, the last time and its first-try score,
// the best time and the change against the week before; paper drills are counted and marked. Its buttons import a roster from CSV, start a drill for everyone
// at once (after asking), and write the class's CSV and the reports for parents. It reads and
// changes the class only through a ClassData it is handed, or through operations on one that run
// elsewhere: while they run, the window is drawn and answers; a read overtaken by a newer one is
// dropped. The buttons' work waits for its answer (the window still drawn) before it goes on.
// It reads the class again shortly after being told of a change, and every few seconds while
// nothing tells it; a class out of reach is told in the message line until it is back.

#include "class_records/class_data.h"
#include "class_records/class_operations.h"
#include "class_records/class_week.h"
#include "class_records/parent_report.h"

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace records {
class Clock;
}

class ClassWindow : public QWidget {
    Q_OBJECT
public:
    // The columns of the class table.
    enum Column {
        NumberColumn,
        NameColumn,
        PlayingColumn, // a drill under way now
        DrillsColumn,
        LastColumn,
        LastScoreColumn, // the last drill's first-try score
        BestColumn,
        ChangeColumn,
        ColumnCount
    };

    // How often the class is read while nothing tells of changes; while it cannot be read, ever
    // less often, up to the longest, since each try may wait for the server's connect timeout.
    static constexpr int FallbackReadMs = 5000;
    static constexpr int LongestFallbackReadMs = 60000;
    // Changes told within this time are read once.
    static constexpr int ChangeGatherMs = 100;

    // The data and the clock must outlive the window. The week shown first is the clock's.
    ClassWindow(class_records::ClassData &data, const records::Clock &clock, QWidget *parent = nullptr);
    // The same, each read and change run by the operations given, which must outlive the window.
    ClassWindow(class_records::ClassOperations &operations, const records::Clock &clock, QWidget *parent = nullptr);
    ~ClassWindow() override; // the reads not begun are not worth a server's time then

    class_records::Mode mode() const;
    void setMode(class_records::Mode mode);
    QDate weekStart() const { return m_weekStart; }
    void showWeekOf(QDate day);

    // The class changed somewhere (a drill was filed, a name or a setting changed): it is read
    // again shortly.
    void classChanged();
    // Whether something tells the window of changes; while not, it reads the class every
    // fallback interval. Either way it reads it at once, for what it may have missed.
    void setListening(bool listening);
    void setFallbackReadInterval(int ms);
    int fallbackReadInterval() const { return m_fallbackRead.interval(); } // as it is now
    bool readDue() const { return m_changeGather.isActive() || m_readsUnderWay > 0; } // told, not read yet

    // What the buttons do once their file dialog has a name, or their question its answer. Each
    // reports in the message line; a failure of the class data goes to the error box.
    // A roster that renames a child asks first (やめる: nothing imported).
    void importRosterFile(const QString &path);
    // The mode chosen, on the sheet of the sheet field, or on each child's own when it is empty.
    void startForEveryone();
    // What the CSV button offers: the week shown, then the term it falls in (or the two terms of a
    // week across a term's start). The teacher is asked which.
    QList<class_records::Term> csvChoices() const;
    // The drills of those days; the message line tells how many, and a file of none as such.
    void writeClassCsv(const QString &path, const class_records::Term &days);
    void writeClassReport(const QString &path);  // one PDF for the class
    void writeChildReports(const QString &folder); // a PDF per child

    // The message line, and whether it tells of a problem.
    QString message() const;
    bool messageIsProblem() const { return m_messageIsProblem; }

private:
    // Runs on the operations given, else on its own.
    ClassWindow(std::unique_ptr<class_records::ClassOperations> own, class_records::ClassOperations *given,
                const records::Clock &clock, QWidget *parent);
    // Reads the class for the week shown; the table shows the answer, or a class out of reach is
    // told in the message line.
    void readClass();
    void readAnswered(std::exception_ptr failure, const QList<class_records::WeekRow> &rows, const QSet<int> &playing);
    // Runs the work and waits for its answer; what it threw is thrown here.
    void awaitOperation(class_records::ClassOperations::Work work);
    void awaitReads(); // until every read asked for has answered
    void askToStartForEveryone();
    bool askToRename(const QList<records::RosterRename> &renames, bool changedMeanwhile);
    void fillTable(const QList<class_records::WeekRow> &rows, const QSet<int> &playing);
    void showMessage(const QString &text, bool problem);
    void chooseRosterFile();
    void chooseCsvFile();
    void chooseReport();

    std::unique_ptr<class_records::ClassOperations> m_ownOperations; // for data handed in
    class_records::ClassOperations &m_operations;
    quint64 m_readsAsked = 0; // the number of the newest read: only its answer is shown
    std::shared_ptr<std::atomic<quint64>> m_newestRead = std::make_shared<std::atomic<quint64>>(0); // seen by the work
    int m_readsUnderWay = 0;
    QEventLoop *m_readsWait = nullptr; // awaitReads()'s, while it waits
    bool m_awaiting = false; // a button's work waits for its answer: no other begins meanwhile
    const records::Clock &m_clock;
    QDate m_weekStart;
    QComboBox *m_mode;
    QPushButton *m_previousWeek;
    QPushButton *m_nextWeek;
    QLabel *m_week;
    QTableWidget *m_table;
    QLineEdit *m_sheet;
    QLabel *m_message;
    bool m_messageIsProblem = false;
    bool m_outOfReach = false;
    QString m_problemTold; // on standard error, for this time out of reach
    bool m_listening = false; // changes are told: no reading on the timer while the class can be read
    int m_fallbackReadMs = FallbackReadMs; // as set, while the class can be read
    QTimer m_changeGather;
    QTimer m_fallbackRead;
};
