// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window きろく: whose drills are kept (a list of names), and for that child and the
// operation and level chosen in the drill window the last time, the best time, how many drills, a
// chart of the times, the facts missed; CSV export, deleting a child. It learns of drills only from
// the drill window's signals, and a record file it cannot use never stops the drill.

#include "record_window/drill_window_link.h"
#include "records/record_book.h"
#include "records/record_store.h"

#include <QWidget>

#include <memory>
#include <optional>

class BackgroundJob;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TimeChart;

class RecordWindow : public QWidget, private DrillListener {
    Q_OBJECT
public:
    // The longest name a child can be given.
    static constexpr int MaxNameLength = 40;

    // A top-level window of its own; with a parent it closes and goes with it.
    RecordWindow(const records::Clock &clock, const QString &storePath, QWidget *parent = nullptr);
    ~RecordWindow() override;

    // Hears of starts, ends and choices from this drill window.
    void follow(DrillWindowLink &drillWindow);
    // Beside the drill window without covering it: to its right, or below it when only that has
    // room; whole on the screen. It stays beside the drill window when that is moved or resized.
    void placeBeside(QWidget &drillWindow);

    // DrillListener
    void drillStarted() override;
    void drillFinished(const drill::DrillState &state) override;
    void choicesChanged(int operation, int level) override;

signals:
    void printRequested(int operation, int level);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildControls();
    records::RecordStore *store(); // opens the file on first use or after a failure; null if it cannot
    void showMessage(const QString &text, bool problem);
    // Runs work on the store; a StoreError is shown in the window, not raised. False on failure.
    template <typename Work>
    bool useStore(Work &&work);

    void reloadChildren(std::optional<qint64> choose);
    void addChild();
    void childChosen();
    void saveFinished();
    void refresh();
    void exportCsv();
    void exportEveryonesCsv(); // every child's drills in one file, for a teacher
    // Asks where, then writes the child's drills (everyone's without a child) on a thread of its own.
    void saveCsv(const QString &suggestedName, std::optional<qint64> childId);
    void deleteChild();
    void childDeleted(const QString &failure); // when the deleting job has ended
    bool startJob(BackgroundJob *job); // one at a time; false when one runs
    std::optional<qint64> chosenChild() const;
    QString chosenName() const; // whole, as it was typed
    // A name as a label shows it: cut short with "…" where it is longer than the window's room.
    QString shownName(const QString &name) const;

    // Tries the drills that wait again, and at the end of the program once more.
    void retryWaiting();
    void lastTryAtQuit();

    records::RecordBook m_book;
    QTimer *m_retry = nullptr; // runs while drills wait
    QString m_storePath;
    std::unique_ptr<records::RecordStore> m_store;
    int m_operation = 0;
    int m_level = 0;
    BackgroundJob *m_job = nullptr;      // the export or deletion running, if any
    std::optional<qint64> m_deleting;    // the child being deleted: not listed, not chosen

    QComboBox *m_children = nullptr;
    QLineEdit *m_newName = nullptr;
    QPushButton *m_addChild = nullptr;
    QLabel *m_mode = nullptr;
    QLabel *m_lastTime = nullptr;
    QLabel *m_bestTime = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_celebration = nullptr;
    TimeChart *m_chart = nullptr;
    QLabel *m_lastMissed = nullptr;
    QLabel *m_mostMissed = nullptr;
    QLabel *m_message = nullptr; // a problem with the file, or what was done (the export)
    QPushButton *m_export = nullptr;
    QPushButton *m_exportEveryone = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_delete = nullptr;
};
