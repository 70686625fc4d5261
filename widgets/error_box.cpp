// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/error_box.h"

#include "widgets/application.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <limits>
#include <utility>

namespace {

constexpr int ShortLineChars = 60; // a short message wraps at about this many characters
// Room on the screen for the window's frame and title bar, which the box does not know.
constexpr int FrameAllowance = 64;

// The style's picture for a message box's icon, at the size a message box draws it; none for NoIcon.
QPixmap iconPixmap(const QWidget *box, QMessageBox::Icon icon)
{
    static constexpr std::pair<QMessageBox::Icon, QStyle::StandardPixmap> Pictures[] = {
        {QMessageBox::Information, QStyle::SP_MessageBoxInformation},
        {QMessageBox::Warning, QStyle::SP_MessageBoxWarning},
        {QMessageBox::Critical, QStyle::SP_MessageBoxCritical},
        {QMessageBox::Question, QStyle::SP_MessageBoxQuestion},
    };
    for (const auto &[shown, picture] : Pictures)
        if (shown == icon) {
            const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
            return box->style()->standardIcon(picture, nullptr, box).pixmap(size);
        }
    return {};
}

} // namespace

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

ErrorBox::ErrorBox(QWidget *owner, const QString &text)
    : QDialog(owner), m_textView(new QPlainTextEdit(text, this)),
      m_buttonBox(new QDialogButtonBox(this))
{
    // Our own button, not Qt's standard OK: the box reads "OK" whatever language Qt's dialogs
    // are translated into (the record window loads their translations).
    QPushButton *ok = m_buttonBox->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    setWindowTitle(ApplicationTitle);
    setWindowModality(Qt::ApplicationModal);

    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(iconPixmap(this, icon()));

    // Plain text that looks like a label: no frame, the window's colour, selectable.
    m_textView->setReadOnly(true);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_textView->setPalette(palette);

    m_buttonBox->setCenterButtons(true);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->addWidget(iconLabel, 0, 0, Qt::AlignTop);
    layout->addWidget(m_textView, 0, 1);
    layout->addWidget(m_buttonBox, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    fitToScreen();
    ok->setFocus(); // Enter closes the box, as it does a message box
}

QString ErrorBox::text() const { return m_textView->toPlainText(); }

QList<QAbstractButton *> ErrorBox::buttons() const { return m_buttonBox->buttons(); }

// The text view gets the size of its wrapped text, but no more than leaves the box on the screen.
void ErrorBox::fitToScreen()
{
    const QRect screen = (parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QFontMetrics metrics(m_textView->font());
    const int margins = 2 * int(m_textView->document()->documentMargin()) + metrics.averageCharWidth();
    const int scrollBar = m_textView->verticalScrollBar()->sizeHint().width();
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    const int buttonsAndFrame = 2 * iconSize + FrameAllowance;

    const int maxWidth = std::min(metrics.averageCharWidth() * ShortLineChars, screen.width() / 2);
    const int maxHeight = std::max(metrics.height(), screen.height() - buttonsAndFrame);
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, maxWidth, std::numeric_limits<int>::max() / 2),
                                               Qt::TextWordWrap | Qt::TextWrapAnywhere, text());
    const bool scrolls = wrapped.height() + margins > maxHeight;
    m_textView->setFixedSize(wrapped.width() + margins + (scrolls ? scrollBar : 0),
                             std::min(wrapped.height() + margins, maxHeight));
}

void showErrorBox(QWidget *owner, const QString &message)
{
    ErrorBox box(owner, errorBoxText(message));
    box.exec();
}
