#pragma once

#include "sets/GetSetRules.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QListWidget;
class QTreeWidget;
class QWidget;

namespace sets {

// The drive, folder and file lists that every window choosing sets or folders shows. The
// window places the three controls itself; the picker keeps them in step: a drive shows
// its folder chain, a folder its files.
class FolderPicker : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Object names of the three controls; an empty file name gives no file list.
        QString driveName, folderName, fileName;
        bool extendedSelection = false;
        // The highlighted folder is opened when the folder list loses the focus, even
        // without a double click.
        bool openOnFocusLoss = true;
        // The files the list offers for a folder; set files by default.
        std::function<QStringList(const QString &)> listFiles = listSetFiles;
    };

    FolderPicker(QWidget *parent, Options options);

    QComboBox *drives = nullptr;
    QTreeWidget *folders = nullptr;
    QListWidget *files = nullptr;
    // The drive shown before the last change; an unreadable drive falls back to it.
    QString PrevDrive;

    // The folder list's folder; the file list shows the same folder.
    QString dirPath() const { return m_dirPath; }

    // Makes folder the lists' folder, as choosing it does; false (and no change) when it
    // cannot be listed.
    bool setDirPath(const QString &folder);
    // Lists drives, folders and files again, staying in the folder when it still exists.
    void refresh();

    // The chosen file ("" for none) and, with extended selection, every chosen file in
    // list order.
    QString fileName() const;
    QStringList selectedFiles() const;
    // Chooses a listed file by name as a click does; false when it is not listed.
    bool clickFile(const QString &name);

    // While the window closes, focus changes open nothing.
    void setClosing(bool closing) { m_closing = closing; }

    // The folder a window opens in for a stored folder text: right-trimmed, a drive-letter
    // text read as the home folder, else the nearest listable folder at or above it.
    static QString startFolder(const QString &stored);

signals:
    void folderChanged(const QString &folder);
    // A file was chosen: by keys at once, by the mouse when the button is released (the
    // release ending a double click is not another click).
    void fileClicked();
    void fileDoubleClicked();
    void fileReturnPressed();
    void deletePressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void driveChanged(int index);
    void fillDriveList();
    void fillFolderList();
    void fillFileList();
    void openHighlightedFolder();

    Options m_options;
    QList<DriveEntry> m_drives;
    QString m_dirPath;
    bool m_closing = false;
    bool m_mouseInFiles = false;
    bool m_afterDoubleClick = false;
};

} // namespace sets
