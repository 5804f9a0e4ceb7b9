/*
 * A line edit with its own clear button laid over the right edge. Text changes show or hide the
 * button, and resizing puts it back in its corner. Clearing from code, by the button or by Escape
 * ends in an explicit textEdited, because QLineEdit sends that signal only for the user's typing.
 */
#include "SearchBar.h"

#include "SvgIcon.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>

namespace {

// The clear mark is drawn for 16 x 16 (resources/icons/x.svg).
const QSize kClearIconSize(16, 16);

} // namespace

SearchBar::SearchBar(QWidget* parent) : QLineEdit(parent), clearButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("searchBar"));
    setFont(QFont(QStringLiteral("Segoe UI"), 10));
    const QString hint = tr("Write here for instantaneous music search");
    setToolTip(hint);
    setPlaceholderText(hint);

    clearButton->setObjectName(QStringLiteral("clearButton"));
    clearButton->setIcon(SvgIcon::icon(QStringLiteral("x")));
    clearButton->setIconSize(kClearIconSize);
    clearButton->setCursor(Qt::PointingHandCursor);
    clearButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    clearButton->setToolTip(tr("Clear the search and show every song (Esc)"));
    // Clicking the button leaves the keyboard focus in the line, so typing can go on.
    clearButton->setFocusPolicy(Qt::NoFocus);
    clearButton->hide();

    connect(clearButton, &QToolButton::clicked, this, &QLineEdit::clear);
    // Must stay connected after clear: slots run in connection order, so listeners find the text
    // already empty.
    connect(clearButton, &QToolButton::clicked, this, &SearchBar::textCleared);
    connect(this, &QLineEdit::textChanged, this, &SearchBar::updateCloseButton);

    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize button = clearButton->sizeHint();
    // Keeps typed text from running under the button: a 16 wide button and a frame of 2 reserve 19
    // pixels.
    setStyleSheet(QStringLiteral("QLineEdit { padding-right: %1px; } ")
                      .arg(button.width() + frameWidth + 1));
    const QSize least = minimumSizeHint();
    setMinimumSize(qMax(least.width(), button.height() + frameWidth * 2 + 2),
                   qMax(least.height(), button.height() + frameWidth * 2 + 2));
}

void SearchBar::clearText()
{
    clear();
    emit textEdited(QString());
}

void SearchBar::updateCloseButton(const QString& text)
{
    clearButton->setVisible(!text.isEmpty());
}

void SearchBar::textCleared()
{
    emit textEdited(QString());
}

void SearchBar::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const QSize button = clearButton->sizeHint();
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // QRect's right and bottom are one less than its width and height. In a 200 x 30 line with a
    // 16 x 16 button and a frame of 2, the button goes to (181, 7).
    clearButton->move(rect().right() - frameWidth - button.width(),
                      (rect().bottom() + 1 - button.height()) / 2);
}

void SearchBar::keyPressEvent(QKeyEvent* event)
{
    // With no text left, Escape takes the ordinary path through QLineEdit.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !text().isEmpty()) {
        clearText();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
