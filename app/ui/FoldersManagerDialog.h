#pragma once

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QListWidget;
class QPushButton;

// Edits the list of music library folders. After exec(), folders()
// is the starting list followed by every folder added (removed ones included)
// and removedFolders() every folder removed, each once.
class FoldersManagerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FoldersManagerDialog(QStringList folders, QWidget* parent = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());
    ~FoldersManagerDialog() override;

    QStringList folders() const;
    QStringList removedFolders() const;
    // The folders listed now, in list order.
    QStringList listedFolders() const;

protected slots:
    void addBtnClicked();

private slots:
    void removeBtnClicked();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The folder to add, asked with a directory chooser opened on `start`;
    // empty when the user cancelled. Tests answer it themselves.
    virtual QString askForDirectory(const QString& start);

private:
    void retranslate();

    QStringList m_folders;
    QStringList m_removedFolders;
    QListWidget* fileListWidget;
    QPushButton* addPushButton;
    QPushButton* removeButton;
    QDialogButtonBox* buttonBox;
};
