/*
 * Gives widget tests a scratch working directory, clicks sent through the native window, and a way
 * to act on dialogs that block their caller. The dialog helpers return at once and leave a timer
 * polling, so call them before the code that opens the dialog or menu: the nested event loop then
 * runs the poll.
 */
#include "WidgetTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

WidgetWorkDir::WidgetWorkDir() : previous(QDir::currentPath())
{
    const QDir shipped(QStringLiteral(AFFECTUNE_RESOURCES_DIR));
    QDir work(dir.path());
    // QFile::copy does not create directories, so both targets must exist first.
    work.mkpath(QStringLiteral("resources/icons"));
    work.mkpath(QStringLiteral("resources/moodtrack"));
    const QStringList icons = QDir(shipped.filePath(QStringLiteral("icons"))).entryList(QDir::Files);
    for (const QString& name : icons)
        QFile::copy(shipped.filePath(QStringLiteral("icons/") + name),
                    work.filePath(QStringLiteral("resources/icons/") + name));
    QFile::copy(shipped.filePath(QStringLiteral("moodtrack/default.PNG")),
                work.filePath(QStringLiteral("resources/moodtrack/default.PNG")));
    QDir::setCurrent(dir.path());
}

WidgetWorkDir::~WidgetWorkDir()
{
    // The body runs before `dir` is destroyed, so the process has left the scratch directory by
    // the time it is removed.
    QDir::setCurrent(previous);
}

namespace WidgetTest {

namespace {

// Polls every 10 ms, up to 5 s, until `find` gives a widget, then acts on it.
void whenFound(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
{
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [find, act, tries, poll]() {
        if (QWidget* found = find()) {
            act(found);
            *poll = nullptr;
            // The stored function holds a shared pointer to itself, a cycle that clearing it
            // breaks. Clearing also destroys the captures, so nothing captured may be used from
            // here on.
            return;
        }
        // The first look comes at 0 ms and 500 more follow 10 ms apart; the 501st miss gives up.
        // The warning does not fail the test.
        if (++*tries > 500) {
            qWarning("WidgetTest: the expected window did not open");
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(10, [poll]() {
            if (*poll)
                (*poll)();
        });
    };
    QTimer::singleShot(0, [poll]() {
        if (*poll)
            (*poll)();
    });
}

} // namespace

void whenModal(std::function<void(QWidget*)> act)
{
    whenFound([]() { return QApplication::activeModalWidget(); }, act);
}

void whenPopup(std::function<void(QWidget*)> act)
{
    whenFound([]() { return QApplication::activePopupWidget(); }, act);
}

void windowClick(QWidget* widget, Qt::MouseButton button, QPoint pos,
                 Qt::KeyboardModifiers modifiers)
{
    QWidget* top = widget->window();
    // The native window exists once the widget has been shown, so call showAndWait() or the like
    // first.
    QWindow* window = top->windowHandle();
    const QPoint inWindow = widget->mapTo(top, pos);
    QTest::mouseClick(window, button, modifiers, inWindow);
}

void windowDoubleClick(QWidget* widget, QPoint pos)
{
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPoint inWindow = widget->mapTo(top, pos);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
}

bool showAndWait(QWidget* widget)
{
    QWidget* top = widget->window();
    top->show();
    top->activateWindow();
    return QTest::qWaitForWindowExposed(top);
}

void answerBox(QMessageBox::StandardButton button)
{
    whenModal([button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        // The box must offer `button`, as QMessageBox::button() gives null for one it lacks.
        box->button(button)->click();
    });
}

QAction* actionNamed(QWidget* window, const QString& text)
{
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace WidgetTest
