/*
 * Two spin boxes that let the user type anything but take over only a number from -1 to 1, and the
 * dialog around them. Text is read by parse() alone, which problem(), validate() and
 * valueFromText() share, so message, validator and value agree on what a number is. Bad text found
 * when focus leaves a box travels through refused() to the message label, while accept() asks the
 * boxes for problem() itself before it closes. Edits in either box run clearProblemIfFixed(),
 * which takes the message away again.
 */
#include "AVEditDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace {

const double kLowest = -1.0;
const double kHighest = 1.0;
const int kDecimals = 3;

} // namespace

AVValueSpinBox::AVValueSpinBox(const QString& what, QWidget* parent)
    : QDoubleSpinBox(parent), what(what)
{
    setRange(kLowest, kHighest);
    setDecimals(kDecimals);
    // Matters where the base class interprets unacceptable text by itself; the focus and key
    // handlers below keep it from doing so while problem() has something to say.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccelerated(true);
}

// Tries the locale's format first and the plain one second: with a comma locale "0,5" passes the
// first try. *value is written only when true is returned.
bool AVValueSpinBox::parse(const QString& text, double* value) const
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double number = locale().toDouble(trimmed, &ok);
    if (!ok)
        number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

// Reads the editor's text, not value(), which does not follow a refused text. The range is tested
// before any rounding, so 1.0004 is refused although it would round to 1.000.
QString AVValueSpinBox::problem() const
{
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty())
        return tr("%1: enter a value from -1 to 1.").arg(what);
    double number = 0.0;
    if (!parse(text, &number))
        return tr("%1: \"%2\" is not a number. Enter a value from -1 to 1.").arg(what, text);
    if (number < kLowest || number > kHighest)
        return tr("%1: %2 is outside the range from -1 to 1.").arg(what, text);
    return QString();
}

// For an Intermediate text such as "1.5" or "-" the base class leaves value() at the last accepted
// number while typing goes on.
QValidator::State AVValueSpinBox::validate(QString& text, int& pos) const
{
    Q_UNUSED(pos)
    double number = 0.0;
    if (parse(text, &number) && number >= kLowest && number <= kHighest)
        return QValidator::Acceptable;
    // Never Invalid: what is typed stays, and problem() says what is wrong.
    return QValidator::Intermediate;
}

void AVValueSpinBox::fixup(QString& text) const
{
    // A refused text stays as typed until the user corrects it.
    Q_UNUSED(text)
}

double AVValueSpinBox::valueFromText(const QString& text) const
{
    double number = 0.0;
    if (!parse(text, &number))
        return value();
    // Rounded to the box's decimals, as QDoubleSpinBox::setValue rounds.
    return QString::number(number, 'f', decimals()).toDouble();
}

void AVValueSpinBox::focusOutEvent(QFocusEvent* event)
{
    // Asked before the base class runs, since its handler interprets the text and the reason for
    // refusing it would be gone.
    const QString why = problem();
    if (why.isEmpty()) {
        QDoubleSpinBox::focusOutEvent(event);
        return;
    }
    // Keep the text (the base class would put the previous value back) and say why.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
    emit refused(why);
}

// The base class interprets the text on Return, which would replace a bad value before accept()
// could see it.
void AVValueSpinBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !problem().isEmpty()) {
        // Left to the dialog, which refuses to close and says why.
        event->ignore();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

AVEditDialog::AVEditDialog(QWidget* parent)
    : QDialog(parent), arousaDoubleSpinBox(new AVValueSpinBox(tr("Arousal"), this)),
      valenceDoubleSpinBox(new AVValueSpinBox(tr("Valence"), this)),
      buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                     Qt::Horizontal, this)),
      messageLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("AVEditDialog"));
    setWindowTitle(tr("Affectune"));
    setWindowModality(Qt::WindowModal);

    arousaDoubleSpinBox->setObjectName(QStringLiteral("arousaDoubleSpinBox"));
    arousaDoubleSpinBox->setSingleStep(0.01);
    arousaDoubleSpinBox->setToolTip(tr("Arousal of the song, from -1 (calm) to 1 (excited)"));
    valenceDoubleSpinBox->setObjectName(QStringLiteral("valenceDoubleSpinBox"));
    valenceDoubleSpinBox->setSingleStep(0.001);
    valenceDoubleSpinBox->setToolTip(
        tr("Valence of the song, from -1 (negative) to 1 (positive)"));

    auto* arousalLabel = new QLabel(tr("&Arousal"), this);
    arousalLabel->setObjectName(QStringLiteral("label"));
    arousalLabel->setBuddy(arousaDoubleSpinBox);
    auto* valenceLabel = new QLabel(tr("&Valence"), this);
    valenceLabel->setObjectName(QStringLiteral("label_2"));
    valenceLabel->setBuddy(valenceDoubleSpinBox);

    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->button(QDialogButtonBox::Ok)->setToolTip(tr("Store these values for the song"));
    buttonBox->button(QDialogButtonBox::Cancel)->setToolTip(tr("Leave the song as it was"));

    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    messageLabel->setStyleSheet(QStringLiteral("color: rgb(176, 58, 46);"));
    // Hidden explicitly, so message() is empty from the start and the row takes no room until
    // showProblem() needs it.
    messageLabel->hide();

    auto* layout = new QFormLayout(this);
    layout->setObjectName(QStringLiteral("formLayout"));
    layout->addRow(arousalLabel, arousaDoubleSpinBox);
    layout->addRow(valenceLabel, valenceDoubleSpinBox);
    layout->addRow(messageLabel);
    layout->addRow(buttonBox);
    // Fixed at the size its contents need (at least the 179 x 95 of the form).
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumSize(179, 95);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &AVEditDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &AVEditDialog::reject);
    for (AVValueSpinBox* box : {arousaDoubleSpinBox, valenceDoubleSpinBox}) {
        connect(box, &AVValueSpinBox::refused, this, &AVEditDialog::showProblem);
        // The editor is looked up as a child because lineEdit() is protected in the spin box. Its
        // textChanged also fires for refused text, for which the box sends no valueChanged.
        connect(box->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
                &AVEditDialog::clearProblemIfFixed);
    }
}

// The boxes are children and outlive this class's part of the object, so a late refused() would
// call showProblem() on a dialog already partly destroyed.
AVEditDialog::~AVEditDialog()
{
    // QDialog's destructor hides the window, which takes the focus from a box:
    // no message for a dialog that is going.
    for (AVValueSpinBox* box : {arousaDoubleSpinBox, valenceDoubleSpinBox})
        disconnect(box, nullptr, this, nullptr);
}

// The box clamps and rounds what it is given: 2 is stored as 1 and 0.1236 as 0.124.
void AVEditDialog::setArousal(double arousal)
{
    arousaDoubleSpinBox->setValue(arousal);
}

double AVEditDialog::arousal() const
{
    return arousaDoubleSpinBox->value();
}

void AVEditDialog::setValence(double valence)
{
    valenceDoubleSpinBox->setValue(valence);
}

double AVEditDialog::valence() const
{
    return valenceDoubleSpinBox->value();
}

// isHidden() tells whether the label itself was hidden, so the answer is right even while the
// dialog is not on screen.
QString AVEditDialog::message() const
{
    return messageLabel->isHidden() ? QString() : messageLabel->text();
}

// Checks arousal, then valence, and stops at the first refused text; the selected text can then be
// typed over at once.
void AVEditDialog::accept()
{
    for (AVValueSpinBox* box : {arousaDoubleSpinBox, valenceDoubleSpinBox}) {
        const QString why = box->problem();
        if (!why.isEmpty()) {
            showProblem(why);
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            return;
        }
    }
    // Both texts are valid by now. They are committed before QDialog::accept() announces the
    // result, so arousal() and valence() return what is typed.
    arousaDoubleSpinBox->interpretText();
    valenceDoubleSpinBox->interpretText();
    QDialog::accept();
}

void AVEditDialog::showProblem(const QString& problem)
{
    // Showing the label or wrapping a longer text changes the layout's size, and the fixed-size
    // constraint resizes the dialog to match.
    messageLabel->setText(problem);
    messageLabel->show();
}

// Both texts must be valid: mending one box does not hide the message while the other is still
// wrong.
void AVEditDialog::clearProblemIfFixed()
{
    if (arousaDoubleSpinBox->problem().isEmpty() && valenceDoubleSpinBox->problem().isEmpty())
        messageLabel->hide();
}
