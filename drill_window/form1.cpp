// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill_window/form1.h"

#include "drill/drill_commands.h"
#include "drill/mode_names.h"
#include "drill_window/answer_cell.h"
#include "drill_window/drill_accessibility.h"
#include "drill_window/help_viewer.h"
#include "media/bmp_reader.h"
#include "media/sound_player.h"
#include "widgets/error_box.h"
#include "widgets/radio_group.h"
#include "widgets/screen_scaling.h"
#include "widgets/window_frame.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const QString WindowCaption = QStringLiteral("Pelmora Ver1.01");
const QString WindowFace = QStringLiteral("ＭＳ Ｐゴシック");
const QString WindowFaceStandIn = QStringLiteral("IPAPGothic");
const QString BuiltInPicture = QStringLiteral(":/pelmora/rabbit.bmp");

constexpr QPoint WindowPosition{6, 4};
constexpr QSize WindowOuterSize{653, 479};
constexpr int GridFontHeight = 27; // the grid's characters at 120 dpi
constexpr int EditFrameHeight = 8; // an edit box is its font's height plus this
constexpr int EditTextGap = 2;     // Qt's space between an edit box's frame and its text, a side

// The panels and where the grid box in grid row i, column j stands, at 120 dpi.
constexpr QRect Panel1Rect(0, 0, 537, 444);
constexpr QRect Panel2Rect(536, 0, 105, 439);
QRect gridBoxRect(int i, int j) { return QRect(8 + 48 * j, 8 + 40 * i, 41, 35); }

QPoint gridPlaceOfBox(int number)
{
    if (number == CornerBox) return {0, 0};
    if (number <= 11) return {0, number - 1};    // column headers
    if (number <= 21) return {number - 11, 0};   // row headers
    const int k = number - 21;                   // answer cells
    return {drill::RowOfCell(k), drill::ColumnOfCell(k)}; // (row, column)
}

QColor textColourOfBox(int number)
{
    if (number == CornerBox) return QColor(0xFF, 0x00, 0x00);
    if (number <= 21) return QColor(0x00, 0x00, 0x00);
    return QColor(0x00, 0x00, 0xFF);
}

// The window's face where it is installed, else its stand-in. A face that is asked for but
// missing costs a search through fontconfig's fallbacks for each font of the window at start.
QStringList windowFontFamilies()
{
    static const QStringList families = QFontDatabase::hasFamily(WindowFace)
        ? QStringList{WindowFace, WindowFaceStandIn}
        : QStringList{WindowFaceStandIn};
    return families;
}

QFont windowFont(const ScreenScaling &scaling)
{
    QFont font;
    font.setFamilies(windowFontFamilies());
    font.setPixelSize(scaling.fontHeight());
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont gridFont(const ScreenScaling &scaling)
{
    QFont font = windowFont(scaling);
    font.setPixelSize(scaling.ownFontHeight(GridFontHeight));
    font.setBold(true);
    return font;
}

QImage builtInPicture()
{
    QFile file(BuiltInPicture);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return media::decodeBitmap(file.readAll());
}

// The names of a radio group's choices, by index.
template <std::size_t N>
QStringList choiceNames(const std::array<std::string_view, N> &names)
{
    QStringList result;
    for (std::string_view name : names)
        result << QUtf8StringView(name).toString();
    return result;
}

QColor toQColor(drill::Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Keys that a scroll area takes to scroll when the focused control leaves them alone.
bool isScrollKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
        || key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent), m_helpViewer(new HelpViewer(this))
{
    Q_INIT_RESOURCE(pelmora); // the resources live in a static library
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WindowCaption);
    const ScreenScaling scaling(qRound(screen()->logicalDotsPerInchY()));
    setFont(windowFont(scaling));
    buildControls(scaling);
    setTabOrder();
    m_accessibility = std::make_unique<DrillAccessibility>(
        DrillAccessibility::Parts{this, &m_state, m_edits, RadioGroup1, RadioGroup2, Image1});
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::buildControls(const ScreenScaling &scaling)
{
    // The content keeps its size; a smaller window scrolls it, a larger one shows the face colour.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setBackgroundRole(QPalette::Window);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scrollArea);
    // Parented at once, so that every box measures its height with the font it will show.
    auto *client = new QWidget(m_scrollArea->viewport());
    client->setFixedSize(scaling.scaled(Panel1Rect.united(Panel2Rect)).size());

    auto makePanel = [&](const char *name, const QRect &designRect) {
        auto *panel = new QFrame(client);
        panel->setObjectName(QLatin1String(name));
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        panel->setGeometry(scaling.scaled(designRect));
        return panel;
    };

    Panel1 = makePanel("Panel1", Panel1Rect);
    // The grid boxes inherit their font from the panel, so each lays out its text only once.
    Panel1->setFont(gridFont(scaling));
    for (int number = 1; number <= 121; ++number) {
        const QPoint place = gridPlaceOfBox(number);
        const QRect rect = gridBoxRect(place.x(), place.y());
        buildBox(number, Panel1, rect, std::min(rect.top() + 40, Panel1Rect.bottom() + 1), scaling);
    }
    MediaPlayer1 = new media::SoundPlayer(Panel1);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));

    Panel2 = makePanel("Panel2", Panel2Rect);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->move(scaling.scaled(QRect(8, 264, 81, 81)).topLeft());
    setPicture(builtInPicture());

    RadioGroup1 = new RadioGroup(choiceNames(drill::OperationNames), Panel2);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(scaling.scaled(QRect(0, 0, 97, 113)));
    RadioGroup2 = new RadioGroup(choiceNames(drill::LevelNames), Panel2);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2->setGeometry(scaling.scaled(QRect(0, 120, 105, 81)));
    for (RadioGroup *group : {RadioGroup1, RadioGroup2})
        for (int i = 0; group->item(i); ++i)
            connect(group->item(i), &QAbstractButton::toggled, this, [this](bool checked) {
                if (checked && !m_choosing)
                    emit choicesChanged(chosenOperation(), chosenLevel());
            });

    auto makeButton = [&](const char *name, const QString &caption, const QRect &designRect) {
        auto *button = new QPushButton(caption, Panel2);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(scaling.scaled(designRect));
        button->setAutoDefault(false);
        return button;
    };
    Button1 = makeButton("Button1", QStringLiteral("はじめる"), QRect(8, 352, 89, 41));
    Button2 = makeButton("Button2", QStringLiteral("おわる"), QRect(48, 400, 49, 33));
    buildBox(StatusBox, Panel2, QRect(8, 208, 89, 23), 232, scaling); // the score line below
    buildBox(ScoreBox, Panel2, QRect(8, 232, 65, 23), 264, scaling);  // the picture below
    Button3 = makeButton("Button3", QStringLiteral("ﾍﾙﾌﾟ"), QRect(8, 400, 33, 33));

    m_scrollArea->setWidget(client);
    // Keys typed in the window's controls never scroll it: the content keeps what they leave.
    client->installEventFilter(this);
    for (QPushButton *button : {Button1, Button2, Button3})
        button->installEventFilter(this);

    // Every entry from Qt into our handlers goes through runHandler.
    connect(Button1, &QPushButton::clicked, this, [this] { runHandler(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { runHandler(this, [this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { runHandler(this, [this] { Button3Click(); }); });
}

QLineEdit *TForm1::buildBox(int number, QWidget *parent, const QRect &designRect, int designRoomBottom,
                            const ScreenScaling &scaling)
{
    const bool answerCell = number >= cellBox(1) && number <= cellBox(100);
    auto *box = answerCell ? new AnswerCell(parent) : new QLineEdit(parent);
    m_edits[std::size_t(number)] = box;
    box->setObjectName(QStringLiteral("Edit%1").arg(number));
    const bool inGrid = number <= 121;
    QRect rect = scaling.scaled(designRect);
    if (inGrid) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, textColourOfBox(number));
        box->setPalette(palette);
    }
    // As high as its font plus the frame; where the window is scaled down so far (below about
    // 90 dpi) that this reaches the next control below, it stops there, so that no box overlaps
    // another.
    rect.setHeight(std::min(QFontInfo(box->font()).pixelSize() + EditFrameHeight,
                            scaling.scaled(designRoomBottom) - rect.top()));
    box->setGeometry(rect);
    // Qt keeps a gap of its own between an edit box's frame and its text, which does not shrink
    // with the window. Scaled down, the text margins take back what the gap would lose if it were
    // scaled too (1 pixel a side below about 92 dpi); without it a two-digit number in the grid
    // font loses a column of pixels at 72 dpi. Unscaled or scaled up, the boxes keep Qt's gap.
    if (const int unscaledPart = EditTextGap - scaling.scaled(EditTextGap); unscaledPart > 0)
        box->setTextMargins(-unscaledPart, 0, -unscaledPart, 0);
    box->setReadOnly(!answerCell);
    box->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    box->setFocusPolicy(answerCell ? Qt::StrongFocus : Qt::ClickFocus);
    if (answerCell) {
        box->setProperty("answerCell", number - 21);
        box->installEventFilter(this);
    }
    return box;
}

void TForm1::setTabOrder()
{
    QList<QWidget *> order;
    for (int k = 1; k <= 100; ++k)
        order << edit(cellBox(k));
    // The radio items are all in the chain; only the selected one of each group takes Tab.
    for (RadioGroup *group : {RadioGroup1, RadioGroup2})
        for (int i = 0; group->item(i); ++i)
            order << group->item(i);
    // The status and score lines are no tab stops, but a click can focus them: Tab goes on from
    // them by their place in the side panel's order, between the quit and the help button.
    order << Button1 << Button2 << edit(StatusBox) << edit(ScoreBox) << Button3;
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void TForm1::showAtStart()
{
    // Set before the window exists, the place is the frame's where a window manager adds one.
    move(WindowPosition);
    resize(WindowOuterSize);
    // A window manager that tells its frame beforehand has the window appear at once at its outer
    // size. Once the window exists, Qt takes its place as the client area's.
    if (const std::optional<QMargins> frame = askWindowManagerFrame(*this)) {
        const QSize frameSize(frame->left() + frame->right(), frame->top() + frame->bottom());
        setGeometry(QRect(WindowPosition + QPoint(frame->left(), frame->top()), clientSizeInside(frameSize)));
        show();
        activateWindow();
        return;
    }
    show();
    // Where a window manager adds a frame, the outer size includes it.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = clientSizeInside(frame);
    if (client != size())
        resize(client);
    move(WindowPosition);
    activateWindow();
}

// The client area within the window's outer size and the given frame. Content scaled beyond that
// size makes the window larger, as far as the screen reaches from the window's place.
QSize TForm1::clientSizeInside(QSize frame) const
{
    const QRect screenArea = screen()->availableGeometry();
    const QSize roomOnScreen(screenArea.right() + 1 - WindowPosition.x(), screenArea.bottom() + 1 - WindowPosition.y());
    return (WindowOuterSize - frame).expandedTo(m_scrollArea->widget()->size()).boundedTo(roomOnScreen - frame);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (const int k = watched->property("answerCell").toInt(); k >= 1) {
        runHandler(this, [&] { EditKeyDown(k, key); });
        return false; // the box handles every key as usual afterwards
    }
    // Enter clicks a focused push button, as Space does.
    if (auto *button = qobject_cast<QPushButton *>(watched); button && isEnterKey(key)) {
        button->click();
        return true;
    }
    return watched == m_scrollArea->widget() && isScrollKey(key);
}

// Handlers

void TForm1::FormCreate()
{
    drill::InitState(m_state);
    SetStatusText(ReadyText);
    SetScoreText("");
}

void TForm1::Button1Click()
{
    // Whatever the start got through (the start picture may fail), the cells are named anew and
    // the record window hears of it.
    const auto announce = qScopeGuard([this] {
        m_accessibility->drillStarted();
        emit drillStarted();
    });
    StartDrill(m_state, m_random, *this, chosenOperation(), chosenLevel());
}

void TForm1::startDrill(int operation, int level, std::optional<std::uint32_t> sheet)
{
    if (!RadioGroup1->item(operation) || !RadioGroup2->item(level))
        return;
    if (operation != chosenOperation() || level != chosenLevel()) {
        // Told once, with the mode chosen, rather than once for each group.
        m_choosing = true;
        RadioGroup1->setItemIndex(operation);
        RadioGroup2->setItemIndex(level);
        m_choosing = false;
        emit choicesChanged(operation, level);
    }
    // In front before the start, so that cell 1 takes the keys at once and an error box of the
    // start stands over this window.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    const std::optional<std::uint32_t> setSheet = m_random.sheet;
    const auto keepSetSheet = qScopeGuard([&] { m_random.sheet = setSheet; });
    if (sheet)
        m_random.sheet = sheet;
    runHandler(this, [this] { Button1Click(); });
}

void TForm1::Button2Click() { close(); }

void TForm1::Button3Click() { m_helpViewer->showContents(QString::fromUtf8(HelpFile)); }

void TForm1::EditKeyDown(int k, int key)
{
    if (!isEnterKey(key)) // Return and keypad Enter, whatever the modifiers
        return;
    const bool wasFinished = m_state.FinishedFlag == 1;
    const auto announce = qScopeGuard([&] {
        if (!wasFinished && m_state.FinishedFlag == 1)
            emit drillFinished(m_state);
    });
    EnterAnswer(m_state, *this, k);
}

int TForm1::chosenOperation() const { return RadioGroup1->itemIndex(); }
int TForm1::chosenLevel() const { return RadioGroup2->itemIndex(); }

// DrillView

void TForm1::setBoxText(int number, const std::string &text) { edit(number)->setText(QString::fromStdString(text)); }

void TForm1::setBoxColour(int number, drill::Colour colour)
{
    QLineEdit *box = edit(number);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, toQColor(colour));
    box->setPalette(palette);
}

void TForm1::SetStatusText(const std::string &text)
{
    setBoxText(StatusBox, text);
    m_accessibility->statusWritten(text);
}

void TForm1::SetScoreText(const std::string &text)
{
    setBoxText(ScoreBox, text);
    m_accessibility->scoreWritten(text);
}

void TForm1::SetCornerText(const std::string &text) { setBoxText(CornerBox, text); }
void TForm1::SetColumnHeaderText(int c, const std::string &text) { setBoxText(columnHeaderBox(c), text); }
void TForm1::SetRowHeaderText(int r, const std::string &text) { setBoxText(rowHeaderBox(r), text); }
void TForm1::SetColumnHeaderColour(int c, drill::Colour colour) { setBoxColour(columnHeaderBox(c), colour); }
void TForm1::SetRowHeaderColour(int r, drill::Colour colour) { setBoxColour(rowHeaderBox(r), colour); }
void TForm1::SetCellText(int k, const std::string &text) { setBoxText(cellBox(k), text); }
std::string TForm1::GetCellText(int k) { return edit(cellBox(k))->text().toStdString(); }
void TForm1::SetCellColour(int k, drill::Colour colour) { setBoxColour(cellBox(k), colour); }

void TForm1::FocusCell(int k)
{
    QLineEdit *box = edit(cellBox(k));
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll(); // the next key typed replaces the text
    m_scrollArea->ensureWidgetVisible(box); // where the window is smaller than its content
}

void TForm1::ShowPicture(const std::string &fileName)
{
    setPicture(media::loadPicture(QString::fromStdString(fileName)));
    m_accessibility->pictureShown(fileName);
}

void TForm1::PlaySound(const std::string &fileName) { MediaPlayer1->play(QString::fromStdString(fileName)); }

void TForm1::setPicture(const QImage &picture)
{
    // Unscaled from the top left; the box takes the picture's size unless the picture is empty.
    if (picture.width() > 0 && picture.height() > 0)
        Image1->resize(picture.size());
    Image1->setPixmap(QPixmap::fromImage(picture));
}
