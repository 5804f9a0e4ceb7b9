#pragma once

#include <QDialog>
#include <QDoubleSpinBox>

class QDialogButtonBox;
class QLabel;

// A box for one arousal or valence value, -1 to 1 with three decimals. It
// keeps whatever is typed instead of swallowing keys it does not like, so the
// dialog can say why a value is refused; a value with more decimals is rounded
// to three.
class AVValueSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    // `what` names the value in messages ("Arousal").
    AVValueSpinBox(const QString& what, QWidget* parent = nullptr);

    // Why the text typed is no value from -1 to 1; empty when it is one.
    QString problem() const;

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    double valueFromText(const QString& text) const override;

signals:
    // The text was left or confirmed while it was no value from -1 to 1.
    void refused(const QString& problem);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The number in `text` (the locale's or a '.' decimal point), if any.
    bool parse(const QString& text, double* value) const;

    QString what;
};

// Edits one song's arousal and valence by hand. OK with a value
// that is not a number from -1 to 1 does not close the dialog: it says what is
// wrong and puts the cursor on that value.
class AVEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AVEditDialog(QWidget* parent = nullptr);
    ~AVEditDialog() override;

    void setArousal(double arousal);
    // The arousal box's value, rounded to three decimals.
    double arousal() const;
    void setValence(double valence);
    double valence() const;

    // The message shown for a refused value; empty when none is shown.
    QString message() const;

public slots:
    void accept() override;

private:
    void showProblem(const QString& problem);
    void clearProblemIfFixed();

    AVValueSpinBox* arousaDoubleSpinBox;
    AVValueSpinBox* valenceDoubleSpinBox;
    QDialogButtonBox* buttonBox;
    QLabel* messageLabel;
};
