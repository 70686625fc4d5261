// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill_window/drill_accessibility.h"

#include "drill/check_answer.h"
#include "drill/drill_commands.h"
#include "drill/problem.h"
#include "drill_window/announcer.h"
#include "drill_window/read_only_box_accessible.h"
#include "widgets/radio_group.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace {

// Texts in the words of the child who plays. Numbers are written in digits: a reader says them.
const QString NotStarted = QStringLiteral("まだ はじまって いません");
const QString Place = QStringLiteral("%1 ぎょう %2 れつ");
const QString OperationBox = QStringLiteral("けいさん");
const QString LevelGroup = QStringLiteral("レベル");
const QString LeftNumber = QStringLiteral("ひだりの かず、%1 ぎょう");
const QString TopNumber = QStringLiteral("うえの かず、%1 れつ");
const QString StatusLine = QStringLiteral("おしらせ");
const QString ScoreLine = QStringLiteral("てんすう");
const QString Picture = QStringLiteral("え");
const QString BuiltInPictureShows = QStringLiteral("うさぎ");
const QString StartPictureShows = QStringLiteral("マスコットの うさぎ");
const QString RewardPictureShows = QStringLiteral("はなまる");

QString describeCellState(std::int32_t cellState)
{
    switch (cellState) {
    case drill::Untried: return QStringLiteral("まだ こたえて いません");
    case drill::Missed: return QStringLiteral("ちがいました、もう いちど");
    case drill::RightLater: return QStringLiteral("なおして せいかい");
    case drill::RightFirst: return QString::fromUtf8(drill::RightText);
    }
    return {};
}

bool isVerdict(const std::string &text)
{
    return text == drill::RightText || text == drill::WrongText || text == drill::AlreadyAnsweredText;
}

// Qt raises a change event even when the text stays the same, and a reader acts on each.
void setNameIfNew(QWidget *widget, const QString &name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void setDescriptionIfNew(QWidget *widget, const QString &description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

// The drill windows that have their accessibility.
QSet<const QObject *> &drillWindows()
{
    static QSet<const QObject *> windows;
    return windows;
}

// The drill window is a window with a title, not a filler, and it holds its announcer. Its
// read-only boxes are read-only to a reader too.
QAccessibleInterface *drillWindowFactory(const QString &, QObject *object)
{
    if (drillWindows().contains(object))
        return Announcer::windowAccessible(static_cast<QWidget *>(object));
    if (auto *box = qobject_cast<QLineEdit *>(object); box && box->isReadOnly() && drillWindows().contains(box->window()))
        return readOnlyBoxAccessible(box);
    return nullptr;
}

void forgetAccessible(QObject *object)
{
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(object)));
}

} // namespace

DrillAccessibility::DrillAccessibility(const Parts &parts)
    : m_parts(parts), m_announcer(new Announcer(parts.window)), m_pictureShows(BuiltInPictureShows)
{
    drillWindows().insert(m_parts.window);
    // Installed after the application's own factories, so it is asked first.
    QAccessible::installFactory(drillWindowFactory);
    // Qt may have made accessibles for the window and its boxes while the window was built, before
    // the window was known here and the boxes were read-only; none is in use yet (a reader
    // connects once the event loop runs): make them anew.
    forgetAccessible(m_parts.window);
    for (QLineEdit *box : m_parts.boxes)
        if (box && box->isReadOnly())
            forgetAccessible(box);
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive())
        describeWindow();
}

DrillAccessibility::~DrillAccessibility()
{
    QAccessible::removeActivationObserver(this);
    drillWindows().remove(m_parts.window);
}

void DrillAccessibility::accessibilityActiveChanged(bool active)
{
    if (active)
        describeWindow();
}

void DrillAccessibility::describeWindow()
{
    for (int i = 1; i <= drill::HeaderCount; ++i) {
        setNameIfNew(box(rowHeaderBox(i)), LeftNumber.arg(i));
        setNameIfNew(box(columnHeaderBox(i)), TopNumber.arg(i));
    }
    setNameIfNew(box(StatusBox), StatusLine);
    setNameIfNew(box(ScoreBox), ScoreLine);
    setNameIfNew(m_parts.operations, OperationBox);
    setNameIfNew(m_parts.levels, LevelGroup);
    setNameIfNew(m_parts.picture, Picture);
    describePicture();
    nameCells();
}

void DrillAccessibility::drillStarted()
{
    m_started = true;
    if (QAccessible::isActive())
        nameCells();
}

void DrillAccessibility::nameCells()
{
    const drill::DrillState &state = *m_parts.state;
    // Until a start has drawn a problem there is none to name.
    const QString sign = m_started ? QString::fromStdString(drill::OperationSign(state.DrillMode)) : QString();
    QString operation = OperationBox;
    if (!sign.isEmpty())
        operation += u' ' + m_parts.operations->item(drill::OperationOfMode(state.DrillMode))->text();
    setNameIfNew(box(CornerBox), operation);

    for (int k = 1; k <= drill::CellCount; ++k) {
        const int r = drill::RowOfCell(k), c = drill::ColumnOfCell(k);
        const QString problem = sign.isEmpty()
            ? NotStarted
            : QStringLiteral("%1 %2 %3").arg(state.RowNums[r]).arg(sign).arg(state.ColNums[c]);
        setNameIfNew(cell(k), problem + u'、' + Place.arg(r).arg(c));
        describeCell(k);
    }
}

void DrillAccessibility::describeCell(int k)
{
    // Before the first start the cells hold no problem, so how they were answered means nothing.
    setDescriptionIfNew(cell(k), m_started ? describeCellState(m_parts.state->CellState[k]) : QString());
}

void DrillAccessibility::statusWritten(const std::string &text)
{
    if (!QAccessible::isActive() || !isVerdict(text))
        return;
    describeCell(m_parts.state->CurrentCell);
    m_announcer->announce(QString::fromStdString(text));
}

void DrillAccessibility::scoreWritten(const std::string &text)
{
    if (!QAccessible::isActive() || text.empty())
        return;
    // Only the end of a drill writes a score, right after "おしまい".
    m_announcer->announce(box(StatusBox)->text() + u'、' + QString::fromStdString(text));
}

void DrillAccessibility::pictureShown(const std::string &fileName)
{
    m_pictureShows.clear();
    if (fileName == StartPicture)
        m_pictureShows = StartPictureShows;
    else if (fileName == RewardPicture)
        m_pictureShows = RewardPictureShows;
    if (QAccessible::isActive())
        describePicture();
}

void DrillAccessibility::describePicture()
{
    setDescriptionIfNew(m_parts.picture, m_pictureShows);
}
