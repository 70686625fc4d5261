// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What can be done with the records, in two rows of buttons: the last drill's sheet number with
// プリント and the paper drill's entry; the CSV of a child or of everyone, and deleting a child
// (asked first: it cannot be undone).

#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

class RecordButtons : public QWidget {
    Q_OBJECT
public:
    explicit RecordButtons(QWidget *parent);

    void showSheet(std::optional<std::uint32_t> sheet); // none: no sheet shown
    // With a child chosen, with any child listed, while a job runs, while the file is lent to it.
    void enableFor(bool chosen, bool anyone, bool jobRunning, bool fileLent);
    void setDeleteShown(bool shown);
    // Asks before the child's records are deleted; true to go on.
    bool confirmDeletion(const QString &shownName);

signals:
    void printClicked();
    void paperClicked();
    void exportClicked();
    void exportEveryoneClicked();
    void deleteClicked();

private:
    QLabel *m_seed = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_paper = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_exportEveryone = nullptr;
    QPushButton *m_delete = nullptr;
};
