#pragma once

#include "MusicInfo.h"

#include <QApplication>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class QAction;
class QWidget;

// Helpers of the widget tests. Widgets find their icons and mood-tracking
// images below "resources/" in the working directory, as the program does:
// WidgetWorkDir makes a scratch working directory holding a copy of the
// shipped icons and default tracking image, and goes back on destruction.
class WidgetWorkDir
{
public:
    WidgetWorkDir();
    ~WidgetWorkDir();
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QString previous;
};

// "a|b|c" as a list of texts; "" is the empty list.
inline QStringList words(const char* joined)
{
    return QString::fromUtf8(joined).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The MusicInfo* a signal argument or an item's data holds. (QVariant::value
// would qobject_cast, which MusicInfo, a QObject without Q_OBJECT, cannot do.)
inline MusicInfo* songIn(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<MusicInfo*>())
        return nullptr;
    return *static_cast<MusicInfo* const*>(value.constData());
}

namespace WidgetTest {

// Runs `act` on the modal widget (dialog) once it is shown by a nested exec().
void whenModal(std::function<void(QWidget*)> act);
// Runs `act` on the popup menu once it is open.
void whenPopup(std::function<void(QWidget*)> act);
// Clicks `button` of the mouse at `pos` of `widget` through its window, as a
// user's click arrives (so a right click also opens the context menu).
void windowClick(QWidget* widget, Qt::MouseButton button, QPoint pos,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void windowDoubleClick(QWidget* widget, QPoint pos);
// Shows the top-level window of `widget` and waits until it is exposed.
bool showAndWait(QWidget* widget);
// Answers the next message box with `button`.
void answerBox(QMessageBox::StandardButton button);
// The action of `window` (menus included) whose text is `text`, or null.
QAction* actionNamed(QWidget* window, const QString& text);

} // namespace WidgetTest

// A test main for widgets: high-DPI scaling and pixmaps on as in the program,
// the meta-types registered, a scratch working directory.
#define AFFECTUNE_WIDGET_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);                                   \
        QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);                                      \
        QApplication app(argc, argv);                                                              \
        MusicInfo::registerMetaTypes();                                                            \
        WidgetWorkDir workDir;                                                                     \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
