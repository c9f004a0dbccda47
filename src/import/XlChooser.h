#pragma once

#include "import/SpreadsheetImport.h"
#include "import/WorkbookCache.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;

namespace common {
struct AppState;
}

namespace import {

// Shows over a window that a workbook is being read, once the reading has gone on for a
// moment, with a Cancel that stops it. While the notice shows, window events run now and then
// so that its Cancel can be pressed, and only the notice takes the mouse and the keyboard;
// closing the window stops the reading and closes the window once the reading has ended.
// It lives only as long as the reading, so that a message about the reading can be answered.
class ReadingNotice : public QObject {
public:
    explicit ReadingNotice(QWidget *window);
    ~ReadingNotice() override;
    ReadingNotice(const ReadingNotice &) = delete;
    ReadingNotice &operator=(const ReadingNotice &) = delete;
    // Raises ReadCancelled once the reading is to stop.
    ReadProgress progress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void show();
    QPointer<QWidget> m_window;
    QPointer<QFrame> m_box;
    QLabel *m_label = nullptr;
    QElapsedTimer m_clock;
    qint64 m_paintedAt = 0;
    qint64 m_eventsAt = 0;
    bool m_shown = false;
    bool m_cancelled = false;
    bool m_closeAfter = false;
};

// The import chooser's worksheet area and preview for spreadsheet workbooks. The controls
// are children of the chooser window, placed in its coordinates.
class XlChooser : public QObject {
    Q_OBJECT
public:
    // The settings row's spreadsheet defaults.
    struct Defaults {
        qint16 XlCopies = 0;
        qint16 XlExcludeRows = 0;
        qint16 XlColumn[5] = {0, 0, 0, 0, 0};
        qint16 XlImpLines = 0;
        quint8 First_Column = 1;
    };

    XlChooser(common::AppState &st, QWidget *chooser);

    // Shows the area with the boxes preset from the defaults and an empty worksheet list.
    void Preset(const Defaults &defaults);
    // Hides and disables the area and the preview (other import types).
    void hideArea();
    // Lists the worksheets of the workbook at path; a workbook that cannot be read shows its
    // message and leaves the list empty.
    void ListWorkSheets(const QString &path);
    void cmdViewFile_Click(const QString &path);
    // Accept's worksheet and column checks; false after a refusal, its message shown and the
    // focus placed. fileList takes the focus when no worksheet is chosen.
    bool checkForAccept(const QString &path, QWidget *fileList);
    // What Accept hands to the import dialog.
    SpreadsheetHandOver handOver(const QString &path) const;

    QGroupBox *FrameWorkSheet;
    QListWidget *lstWorkSheet;
    QLabel *lblWorkSheet;
    QLabel *lblXlColCopy, *lblExcludeRows, *lblXlNoLines;
    QLineEdit *txtXlColCopy, *txtExcludeRows, *txtXlNoLines;
    QLabel *lblImpColmn[5];
    QLineEdit *txtImpColmn[5];
    QGroupBox *FrameView;
    QTableWidget *MSFlexGridXl;
    QPushButton *cmdDone;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtXlNoLines_LostFocus();
    void showLines(int lines);
    void ViewWorkSheet(const QString &path);
    // Opens the workbook and gives the worksheet named in lblWorkSheet to use; false after
    // showing why it could not.
    bool withChosenSheet(const QString &path, const std::function<void(const Worksheet &)> &use);
    WorksheetBoxes boxes() const;
    void message(const QString &text);

    common::AppState &st;
    quint8 m_firstColumn = 1;
    // The workbook as read for this import; Accept hands it on to the import dialog.
    std::shared_ptr<WorkbookCache> m_books;
};

} // namespace import
