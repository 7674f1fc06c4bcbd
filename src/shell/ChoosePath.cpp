/*
 * Folder chooser dialog. The constructor registers the dialog as FChoosePath, fixes its size and
 * starts Path at the platform's root separator. The first showing builds a folder model that holds
 * only folders and drives, and each click on the tree writes the native form of that folder's path
 * into Path. Button1 accepts with that path; Button2 empties Path and then rejects.
 */
#include "ChoosePath.h"

#include "ErrorReport.h"
#include "Forms.h"
#include "platform/platform.h"

#include <QFileSystemModel>

using korvala::guarded;

TFChoosePath::TFChoosePath(QWidget* parent) : QDialog(parent) {
    FChoosePath = this;
    setupUi(this);
    setFixedSize(size());
    // The initial text is a single separator, '/' on POSIX and '\' on Windows.
    Path->setText(QString(QChar::fromLatin1(korvala::platform::folderSeparator())));
    connect(ShellTreeView1, &QTreeView::clicked, this, guarded(this, &TFChoosePath::ShellTreeView1Click));
    connect(Button1, &QPushButton::clicked, this, guarded(this, &TFChoosePath::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(this, &TFChoosePath::Button2Click));
}

void TFChoosePath::showEvent(QShowEvent* event) {
    // The folder tree watches the disk; it is built only when the chooser is really shown.
    if (!m_folders) {
        m_folders = new QFileSystemModel(this);
        // Files are filtered out, and "." and ".." entries are hidden, so only folders and drives
        // can be picked.
        m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        m_folders->setRootPath(QString());
        ShellTreeView1->setModel(m_folders);
        // Only the name column stays visible; the model's other columns are hidden.
        for (int column = 1; column < m_folders->columnCount(); ++column)
            ShellTreeView1->hideColumn(column);
    }
    korvala::centreOnScreen(this);
    QDialog::showEvent(event);
}

void TFChoosePath::ShellTreeView1Click(const QModelIndex& index) {
    Path->setText(QDir::toNativeSeparators(m_folders->filePath(index)));
}

void TFChoosePath::Button1Click() {
    accept();
}

void TFChoosePath::Button2Click() {
    // Path is cleared before rejecting, so after a cancel it holds no path.
    Path->clear();
    reject();
}
