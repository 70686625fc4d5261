// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's window: one row per child, in 出席番号 order and no other, with the drills of the
// chosen mode and week, the last and best time and the change against the week before; paper
// drills are counted and marked. Its buttons import a roster from CSV, start the same sheet for
// everyone at once, and write the class's CSV and the reports for parents. It reads and changes
// the class only through a ClassData it is handed.

#include "class_records/class_data.h"
#include "class_records/class_week.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace records {
class Clock;
}

class ClassWindow : public QWidget {
    Q_OBJECT
public:
    // The columns of the class table.
    enum Column { NumberColumn, NameColumn, DrillsColumn, LastColumn, BestColumn, ChangeColumn, ColumnCount };

    // The data and the clock must outlive the window. The week shown first is the clock's.
    ClassWindow(class_records::ClassData &data, const records::Clock &clock, QWidget *parent = nullptr);

    class_records::Mode mode() const;
    void setMode(class_records::Mode mode);
    QDate weekStart() const { return m_weekStart; }
    void showWeekOf(QDate day);

    // What the buttons do once their file dialog has a name. Each reports in the message line;
    // a failure of the class data goes to the error box.
    void importRosterFile(const QString &path);
    void startForEveryone();
    void writeClassCsv(const QString &path);
    void writeClassReport(const QString &path);  // one PDF for the class
    void writeChildReports(const QString &folder); // a PDF per child

    // The message line, and whether it tells of a problem.
    QString message() const;
    bool messageIsProblem() const { return m_messageIsProblem; }

private:
    void refresh();
    void fillTable(const QList<class_records::WeekRow> &rows);
    void showMessage(const QString &text, bool problem);
    void chooseRosterFile();
    void chooseCsvFile();
    void chooseReport();

    class_records::ClassData &m_data;
    const records::Clock &m_clock;
    QDate m_weekStart;
    QComboBox *m_mode;
    QPushButton *m_previousWeek;
    QPushButton *m_nextWeek;
    QLabel *m_week;
    QTableWidget *m_table;
    QLabel *m_message;
    bool m_messageIsProblem = false;
};
