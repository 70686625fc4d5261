// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/running_time.h"

#include "record_window/window_label.h"
#include "widgets/error_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

// Lays out the player's name, the running time and the praise after a drill, and keeps the time
// moving while a drill runs. The time itself is the book's: a timer started by drillStarted calls
// showRunningTime, which reads the book and writes the label. The book must therefore have begun
// the drill before drillStarted is called here, or the first showing finds nothing running and
// stops the timer again. drillFinished then writes the final time, which stays until the next
// start.
RunningTime::RunningTime(const records::RecordBook &book, QWidget *parent) : QWidget(parent), m_book(book)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *playing = new QGridLayout;
    m_player = windowLabel(this, "player", 16.5, true);
    m_player->setMinimumWidth(0);
    // The name's length does not count in the layout, so a long name cannot widen the window.
    m_player->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    playing->addWidget(m_player, 0, 0);
    m_runningTime = windowLabel(this, "runningTime", 22.5, true);
    m_runningTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    playing->addWidget(m_runningTime, 0, 1, 1, 2);
    m_hideTime = new QCheckBox(QStringLiteral("タイムを かくす"), this);
    m_hideTime->setObjectName(QStringLiteral("hideTime"));
    playing->addWidget(m_hideTime, 1, 0);
    m_target = windowLabel(this, "target");
    m_target->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    playing->addWidget(m_target, 1, 1);
    m_finalBest = windowLabel(this, "finalBest", 0, true);
    m_finalBest->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    playing->addWidget(m_finalBest, 1, 2);
    playing->setColumnStretch(0, 1);
    column->addLayout(playing);

    m_celebration = windowLabel(this, "celebration", 19.5, true);
    m_celebration->setStyleSheet(QStringLiteral("color: #e63c1e"));
    m_celebration->setAlignment(Qt::AlignCenter);
    // Its room is kept while it is hidden, so that the window does not grow at the end of a drill.
    QSizePolicy keepRoom = m_celebration->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_celebration->setSizePolicy(keepRoom);
    m_celebration->hide();
    column->addWidget(m_celebration);

    m_tick = new QTimer(this);
    m_tick->setInterval(IntervalMs);
    connect(m_tick, &QTimer::timeout, this, [this] { runHandler(window(), [this] { showRunningTime(); }); });
    // clicked comes only from the user, not from setChecked, so setHidesTime does not announce
    // itself as a choice to be kept.
    connect(m_hideTime, &QCheckBox::clicked, this, &RunningTime::hideTimeClicked);
}

void RunningTime::drillStarted()
{
    // Taken once at the start: ticking or clearing the box during a drill counts from the next
    // one.
    m_hidePlaying = m_hideTime->isChecked();
    m_celebration->hide();
    m_finalBest->clear();
    m_tick->start();
    showRunningTime();
}

void RunningTime::drillFinished(qint64 durationMs)
{
    m_tick->stop();
    m_runningTime->setText(records::durationText(durationMs));
}

void RunningTime::showRunningTime()
{
    if (!m_book.running()) {
        m_tick->stop();
        // Only an empty label gets the zero time; a final time already shown is left standing.
        if (m_runningTime->text().isEmpty())
            m_runningTime->setText(records::durationText(0));
        return;
    }
    m_runningTime->setText(m_hidePlaying ? QStringLiteral("-:--.-") : records::durationText(*m_book.runningMs()));
}

void RunningTime::showPlayer(const std::optional<QString> &name)
{
    // Cut short in the large font, in the room beside the running time.
    const QFontMetrics large = m_player->fontMetrics();
    // The room is nine widths of M in the label's own font; the tool tip keeps the whole name.
    m_player->setText(name ? large.elidedText(*name, Qt::ElideRight, large.horizontalAdvance(QLatin1Char('M')) * 9)
                           : QStringLiteral("なまえなし"));
    m_player->setToolTip(name.value_or(QString()));
}

void RunningTime::showTarget(const QString &text) { m_target->setText(text); }

void RunningTime::celebrate(const QString &text, qint64 bestMs)
{
    m_celebration->setText(text);
    m_celebration->show();
    // The caller has already counted the drill just ended: 30000 ms against an earlier best of
    // 32000 arrives here as 30000.
    m_finalBest->setText(QStringLiteral("ベスト %1").arg(records::durationText(bestMs)));
}

void RunningTime::hideCelebration()
{
    // The best beside the final time is the praise's: it goes with it, not staying under another child.
    m_celebration->hide();
    m_finalBest->clear();
}

bool RunningTime::hidesTime() const { return m_hideTime->isChecked(); }

void RunningTime::setHidesTime(bool hides) { m_hideTime->setChecked(hides); }

void RunningTime::setHideTimeEnabled(bool enabled) { m_hideTime->setEnabled(enabled); }
