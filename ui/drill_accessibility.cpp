// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/drill_accessibility.h"

#include "drill/check_answer.h"
#include "drill/drill_commands.h"
#include "drill/problem.h"
#include "ui/announcer.h"
#include "ui/form1.h"
#include "ui/radio_group.h"
#include "ui/read_only_box_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>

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

// The drill window is a window with a title, not a filler, and it holds its announcer. Its
// read-only boxes are read-only to a reader too.
QAccessibleInterface *drillWindowFactory(const QString &, QObject *object)
{
    if (auto *form = qobject_cast<TForm1 *>(object))
        return Announcer::windowAccessible(form);
    if (auto *box = qobject_cast<QLineEdit *>(object); box && box->isReadOnly() && qobject_cast<TForm1 *>(box->window()))
        return readOnlyBoxAccessible(box);
    return nullptr;
}

} // namespace

DrillAccessibility::DrillAccessibility(TForm1 &form)
    : m_form(form), m_announcer(new Announcer(&form)), m_pictureShows(BuiltInPictureShows)
{
    // Installed after the application's own factories, so it is asked first.
    QAccessible::installFactory(drillWindowFactory);
    // Qt may have made accessibles for the boxes while the window was built, before they were
    // read-only; none is in use yet (a reader connects once the event loop runs): make them anew.
    for (QLineEdit *box : m_form.findChildren<QLineEdit *>())
        if (box->isReadOnly())
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(box)));
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive())
        describeWindow();
}

DrillAccessibility::~DrillAccessibility() { QAccessible::removeActivationObserver(this); }

void DrillAccessibility::accessibilityActiveChanged(bool active)
{
    if (active)
        describeWindow();
}

void DrillAccessibility::describeWindow()
{
    for (int i = 1; i <= drill::HeaderCount; ++i) {
        setNameIfNew(m_form.edit(TForm1::rowHeaderBox(i)), LeftNumber.arg(i));
        setNameIfNew(m_form.edit(TForm1::columnHeaderBox(i)), TopNumber.arg(i));
    }
    setNameIfNew(m_form.edit(TForm1::StatusBox), StatusLine);
    setNameIfNew(m_form.edit(TForm1::ScoreBox), ScoreLine);
    setNameIfNew(m_form.findChild<RadioGroup *>(QStringLiteral("RadioGroup1")), OperationBox);
    setNameIfNew(m_form.findChild<RadioGroup *>(QStringLiteral("RadioGroup2")), LevelGroup);
    setNameIfNew(m_form.findChild<QLabel *>(QStringLiteral("Image1")), Picture);
    describePicture();
    nameCells();
}

QLineEdit *DrillAccessibility::cell(int k) const { return m_form.edit(TForm1::cellBox(k)); }

void DrillAccessibility::drillStarted()
{
    m_started = true;
    if (QAccessible::isActive())
        nameCells();
}

void DrillAccessibility::nameCells()
{
    const drill::DrillState &state = m_form.state();
    // Until a start has drawn a problem there is none to name.
    const QString sign = m_started ? QString::fromStdString(drill::OperationSign(state.DrillMode)) : QString();
    QString operation = OperationBox;
    if (!sign.isEmpty())
        operation += u' ' + m_form.findChild<RadioGroup *>(QStringLiteral("RadioGroup1"))->item(drill::OperationOfMode(state.DrillMode))->text();
    setNameIfNew(m_form.edit(TForm1::CornerBox), operation);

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
    setDescriptionIfNew(cell(k), m_started ? describeCellState(m_form.state().CellState[k]) : QString());
}

void DrillAccessibility::statusWritten(const std::string &text)
{
    if (!QAccessible::isActive() || !isVerdict(text))
        return;
    describeCell(m_form.state().CurrentCell);
    m_announcer->announce(QString::fromStdString(text));
}

void DrillAccessibility::scoreWritten(const std::string &text)
{
    if (!QAccessible::isActive() || text.empty())
        return;
    // Only the end of a drill writes a score, right after "おしまい".
    m_announcer->announce(m_form.edit(TForm1::StatusBox)->text() + u'、' + QString::fromStdString(text));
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
    setDescriptionIfNew(m_form.findChild<QLabel *>(QStringLiteral("Image1")), m_pictureShows);
}
