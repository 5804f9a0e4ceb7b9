#include "FoldersManagerDialog.h"

#include <QKeyEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>

FoldersManagerDialog::FoldersManagerDialog(QStringList folders, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QDialog(parent, flags), m_folders(folders), fileListWidget(new QListWidget(this)),
      addPushButton(new QPushButton(this)), removeButton(new QPushButton(this)),
      buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                     Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("FoldersManagerDialog"));
    resize(488, 266);
    // A title and a close button only (no context help button).
    if (!flags)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);

    fileListWidget->setObjectName(QStringLiteral("fileListWidget"));
    addPushButton->setObjectName(QStringLiteral("addPushButton"));
    removeButton->setObjectName(QStringLiteral("removeButton"));
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    addPushButton->setMaximumWidth(qMax(70, addPushButton->sizeHint().width()));
    addPushButton->setAutoDefault(false);
    removeButton->setAutoDefault(false);
    fileListWidget->setAlternatingRowColors(true);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(fileListWidget, 0, 0, 1, 3);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0, 1, 1);
    grid->addWidget(addPushButton, 2, 0, 1, 1);
    grid->addWidget(removeButton, 2, 1, 1, 1, Qt::AlignLeft);
    grid->addWidget(buttonBox, 2, 2, 1, 1);
    grid->setColumnStretch(2, 1);
    retranslate();

    fileListWidget->addItems(folders);

    // The Delete key in the list removes the current folder, as the button does.
    fileListWidget->installEventFilter(this);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(addPushButton, &QPushButton::clicked, this, &FoldersManagerDialog::addBtnClicked);
    connect(removeButton, &QPushButton::released, this, &FoldersManagerDialog::removeBtnClicked);
}

FoldersManagerDialog::~FoldersManagerDialog()
{
    fileListWidget->removeEventFilter(this);
}

void FoldersManagerDialog::retranslate()
{
    setWindowTitle(tr("Manage Folders"));
    addPushButton->setText(tr("Add"));
    addPushButton->setToolTip(tr("Add a music folder to the library"));
    removeButton->setText(tr("Remove"));
    removeButton->setToolTip(tr("Take the selected folder out of the library (Delete)"));
}

QStringList FoldersManagerDialog::folders() const
{
    return m_folders;
}

QStringList FoldersManagerDialog::removedFolders() const
{
    return m_removedFolders;
}

QStringList FoldersManagerDialog::listedFolders() const
{
    QStringList listed;
    for (int row = 0; row < fileListWidget->count(); ++row)
        listed << fileListWidget->item(row)->text();
    return listed;
}

QString FoldersManagerDialog::askForDirectory(const QString& start)
{
    return QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

void FoldersManagerDialog::addBtnClicked()
{
    const QString start = m_folders.isEmpty() ? QStringLiteral(".") : m_folders.last();
    const QString folder = askForDirectory(start);
    if (folder.size() <= 1 || !QFileInfo::exists(folder))
        return;
    fileListWidget->addItem(folder);
    fileListWidget->setCurrentRow(fileListWidget->count() - 1);
    m_folders.append(folder);
}

void FoldersManagerDialog::removeBtnClicked()
{
    const int row = fileListWidget->currentRow();
    if (row < 0)
        return;
    const QString folder = fileListWidget->item(row)->text();
    if (!m_removedFolders.contains(folder, Qt::CaseSensitive))
        m_removedFolders.append(folder);
    delete fileListWidget->takeItem(row);
}

bool FoldersManagerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fileListWidget && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Backspace) {
            removeBtnClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FoldersManagerDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
