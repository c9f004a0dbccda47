/*
 * Builds the spreadsheet part of an import chooser: a worksheet list with boxes for copies,
 * excluded rows and up to five import columns, plus a preview grid. Preset fills the boxes from
 * the settings defaults and ListWorkSheets fills the list. Viewing and Accept both reopen the
 * sheet named in lblWorkSheet through withChosenSheet. Every reading goes through the shared
 * WorkbookCache in m_books and runs inside a short-lived ReadingNotice, whose progress callback is
 * handed to the cache; readWorkbook gets the reading as a lambda, with a callback that shows its
 * messages. A focus filter on the boxes normalises their text as the focus leaves.
 */
#include "import/XlChooser.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "import/ScanProgress.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace import {

using common::placeTwips;

namespace {
// Captions for the five column boxes, in the same order as lblImpColmn and txtImpColmn.
const char *const kColumnCaptions[5] = {"1ST Import Column", "2ND Import Column", "3RD Import Column",
                                        "4TH Import ColumN", "5TH Import Column"};

// A centred bold one-line box that starts at "0" and takes at most maxLength characters, placed by
// placeTwips at left and top with a fixed size of 555 by 285.
QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int maxLength)
{
    auto *b = new QLineEdit(QStringLiteral("0"), parent);
    b->setObjectName(name);
    b->setMaxLength(maxLength);
    b->setAlignment(Qt::AlignCenter);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    placeTwips(b, left, top, 555, 285);
    return b;
}

// A right-aligned plain-text label 2175 wide, so one placed at 120 ends at 2295, just before the
// boxes that start at 2400 on the same row.
QLabel *caption(QWidget *parent, const QString &name, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(l, left, top, 2175, 255);
    return l;
}

// Visibility and enabled state always change together here, so a hidden box is also disabled.
void showControl(QWidget *w, bool on)
{
    w->setVisible(on);
    w->setEnabled(on);
}
} // namespace

// The clock starts with the notice, so the quiet period in tick counts from the start of the
// reading.
ReadingNotice::ReadingNotice(QWidget *window) : m_window(window) { m_clock.start(); }

// The cursor is restored only when show pushed one, which keeps the override stack balanced. A
// close asked for during the reading is queued to the event loop, so it runs after the reading has
// unwound.
ReadingNotice::~ReadingNotice()
{
    if (m_shown)
        QApplication::restoreOverrideCursor();
    delete m_box;
    if (m_closeAfter && m_window)
        QTimer::singleShot(0, m_window, &QWidget::close);
}

// The callback holds this notice's address, so it may run only while the notice lives; the
// readings below keep both inside one lambda scope.
ReadProgress ReadingNotice::progress()
{
    return [this] { tick(); };
}

void ReadingNotice::tick()
{
    // Nothing shows for the first 500 ms, and after that the notice is repainted at most every 250
    // ms. Ticks at 100, 520, 600 and 780 ms show it at 520, skip 600 (only 80 ms later) and
    // repaint at 780.
    constexpr qint64 kQuietMs = 500, kEveryMs = 250;
    const qint64 now = m_clock.elapsed();
    if (m_window && now >= kQuietMs && now - m_paintedAt >= kEveryMs) {
        show();
        m_paintedAt = now;
    }
    // Events run only while the notice can be seen, never while a window is still being built.
    if (m_box && m_box->isVisible() && now - m_eventsAt >= kEventsEveryMs) {
        m_eventsAt = now;
        QCoreApplication::processEvents();
    }
    // Checked after the events ran, so a Cancel click handled just now stops the reading on this
    // same tick.
    if (m_cancelled)
        throw ReadCancelled{};
}

// The frame, the application filter and the busy cursor are set up on the first call only. Later
// calls just refresh the seconds and re-centre the frame, and repaint draws at once because the
// event loop is not running during the reading.
void ReadingNotice::show()
{
    if (!m_box) {
        m_box = new QFrame(m_window);
        m_box->setObjectName(QStringLiteral("fraReading"));
        m_box->setFrameShape(QFrame::Box);
        m_box->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(m_box);
        layout->setContentsMargins(12, 12, 12, 12);
        m_label = new QLabel(m_box);
        m_label->setObjectName(QStringLiteral("lblReading"));
        m_label->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_label);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_box);
        cancel->setObjectName(QStringLiteral("cmdCancelReading"));
        cancel->setAutoDefault(false);
        // Pressing it leaves the focus where the reading found it.
        cancel->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(cancel, 0, Qt::AlignCenter);
        // Pressing only raises the flag, and the next tick throws. With the box as context, the
        // connection ends with the box.
        QObject::connect(cancel, &QPushButton::clicked, m_box, [this] { m_cancelled = true; });
        // Installed on the application, so input meant for any widget passes through eventFilter
        // first.
        qApp->installEventFilter(this);
        // Over the hourglass of the work: the notice can be clicked.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_shown = true;
    }
    m_label->setText(QStringLiteral("Reading the workbook... %1 s").arg(m_clock.elapsed() / 1000));
    m_box->adjustSize();
    // Re-centred over the window each time: a 200 by 80 notice over an 800 by 600 window goes to
    // 300, 260.
    m_box->move((m_window->width() - m_box->width()) / 2, (m_window->height() - m_box->height()) / 2);
    m_box->show();
    m_box->raise();
    m_box->repaint();
}

// Closing the notice's window becomes a cancel followed by a later close. Input reaches only the
// notice and the active modal widget, and every other event passes unchanged.
bool ReadingNotice::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        if (watched != m_window)
            return false;
        m_cancelled = m_closeAfter = true;
        // Ignored so the window stays open while the reading unwinds; m_closeAfter makes the
        // destructor close it afterwards.
        event->ignore();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu: {
        // A window passes its input on to its widgets, which are judged one by one.
        if (watched->isWindowType())
            return false;
        // A receiver that is not a widget gets a null here, so its input is eaten as well.
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto inside = [widget](QWidget *area) { return area && (widget == area || area->isAncestorOf(widget)); };
        // A box that something shows meanwhile must still be answerable.
        return !(widget && (inside(m_box) || inside(QApplication::activeModalWidget())));
    }
    default:
        return false;
    }
}

// Parented to the chooser so it is destroyed with it. The controls are laid out in twips, and the
// whole area starts hidden.
XlChooser::XlChooser(common::AppState &state, QWidget *chooser)
    : QObject(chooser), st(state), m_books(std::make_shared<WorkbookCache>(state.OpenWorkbook))
{
    FrameWorkSheet = new QGroupBox(QStringLiteral("WorkSheets"), chooser);
    FrameWorkSheet->setObjectName(QStringLiteral("FrameWorkSheet"));
    // The selector names this box alone, so its grey background does not pass to the list and the
    // boxes inside it.
    FrameWorkSheet->setStyleSheet(QStringLiteral("QGroupBox#FrameWorkSheet { background-color: #c0c0c0; }"));
    placeTwips(FrameWorkSheet, 180, 120, 3195, 5055);
    lstWorkSheet = new QListWidget(FrameWorkSheet);
    lstWorkSheet->setObjectName(QStringLiteral("lstWorkSheet"));
    // Several sheets can be selected and handOver passes them all, while lblWorkSheet names the
    // single sheet that viewing and Accept check.
    lstWorkSheet->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstWorkSheet->setFont(common::screenFont(QStringLiteral("Courier New"), 8.25));
    placeTwips(lstWorkSheet, 180, 240, 2895, 1320);
    lblWorkSheet = new QLabel(FrameWorkSheet);
    lblWorkSheet->setObjectName(QStringLiteral("lblWorkSheet"));
    lblWorkSheet->setTextFormat(Qt::PlainText);
    lblWorkSheet->setFrameShape(QFrame::Box);
    placeTwips(lblWorkSheet, 180, 1560, 2895, 255);
    lblXlColCopy = caption(FrameWorkSheet, QStringLiteral("lblXlColCopy"), QStringLiteral("Column for Copies:"), 120, 1860);
    // Box widths in characters: copies 3, rows to exclude 2, lines to import 1.
    txtXlColCopy = box(FrameWorkSheet, QStringLiteral("txtXlColCopy"), 2400, 1860, 3);
    lblExcludeRows = caption(FrameWorkSheet, QStringLiteral("lblExcludeRows"), QStringLiteral("No of rows to exclude:"), 120, 2280);
    txtExcludeRows = box(FrameWorkSheet, QStringLiteral("txtExcludeRows"), 2400, 2280, 2);
    lblXlNoLines = caption(FrameWorkSheet, QStringLiteral("lblXlNoLines"), QStringLiteral("No of lines to import:"), 120, 2700);
    txtXlNoLines = box(FrameWorkSheet, QStringLiteral("txtXlNoLines"), 2400, 2700, 1);
    // Rows sit 360 apart from 3180, at 3180, 3540, 3900, 4260 and 4620; the last box ends at 4905,
    // inside the frame's height of 5055.
    for (int i = 0; i < 5; ++i) {
        const int top = 3180 + 360 * i;
        lblImpColmn[i] = caption(FrameWorkSheet, QStringLiteral("lblImpColmn(%1)").arg(i),
                                 QString::fromLatin1(kColumnCaptions[i]), 120, top);
        txtImpColmn[i] = box(FrameWorkSheet, QStringLiteral("txtImpColmn(%1)").arg(i), 2400, top, 3);
    }
    // Every box gets the filter, so its focus events reach eventFilter.
    for (QLineEdit *b : {txtXlColCopy, txtExcludeRows, txtXlNoLines})
        b->installEventFilter(this);
    for (QLineEdit *b : txtImpColmn)
        b->installEventFilter(this);

    FrameView = new QGroupBox(QStringLiteral("Import file view"), chooser);
    FrameView->setObjectName(QStringLiteral("FrameView"));
    placeTwips(FrameView, 4140, 60, 12255, 6735);
    MSFlexGridXl = new QTableWidget(FrameView);
    MSFlexGridXl->setObjectName(QStringLiteral("MSFlexGridXl"));
    MSFlexGridXl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    placeTwips(MSFlexGridXl, 240, 360, 11895, 5655);
    cmdDone = new QPushButton(QStringLiteral("&Done"), FrameView);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setAutoDefault(false);
    placeTwips(cmdDone, 300, 6300, 1272, 312);

    // Only a click names the sheet in lblWorkSheet, and that label, not the selection, decides
    // which sheet is previewed and checked.
    connect(lstWorkSheet, &QListWidget::itemClicked, this, [this](QListWidgetItem *) {
        if (QListWidgetItem *current = lstWorkSheet->currentItem())
            lblWorkSheet->setText(current->text());
    });
    connect(cmdDone, &QPushButton::clicked, this, [this] {
        MSFlexGridXl->setVisible(false);
        showControl(FrameView, false);
    });
    // Hidden until Preset shows it for a spreadsheet import.
    hideArea();
}

void XlChooser::hideArea()
{
    showControl(FrameWorkSheet, false);
    showControl(FrameView, false);
}

// A non-zero copies value is a character code, shown as that one character: 65 shows as "A". With
// a non-zero First_Column the columns are consecutive, so the lines box and the five column boxes
// are hidden and their texts are left as they were.
void XlChooser::Preset(const Defaults &d)
{
    showControl(FrameWorkSheet, true);
    lstWorkSheet->clear();
    txtXlColCopy->setText(d.XlCopies == 0 ? QStringLiteral("0") : QString(QChar(char16_t(d.XlCopies))));
    txtExcludeRows->setText(QString::number(d.XlExcludeRows));
    m_firstColumn = d.First_Column;
    if (m_firstColumn != 0) {
        showControl(lblXlNoLines, false);
        showControl(txtXlNoLines, false);
        for (int i = 0; i < 5; ++i) {
            // Labels are only hidden, not disabled, since they take no input.
            lblImpColmn[i]->setVisible(false);
            showControl(txtImpColmn[i], false);
        }
        return;
    }
    showControl(lblXlNoLines, true);
    showControl(txtXlNoLines, true);
    // Clamped so out-of-range defaults still fit the five boxes: 7 shows 5, and -1 shows 0.
    const int n = std::clamp<int>(d.XlImpLines, 0, 5);
    txtXlNoLines->setText(QString::number(n));
    for (int i = 0; i < 5; ++i) {
        const bool shown = i < n;
        lblImpColmn[i]->setVisible(shown);
        showControl(txtImpColmn[i], shown);
        // Shown boxes get their column as a character and hidden ones are emptied: three lines
        // with XlColumn {66, 0, ...} give "B", "", "".
        txtImpColmn[i]->setText(shown && d.XlColumn[i] != 0 ? QString(QChar(char16_t(d.XlColumn[i]))) : QString());
    }
}

// Shows the first n rows; an n of 0 or less hides them all, and 5 or more shows them all.
void XlChooser::showLines(int n)
{
    for (int i = 0; i < 5; ++i) {
        lblImpColmn[i]->setVisible(i < n);
        showControl(txtImpColmn[i], i < n);
    }
}

// A snapshot of the box texts for the shared checks; consecutive mirrors a non-zero First_Column.
WorksheetBoxes XlChooser::boxes() const
{
    WorksheetBoxes b;
    b.copies = txtXlColCopy->text();
    b.exclude = txtExcludeRows->text();
    b.lines = txtXlNoLines->text();
    for (int i = 0; i < 5; ++i)
        b.columns[std::size_t(i)] = txtImpColmn[i]->text();
    b.consecutive = m_firstColumn != 0;
    return b;
}

void XlChooser::message(const QString &text) { st.ui.messageBox(text, common::MsgButtons::OK, common::MsgIcon::Exclamation); }

void XlChooser::txtXlNoLines_LostFocus()
{
    // applyLinesBox works on this copy. Its lines text goes back to the box only when it reports
    // too many, while the column texts always go back.
    WorksheetBoxes b = boxes();
    const bool tooMany = applyLinesBox(b);
    if (tooMany) {
        message(QStringLiteral("The Maximum number of lines to import is 5"));
        txtXlNoLines->setText(b.lines);
    }
    for (int i = 0; i < 5; ++i)
        txtImpColmn[i]->setText(b.columns[std::size_t(i)]);
    // Clamped so any text in the lines box still shows between none and five rows.
    showLines(std::clamp(wholeValueOf(b.lines), 0, 5));
}

// Always returns false, so the boxes still get their own focus events. On leaving, the copies box
// is normalised, the lines box reruns the row check, the column boxes are upper-cased and the
// exclude box is left as typed.
bool XlChooser::eventFilter(QObject *watched, QEvent *event)
{
    auto *b = qobject_cast<QLineEdit *>(watched);
    if (!b)
        return false;
    if (event->type() == QEvent::FocusIn) {
        common::selectTrimmedText(b);
    } else if (event->type() == QEvent::FocusOut) {
        if (b == txtXlColCopy)
            b->setText(normalisedCopiesBox(b->text()));
        else if (b == txtXlNoLines)
            txtXlNoLines_LostFocus();
        else if (b != txtExcludeRows)
            b->setText(b->text().toUpper());
    }
    return false;
}

void XlChooser::ListWorkSheets(const QString &path)
{
    // busy lives for the whole call, messages included. The list fills straight from the reader
    // inside the notice's scope, and the last callback lets readWorkbook empty it.
    common::BusyPointer busy;
    // The notice ends with the reading, before any message about it shows.
    const auto read = [&] {
        ReadingNotice notice(FrameWorkSheet->window());
        auto reader = m_books->book(path, notice.progress());
        for (int i = 0; i < reader->sheetCount(); ++i)
            lstWorkSheet->addItem(reader->sheetName(i));
    };
    if (!readWorkbook(st, *m_books, read, [this](const QString &text) { message(text); }, [this] { lstWorkSheet->clear(); }))
        return;
    // The first sheet is selected and named, so a worksheet is chosen without a click.
    if (lstWorkSheet->count() > 0) {
        lstWorkSheet->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        lblWorkSheet->setText(lstWorkSheet->item(0)->text());
    }
}

void XlChooser::cmdViewFile_Click(const QString &path)
{
    if (lblWorkSheet->text().trimmed().isEmpty()) {
        message(QStringLiteral("You must select a work sheet to import first."));
        return;
    }
    // The grid is emptied to 0 by 0 before reading, so a failed read shows an empty grid rather
    // than the previous sheet.
    FrameView->raise();
    showControl(FrameView, true);
    MSFlexGridXl->clear();
    MSFlexGridXl->setRowCount(0);
    MSFlexGridXl->setColumnCount(0);
    MSFlexGridXl->setVisible(true);
    ViewWorkSheet(path);
}

bool XlChooser::withChosenSheet(const QString &path, const std::function<void(const Worksheet &)> &use)
{
    common::BusyPointer busy;
    const auto read = [&] {
        ReadingNotice notice(FrameWorkSheet->window());
        auto reader = m_books->book(path, notice.progress());
        const Worksheet *sheet = reader->sheet(lblWorkSheet->text(), notice.progress());
        // A sheet missing from the workbook becomes a WorkbookError carrying noWorksheetMessage,
        // so it is reported like any other failed reading.
        if (!sheet)
            throw WorkbookError(noWorksheetMessage(lblWorkSheet->text()));
        use(*sheet);
    };
    return readWorkbook(st, *m_books, read, [this](const QString &text) { message(text); });
}

void XlChooser::ViewWorkSheet(const QString &path)
{
    PreviewGrid grid;
    // The grid keeps its emptied state when the sheet cannot be read.
    if (!withChosenSheet(path, [&](const Worksheet &sheet) { grid = previewOf(sheet); }))
        return;
    // The grid's fixed first row and column are its header row and column.
    MSFlexGridXl->setRowCount(grid.rows);
    MSFlexGridXl->setColumnCount(grid.columns);
    QStringList letters, numbers;
    // Header labels come from 1-based numbers (column letters from letterOfColumn, row numbers
    // from 1), while the table itself counts from 0.
    for (int c = 1; c <= grid.columns; ++c)
        letters << letterOfColumn(c);
    for (int r = 1; r <= grid.rows; ++r)
        numbers << QString::number(r);
    MSFlexGridXl->setHorizontalHeaderLabels(letters);
    MSFlexGridXl->setVerticalHeaderLabels(numbers);
    for (int c = 0; c < grid.columns; ++c)
        MSFlexGridXl->setColumnWidth(c, common::twipsToPx(2160));
    // grid.cell is 1-based, so cell (1, 1) lands in table item (0, 0).
    for (int r = 1; r <= grid.rows; ++r)
        for (int c = 1; c <= grid.columns; ++c) {
            auto *item = new QTableWidgetItem(grid.cell(r, c));
            item->setTextAlignment(Qt::AlignCenter);
            MSFlexGridXl->setItem(r - 1, c - 1, item);
        }
}

bool XlChooser::checkForAccept(const QString &path, QWidget *fileList)
{
    if (lblWorkSheet->text().trimmed().isEmpty()) {
        message(QStringLiteral("You must choose a worksheet to import."));
        fileList->setFocus();
        return false;
    }
    // The worksheet is measured first and the boxes are then checked against it. The corrected
    // copies and column texts go back to the boxes even when the check refuses, and the refusal
    // decides which box takes the focus.
    SheetMeasure measure;
    if (!withChosenSheet(path, [&](const Worksheet &sheet) { measure = measureSheet(sheet); }))
        return false;
    WorksheetBoxes b = boxes();
    const ChoiceCheck check = checkWorksheetChoice(b, measure);
    txtXlColCopy->setText(b.copies);
    for (int i = 0; i < 5; ++i)
        txtImpColmn[i]->setText(b.columns[std::size_t(i)]);
    if (check.refusal == ChoiceRefusal::None)
        return true;
    message(check.message);
    switch (check.refusal) {
    case ChoiceRefusal::ImproperCopies:
        txtXlColCopy->setFocus();
        break;
    case ChoiceRefusal::ImproperColumnBox:
        txtImpColmn[check.box]->setFocus();
        break;
    case ChoiceRefusal::ExcludeExceedsRows:
        txtExcludeRows->setFocus();
        break;
    default:
        break;
    }
    return false;
}

SpreadsheetHandOver XlChooser::handOver(const QString &path) const
{
    // consecutive carries First_Column as number text, and in consecutive mode the line slots and
    // lines keep their defaults. The sheets are every selected list entry in list order, which may
    // differ from lblWorkSheet.
    SpreadsheetHandOver h;
    h.copies = txtXlColCopy->text();
    h.exclude = txtExcludeRows->text();
    h.consecutive = QString::number(m_firstColumn);
    if (m_firstColumn == 0) {
        for (int i = 0; i < 5; ++i)
            h.lineSlots[std::size_t(i)] = txtImpColmn[i]->text();
        h.lines = txtXlNoLines->text();
    }
    for (int i = 0; i < lstWorkSheet->count(); ++i)
        if (lstWorkSheet->item(i)->isSelected())
            h.sheets << lstWorkSheet->item(i)->text();
    h.path = path;
    h.books = m_books;
    return h;
}

} // namespace import
