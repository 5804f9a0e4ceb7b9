#pragma once

#include <QLineEdit>

class QToolButton;

// The search line above the song views. Every edit of the text
// goes out through QLineEdit's own textEdited(QString), which the main window
// connects to the song list's filter; a clear button inside the right edge,
// shown only while there is text, empties it and emits textEdited("") so the
// filter is lifted. Escape clears it as the button does.
class SearchBar : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchBar(QWidget* parent = nullptr);

    QToolButton* clearButtonWidget() const { return clearButton; }

public slots:
    // Empties the text, then emits textEdited(""), even when it was empty.
    void clearText();

private slots:
    void updateCloseButton(const QString& text);
    void textCleared();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* clearButton;
};
