/*
 * Runs a screen that prints a text listing of one chosen marker set on the program's current
 * printer. Form_Load opens the database with its product and style recordsets, and closes the
 * screen if that fails. cmdPrint_Click runs printListing, which reads a snapshot of the set, looks
 * up its product and style, sets the printer up for letter paper and passes the markers to listSet
 * while the bar moves. The screen closes after every attempt. m_running and m_cancel let Cancel or
 * a close request stop the listing between markers, and m_closing keeps clicks and activation from
 * acting once the screen is going.
 */
#include "batchprint/frmprtst.h"

#include "batchprint/TextListing.h"
#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "common/WindowHelpers.h"
#include "platform/PrinterObject.h"
#include "sets/Conversion.h"
#include "sets/FolderPicker.h"
#include "sets/GetSetRules.h"
#include "sets/MarkerFile.h"
#include "sets/SetFiles.h"
#include "sets/SetSnapshot.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <limits>

namespace batchprint {

using common::LangMsg;
using common::PelkError;

namespace {

// The help context is set on activation and also given to the context-help hook.
constexpr int kHelpContext = 45;
// The printer object's refusal of a paper size.
constexpr int kInvalidPropertyValue = 380;
// Error number shown for a missing printer and for errors the printer object throws.
constexpr int kPrinterError = 482;

// Set index files of versions 00 to 29.
QStringList listListableSets(const QString &folder)
{
    // Files whose version word cannot be opened are dropped, so the list offers only sets this
    // screen reads.
    QStringList names = sets::listSetFiles(folder);
    names.removeIf([](const QString &n) { return !sets::isOpenableVersionWord(sets::versionWord(n)); });
    return names;
}

// Creates a child widget with only its object name set; the grid layout sizes and places it.
template <class W>
W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// Only the picker's three controls come from it. The grid places every widget, with the file list
// spanning rows 1 to 3 beside the folder list, the drive label and the drive list.
frmprtst::frmprtst(common::AppState &state) : QWidget(nullptr, Qt::Window), st(state)
{
    setObjectName(QStringLiteral("frmprtst"));
    setAttribute(Qt::WA_DeleteOnClose);
    // No control box: the screen closes through Cancel and Escape only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    sets::FolderPicker::Options options{QStringLiteral("drivSet"), QStringLiteral("dirGetSet"), QStringLiteral("filGetSet")};
    options.listFiles = listListableSets;
    picker = new sets::FolderPicker(this, options);
    drivSet = picker->drives;
    dirGetSet = picker->folders;
    filGetSet = picker->files;

    lblLabel = named<QLabel>(this, "lblLabel");
    lblLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblLabel->setTextFormat(Qt::PlainText);
    lblFont = named<QLabel>(this, "lblFont");
    lblFont->setTextFormat(Qt::PlainText);
    lblFile = named<QLabel>(this, "lblFile");
    lblDir = named<QLabel>(this, "lblDir");
    lblDrive = named<QLabel>(this, "lblDrive");
    lblWait = named<QLabel>(this, "lblWait");
    lblWait->setVisible(false);
    PicProgress = named<QWidget>(this, "PicProgress");
    PicProgress->setMinimumHeight(20);
    m_bar = named<QWidget>(PicProgress, "PicProgressBar");
    m_bar->setAutoFillBackground(true);
    QPalette blue = m_bar->palette();
    blue.setColor(QPalette::Window, Qt::blue);
    m_bar->setPalette(blue);
    // The blue bar starts with no size; showProgress widens it inside PicProgress.
    m_bar->setGeometry(0, 0, 0, 0);
    txtPercent = named<QLineEdit>(this, "txtPercent");
    txtPercent->setReadOnly(true);
    txtPercent->setFocusPolicy(Qt::NoFocus);
    txtPercent->setMaximumWidth(80);
    cmdPrint = named<QPushButton>(this, "cmdPrint");
    cmdCan = named<QPushButton>(this, "cmdCan");
    cmdSetup = named<QPushButton>(this, "cmdSetup");
    // None of the buttons takes the default role when it has focus.
    for (QPushButton *b : {cmdPrint, cmdCan, cmdSetup})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFile, 0, 0);
    grid->addWidget(lblDir, 0, 1);
    grid->addWidget(filGetSet, 1, 0, 3, 1);
    grid->addWidget(dirGetSet, 1, 1);
    grid->addWidget(lblDrive, 2, 1);
    grid->addWidget(drivSet, 3, 1);
    grid->addWidget(lblLabel, 4, 0, 1, 2);
    grid->addWidget(lblFont, 5, 0, 1, 2);
    grid->addWidget(lblWait, 6, 0, 1, 2);
    grid->addWidget(PicProgress, 7, 0);
    grid->addWidget(txtPercent, 7, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdSetup);
    buttons->addWidget(cmdCan);
    grid->addLayout(buttons, 8, 0, 1, 2);

    // A new folder puts the folder itself in lblLabel, which cmdPrint_Click reads as no set
    // chosen.
    connect(picker, &sets::FolderPicker::folderChanged, this, [this](const QString &folder) { lblLabel->setText(folder); });
    connect(picker, &sets::FolderPicker::fileClicked, this, &frmprtst::filGetSet_Click);
    connect(picker, &sets::FolderPicker::fileDoubleClicked, this, &frmprtst::filGetSet_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmprtst::cmdPrint_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmprtst::cmdCan_Click);
    connect(cmdSetup, &QPushButton::clicked, this, &frmprtst::cmdSetup_Click);
    common::cancelOnEscape(this, [this] { cmdCan->click(); });
    common::enableContextHelp(st, this, [] { return kHelpContext; });

    Form_Load();
}

frmprtst::~frmprtst() { closeDatabase(); }

// When the database cannot be opened, the error is shown and the close is queued until the event
// loop runs; meanwhile m_closing makes print, cancel and activation do nothing.
void frmprtst::Form_Load()
{
    picker->setDirPath(sets::FolderPicker::startFolder(st.CurDataDir));
    SetCaptions();
    try {
        MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        m_closing = true;
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    lblFont->setText(printerLine() + QStringLiteral("  "));
    picker->PrevDrive = drivSet->currentData().toString();
}

void frmprtst::SetCaptions()
{
    setWindowTitle(LangMsg(st, 253));
    lblFile->setText(LangMsg(st, 246));
    lblDir->setText(LangMsg(st, 247));
    lblDrive->setText(LangMsg(st, 308));
    cmdPrint->setText(LangMsg(st, 349));
    cmdCan->setText(LangMsg(st, 249));
    cmdSetup->setText(LangMsg(st, 351));
    lblWait->setText(LangMsg(st, 250));
}

// The device and port of the current printer: device "Lab1" on port "LPT1:" gives "Lab1 LPT1:".
QString frmprtst::printerLine() const
{
    const platform::PrinterInfo printer = st.printers().currentPrinterInfo();
    return printer.deviceName + QLatin1Char(' ') + printer.portName;
}

// Each activation reads the printer line again, so a change made through Setup shows on return.
void frmprtst::Form_Activate()
{
    setProperty("helpContext", kHelpContext);
    lblFont->setText(printerLine());
}

void frmprtst::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closing)
        Form_Activate();
}

void frmprtst::filGetSet_Click()
{
    const QString name = picker->fileName();
    if (!name.isEmpty() && !m_closing)
        lblLabel->setText(sets::chosenFilePath(picker->dirPath(), name));
}

// lblLabel holding just the folder means no set has been clicked since the folder changed. The
// screen closes afterwards, whatever printListing ended with.
void frmprtst::cmdPrint_Click()
{
    if (m_running || m_closing)
        return;
    if (common::rtrimmed(lblLabel->text()) == picker->dirPath() || picker->fileName().isEmpty()) {
        st.ui.messageBox(LangMsg(st, 354));
        return;
    }
    m_running = true;
    m_cancel = false;
    printListing();
    m_running = false;
    m_closing = true;
    picker->setClosing(true);
    close();
}

void frmprtst::printListing()
{
    const QString indexPath = sets::chosenFilePath(picker->dirPath(), picker->fileName());
    // The set is read once, from the files opened here, so that it lists one state of it. Its
    // own header is kept here: the shared set buffers belong to the set label entry may have open.
    sets::MarkerFileOf marker;
    std::unique_ptr<sets::SetSnapshot> set;
    common::SetHeader header;
    qint64 count = 0;
    try {
        set = sets::SetSnapshot::open(indexPath, marker, sets::labelEntryHoldsSet(st, indexPath));
        if (!set) {
            st.ui.messageBox(marker.missingText(LangMsg(st, 91) + QLatin1Char(' ') + sets::markerPathFor(indexPath)));
            return;
        }
        common::ShowNotice(st, set->notice());
        header = set->header();
        // Its lines are laid out otherwise: read as they are, they would pass for damage.
        if (common::isOlderLayout(header.SetStamp)) {
            st.ui.messageBox(sets::olderLayoutNotice(indexPath));
            return;
        }
        sets::checkSetHeader(header, indexPath);
        count = set->markerCount();
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    // A set without markers ends quietly, with nothing printed.
    if (count <= 0)
        return;
    // Counts above the 32-bit range are capped at its maximum, because the progress and the
    // listing count in qint32.
    const auto markers = static_cast<qint32>(std::min<qint64>(count, std::numeric_limits<qint32>::max()));

    lblWait->setVisible(true);
    showProgress(0, markers);
    // One pass of events lets a Cancel pressed now stop the listing before the printer is touched.
    QCoreApplication::processEvents();
    if (m_cancel)
        return;

    try {
        rsProd->setIndex(QStringLiteral("ProdIdx"));
        rsProd->Seek(QStringLiteral("="), header.SetProd);
        if (rsProd->NoMatch()) {
            st.ui.messageBox(LangMsg(st, 89));
            return;
        }
        rsStyle->setIndex(QStringLiteral("StyleIdx"));
        // The style is sought by SetPoint made into a whole 16-bit number.
        rsStyle->Seek(QStringLiteral("="), static_cast<double>(common::toWhole<qint16>(header.SetPoint)));
        if (rsStyle->NoMatch()) {
            st.ui.messageBox(LangMsg(st, 93));
            return;
        }
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }

    const QString queue = st.printers().currentPrinter();
    if (queue.isEmpty()) {
        // Without a printer the document would go nowhere while the listing looked done.
        common::ShowErrorBox(st, PelkError(kPrinterError, QStringLiteral("No printer is installed.")));
        return;
    }
    // A printer factory on the state, when one is set, supplies the printer object; otherwise a Qt
    // printer is made for the queue and given the index file's name.
    const std::shared_ptr<platform::PrinterObject> printer =
        st.PrinterObjectFor ? st.PrinterObjectFor(queue)
                            : std::shared_ptr<platform::PrinterObject>(
                                  platform::makeQtPrinter(st.AppDir, {queue, {}}, QFileInfo(indexPath).fileName()));
    ListingPrinter out(*printer);
    // A printer that refuses letter paper gets three messages (the number 380, its description and
    // a closing text), and nothing is printed.
    if (!out.setUpLetter()) {
        st.ui.messageBox(LangMsg(st, 604) + QStringLiteral(" - ") + QString::number(kInvalidPropertyValue));
        st.ui.messageBox(LangMsg(st, 605) + QStringLiteral(" - ") + common::errorDescription(kInvalidPropertyValue));
        st.ui.messageBox(LangMsg(st, 471));
        return;
    }

    const sets::SummaryWords words{st.CapCopies, st.CapFrm, st.CapTo, st.CapInc, st.CapLev};
    try {
        out.begin();
        // Each callback moves the bar, lets events run and returns false once Cancel has set
        // m_cancel, which makes listSet report the listing as incomplete.
        const bool complete = listSet(out, set->index(), set->markers(), header.SetLines, markers, words, [&](qint32 k) {
            showProgress(k, markers);
            // Cancel can be pressed only while window events run.
            QCoreApplication::processEvents();
            return !m_cancel;
        });
        // A complete listing ends the document so it prints; an incomplete one is discarded with
        // killDoc.
        if (complete)
            printer->endDoc();
        else
            printer->killDoc();
    } catch (const PelkError &e) {
        printer->killDoc();
        common::ShowErrorBox(st, e);
    } catch (const platform::PrinterError &e) {
        printer->killDoc();
        common::ShowErrorBox(st, PelkError(kPrinterError, QString::fromStdString(e.what())));
    }
}

// Both values are worked out in 64 bits, because done times 100 overflows qint32 for large counts.
// Done 3 of 8 in a 200-pixel area gives 300/8 = 37% and 600/8 = 75 pixels.
void frmprtst::showProgress(qint32 done, qint32 count)
{
    const qint64 percent = count > 0 ? qint64(done) * 100 / count : 0;
    const qint64 width = count > 0 ? qint64(PicProgress->width()) * done / count : 0;
    m_bar->setGeometry(0, 0, static_cast<int>(width), PicProgress->height());
    txtPercent->setText(QString::number(percent) + QLatin1Char('%'));
    txtPercent->repaint();
    PicProgress->repaint();
}

// While a listing runs, Cancel only sets m_cancel, which the progress callback reads. Otherwise it
// closes the database and then the screen.
void frmprtst::cmdCan_Click()
{
    if (m_running) {
        m_cancel = true;
        return;
    }
    if (m_closing)
        return;
    common::BusyPointer busy;
    closeDatabase();
    m_closing = true;
    picker->setClosing(true);
    close();
}

void frmprtst::cmdSetup_Click()
{
    // No caller named: the dialog changes the stored default label printer and answers no
    // window; the listing keeps printing on the current printer.
    st.windows.show(st, QStringLiteral("PrtSetup"), {{QStringLiteral("lblFrom"), QString()}});
}

void frmprtst::closeEvent(QCloseEvent *event)
{
    // A listing under way stops first; the screen closes once it has unwound.
    if (m_running) {
        m_cancel = true;
        event->ignore();
        return;
    }
    // From here on, the picker and the handlers that check m_closing no longer act on the screen.
    m_closing = true;
    picker->setClosing(true);
    QWidget::closeEvent(event);
}

// The recordsets go before the database they were opened from. Cancel and the destructor both call
// this, and a failed close is ignored either way.
void frmprtst::closeDatabase()
{
    rsProd.reset();
    rsStyle.reset();
    try {
        MainDb.Close();
    } catch (const PelkError &) {
        // A failure to close changes nothing for the screen.
    }
}

void registerListingWindow(common::WorkWindows &windows)
{
    // Each request for "frmprtst" builds a new listing screen over the shared state.
    windows.registerWindow(QStringLiteral("frmprtst"), [](common::AppState &s) { return new frmprtst(s); });
}

} // namespace batchprint
