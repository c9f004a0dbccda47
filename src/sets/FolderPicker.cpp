/*
 * Builds the drive combo, the folder tree and the optional file list, and keeps them in step.
 * Choosing a drive or activating a folder goes through setDirPath, which refills the folder chain
 * and the file list and then emits folderChanged. An event filter on the controls turns focus, key
 * and mouse events into the picker's signals: Return and Delete on the file list, and a focus-out
 * of the tree that opens its highlighted folder. A mouse release on a file gives fileClicked once
 * that event is done. PrevDrive and m_dirPath are the state that lets an unreadable drive fall
 * back and lets refresh stay in place.
 */
#include "sets/FolderPicker.h"

#include "common/Paths.h"
#include "common/RecordFile.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

namespace sets {

FolderPicker::FolderPicker(QWidget *parent, Options options) : QObject(parent), m_options(std::move(options))
{
    if (!m_options.fileName.isEmpty()) {
        files = new QListWidget(parent);
        files->setObjectName(m_options.fileName);
        files->setSelectionMode(m_options.extendedSelection ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
        files->installEventFilter(this);
        files->viewport()->installEventFilter(this);
        connect(files, &QListWidget::itemSelectionChanged, this, [this] {
            // A mouse click is reported by the event filter when its button is released, so only
            // selection changes made by keys are reported here.
            if (!m_mouseInFiles)
                emit fileClicked();
        });
        connect(files, &QListWidget::itemDoubleClicked, this, [this] { emit fileDoubleClicked(); });
    }

    folders = new QTreeWidget(parent);
    folders->setObjectName(m_options.folderName);
    folders->setHeaderHidden(true);
    folders->setRootIsDecorated(false);
    folders->setIndentation(12);
    folders->setItemsExpandable(false);
    folders->setExpandsOnDoubleClick(false);
    // The chain is always open: no expand markers.
    folders->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    folders->installEventFilter(this);
    connect(folders, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { setDirPath(item->data(0, Qt::UserRole).toString()); });

    drives = new QComboBox(parent);
    drives->setObjectName(m_options.driveName);
    drives->installEventFilter(this);
    connect(drives, &QComboBox::currentIndexChanged, this, &FolderPicker::driveChanged);

    // The drive list is filled with its signals blocked, so no folder is chosen here; nothing is
    // listed until setDirPath is called.
    m_drives = availableDrives();
    fillDriveList();
}

QString FolderPicker::startFolder(const QString &stored)
{
    QString text = common::rtrimmed(stored);
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:([\\\\/].*)?$"));
    // A stored text with a drive letter, such as "C:\sets", starts in the home folder, as an empty
    // one does.
    if (text.isEmpty() || driveLetter.match(text).hasMatch())
        return QDir::homePath();
    // Walks up from the cleaned absolute path one parent at a time until a folder exists:
    // "/data/old/sets" with only "/data" present gives "/data". A path not starting with the
    // separator ends the loop at once, and "/" is the last one tried.
    for (QString p = QDir::cleanPath(QFileInfo(text).absoluteFilePath()); p.startsWith(common::paths::kSep);) {
        if (common::paths::folderExists(p))
            return p;
        if (p == QStringLiteral("/"))
            break;
        p = QFileInfo(p).path();
    }
    return QDir::homePath();
}

void FolderPicker::fillDriveList()
{
    // Blocked so that refilling does not fire driveChanged for the first drive added.
    const QSignalBlocker block(drives);
    drives->clear();
    for (const DriveEntry &d : m_drives)
        drives->addItem(d.label, d.root);
}

void FolderPicker::driveChanged(int index)
{
    const QString root = drives->itemData(index).toString();
    // setDirPath returns before changing anything on failure, so only the combo has to be put
    // back.
    if (!setDirPath(root)) {
        // A drive that cannot be read: back to the one before, without a word.
        const QSignalBlocker block(drives);
        drives->setCurrentIndex(drives->findData(PrevDrive));
        return;
    }
    PrevDrive = root;
}

bool FolderPicker::setDirPath(const QString &folder)
{
    if (folder.isEmpty() || !common::paths::folderExists(folder))
        return false;
    // "/home/u/sets/" becomes "/home/u/sets"; driveIndexOf then picks the longest drive root
    // holding it.
    m_dirPath = common::paths::withoutTrailingSep(QDir::cleanPath(folder));
    const int drive = driveIndexOf(m_dirPath, m_drives);
    if (drive >= 0 && drive != drives->currentIndex()) {
        // Blocked so that moving the combo to match does not reenter driveChanged and list the
        // folder a second time.
        const QSignalBlocker block(drives);
        drives->setCurrentIndex(drive);
    }
    if (drive >= 0)
        PrevDrive = m_drives[drive].root;
    fillFolderList();
    fillFileList();
    emit folderChanged(m_dirPath);
    return true;
}

void FolderPicker::refresh()
{
    m_drives = availableDrives();
    fillDriveList();
    // When the folder has vanished, startFolder walks up to the nearest folder still present.
    if (!setDirPath(m_dirPath))
        setDirPath(startFolder(m_dirPath));
}

void FolderPicker::fillFolderList()
{
    folders->clear();
    const QString root = drives->currentData().toString();
    const QStyle *style = folders->style();
    QTreeWidgetItem *parent = nullptr;
    // The chain runs from the current drive root (or from the folder itself when no drive is
    // shown) down to m_dirPath. Each item is nested under the one before, so parent ends as the
    // current folder's item.
    for (const QString &path : folderChain(root.isEmpty() ? m_dirPath : root, m_dirPath)) {
        const QString text = parent ? QDir(path).dirName() : path;
        auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(folders, {text});
        item->setIcon(0, style->standardIcon(QStyle::SP_DirOpenIcon));
        item->setData(0, Qt::UserRole, path);
        parent = item;
    }
    // Subfolders are sorted without regard to case and hang below the current folder's item.
    QStringList subfolders = QDir(m_dirPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(subfolders.begin(), subfolders.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString &sub : subfolders) {
        auto *item = new QTreeWidgetItem(parent, {sub});
        item->setIcon(0, style->standardIcon(QStyle::SP_DirClosedIcon));
        item->setData(0, Qt::UserRole, common::paths::join(m_dirPath, sub));
    }
    // The user cannot expand items, so the whole chain is opened here.
    folders->expandAll();
    folders->setCurrentItem(parent);
}

void FolderPicker::fillFileList()
{
    if (!files)
        return;
    // Blocked so that clearing and refilling raise no fileClicked through itemSelectionChanged.
    const QSignalBlocker block(files);
    files->clear();
    files->addItems(m_options.listFiles(m_dirPath));
}

void FolderPicker::openHighlightedFolder()
{
    if (QTreeWidgetItem *item = folders->currentItem()) {
        const QString path = item->data(0, Qt::UserRole).toString();
        // Activating the current folder's own item does not list it again.
        if (path != m_dirPath)
            setDirPath(path);
    }
}

QString FolderPicker::fileName() const
{
    if (!files)
        return {};
    // With extended selection, the focused row counts before the first selected row, but only
    // while it is selected itself.
    if (QListWidgetItem *current = files->currentItem(); current && current->isSelected())
        return current->text();
    const QList<QListWidgetItem *> chosen = files->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

QStringList FolderPicker::selectedFiles() const
{
    QStringList names;
    if (!files)
        return names;
    for (int i = 0; i < files->count(); ++i)
        if (files->item(i)->isSelected())
            names.append(files->item(i)->text());
    return names;
}

bool FolderPicker::clickFile(const QString &name)
{
    if (!files)
        return false;
    const QList<QListWidgetItem *> found = files->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    {
        // The selection change from setCurrentItem is blocked, so the choice is reported once, by
        // the emit below.
        const QSignalBlocker block(files);
        files->setCurrentItem(found.first());
    }
    emit fileClicked();
    return true;
}

bool FolderPicker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == drives && type == QEvent::FocusIn) {
        // Remembers the drive shown on entry, so that an unreadable choice can go back to it.
        PrevDrive = drives->currentData().toString();
    } else if (watched == folders && type == QEvent::FocusOut && !m_closing && m_options.openOnFocusLoss) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to another window or to a popup leaves the folder as it is. A move within the
        // window, such as tabbing to the file list, opens the highlighted folder.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            openHighlightedFolder();
    } else if (files && watched == files && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit fileReturnPressed();
            // Returning true consumes the key, so the list's own handling of it does not run.
            return true;
        }
        if (key == Qt::Key_Delete) {
            emit deletePressed();
            return true;
        }
    } else if (files && watched == files->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            m_mouseInFiles = true;
            // A box opened by a double click takes that click's release; this press starts
            // a new click, never the end of the double click.
            m_afterDoubleClick = false;
        } else if (type == QEvent::MouseButtonDblClick) {
            m_afterDoubleClick = true;
        } else if (type == QEvent::MouseButtonRelease) {
            m_mouseInFiles = false;
            const bool onItem = files->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            // The release that ends a double click is not reported; std::exchange also clears the
            // flag for the next click.
            if (std::exchange(m_afterDoubleClick, false))
                return QObject::eventFilter(watched, event);
            if (onItem)
                QTimer::singleShot(0, this, [this] {
                    if (!m_closing)
                        emit fileClicked();
                });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sets
