/*
 * Chooses the default label printer stored in row 1 of tblPrt, and empties that row on request.
 * The free functions build the list lines, find the loaded default's position, and decide from the
 * shown line whether Accept writes anything. The dialog opens the database in Form_Load and lists
 * the non-fax printers, with the loaded default in lblDef. A click or double-click copies a line
 * into lblDef. Accept writes the device name when it changed, reloads the printer table, answers
 * the opening window and closes.
 */
#include "shell/PrtSetup.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/PrinterTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "platform/Printers.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace shell {

using namespace common;

QString printerListLine(const platform::PrinterInfo &printer)
{
    // For example port "LPT1:" and device "Labels" give "LPT1: Labels"; chooseDefaultPrinter
    // matches this exact text back to a printer.
    return printer.portName + QLatin1Char(' ') + printer.deviceName;
}

// Upper-casing first makes the test case-blind, so "Office Fax" and "fax-2" both count.
bool isFaxPrinter(const QString &deviceName) { return deviceName.toUpper().contains(QLatin1String("FAX")); }

QStringList printerListLines(const QList<platform::PrinterInfo> &installed)
{
    QStringList lines;
    for (const auto &p : installed)
        if (!isFaxPrinter(p.deviceName))
            lines << printerListLine(p);
    return lines;
}

qint16 loadedPrinterPosition(const std::optional<QList<platform::PrinterInfo>> &installed, const QString &dfltPrt,
                             qint16 winPrinterIndex)
{
    const QString wanted = dfltPrt.trimmed();
    // A negative position from positionOf counts as not found, and so do an unavailable printer
    // list and a blank stored name.
    if (installed && !wanted.isEmpty())
        if (const int i = platform::positionOf(*installed, wanted); i >= 0)
            return static_cast<qint16>(i);
    return winPrinterIndex;
}

DefaultPrinterChoice chooseDefaultPrinter(const std::optional<QList<platform::PrinterInfo>> &installed,
                                          const QString &shownLine, qint16 loadedPosition)
{
    // An empty line means the operator chose nothing: the stored default stays.
    if (shownLine.isEmpty() || !installed)
        return {};
    // The search runs over every installed printer, fax devices included, so a loaded fax default
    // shown in lblDef still matches. With two equal lines the first wins, and choosing the loaded
    // printer again returns changed as false.
    for (int i = 0; i < installed->size(); ++i)
        if (printerListLine((*installed)[i]) == shownLine)
            return {i != loadedPosition, (*installed)[i].deviceName};
    return {};
}

void sendPrinterAnswer(AppState &st, const QString &from, const QString &answer)
{
    // Only label printing takes an answer; the batch print screen never opens this dialog.
    if (from != QLatin1String("lab prt"))
        return;
    if (QWidget *w = st.windows.loaded(QStringLiteral("frmLabprt")))
        if (auto *label = w->findChild<QLabel *>(QStringLiteral("lblFromSetup")))
            label->setText(answer);
}

namespace {

void seekPrinterRow(db::Recordset &rs)
{
    rs.setIndex(QStringLiteral("RecIndx"));
    rs.Seek(QStringLiteral("="), 1);
}

} // namespace

void emptyPrinterRow(db::Recordset &rs)
{
    // Field 0 is the key. As n runs from 0 to 10, field 1 (the default printer) and the odd fields
    // 3 to 21 become empty, and the even fields 2 to 20 become -1.
    rs.setValue(0, 1);
    for (int n = 0; n <= 10; ++n) {
        if (n >= 1)
            rs.setValue(2 * n, -1);
        rs.setValue(2 * n + 1, QStringLiteral(""));
    }
}

void ClearPrinters(AppState &st)
{
    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(
        QStringLiteral("Are you sure you want to clear all printers in default file?"), MsgButtons::YesNo, MsgIcon::None, 2));
    if (st.MsgAnswer != vbYes)
        return;
    try {
        db::Database MainDb;
        MainDb.Open(st.AppDir + QString::fromLatin1(db::Database::FileName));
        auto rsPrt = MainDb.OpenRecordset(QStringLiteral("tblPrt"));
        seekPrinterRow(*rsPrt);
        if (rsPrt->NoMatch())
            rsPrt->AddNew();
        else
            rsPrt->Edit();
        emptyPrinterRow(*rsPrt);
        rsPrt->Update();
        // The printer slot table in the shared state is reloaded from the row just written.
        LoadPrinterTable(st, *rsPrt);
    } catch (const PelkError &e) {
        ShowErrorBox(st, e);
    }
}

PrtSetup *PrtSetup::load(AppState &st)
{
    auto *w = new PrtSetup(st);
    try {
        // Form_Load sets the wait cursor, so a failure inside it leaves that cursor for the catch
        // to restore. The dialog, never shown, is then deleted here.
        w->Form_Load();
    } catch (const PelkError &e) {
        QApplication::restoreOverrideCursor();
        ShowErrorBox(st, e);
        delete w;
        return nullptr;
    }
    return w;
}

PrtSetup::PrtSetup(AppState &state) : QDialog(nullptr), st(state)
{
    setObjectName(QStringLiteral("PrtSetup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPx(5520), twipsToPx(4200));

    const QFont font = screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    auto label = [&](const char *name, int left, int top, int width, int height) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(font);
        placeTwips(l, left, top, width, height);
        return l;
    };
    lblSelect = label("lblSelect", 240, 120, 5040, 285);
    lstPrt = new QListWidget(this);
    lstPrt->setObjectName(QStringLiteral("lstPrt"));
    lstPrt->setFont(screenFont(QStringLiteral("MS Sans Serif"), 8.25));
    placeTwips(lstPrt, 240, 420, 5040, 1950);
    lblDflt = label("lblDflt", 240, 2520, 5040, 285);
    lblDef = label("lblDef", 240, 2820, 5040, 345);
    lblDef->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lblDef->setAutoFillBackground(true);
    lblDef->setBackgroundRole(QPalette::Base);
    lblFrom = label("lblFrom", 240, 3600, 600, 285);
    // lblFrom stays hidden; it holds the name of the opening window, which sendPrinterAnswer reads
    // on Accept.
    lblFrom->hide();

    auto button = [&](const char *name, int left) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFont(font);
        placeTwips(b, left, 3420, 1575, 495);
        return b;
    };
    cmdAccept = button("cmdAccept", 960);
    cmdCancel = button("cmdCancel", 2985);
    // The list opens with no line chosen, so the focus starts on Accept.
    cmdAccept->setDefault(true);
    cmdAccept->setFocus();

    connect(lstPrt, &QListWidget::itemSelectionChanged, this, &PrtSetup::lstPrt_Click);
    connect(lstPrt, &QListWidget::itemDoubleClicked, this, &PrtSetup::lstPrt_DblClick);
    connect(cmdAccept, &QPushButton::clicked, this, &PrtSetup::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &PrtSetup::cmdCancel_Click);
}

void PrtSetup::LoadCaptions()
{
    setWindowTitle(LangMsg(st, 614));
    lblSelect->setText(LangMsg(st, 613));
    lblDflt->setText(LangMsg(st, 612));
    cmdAccept->setText(LangMsg(st, 208));
    cmdCancel->setText(LangMsg(st, 410));
}

void PrtSetup::Form_Load()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadCaptions();
    MainDb.Open(st.AppDir + QString::fromLatin1(db::Database::FileName));
    rsPrt = MainDb.OpenRecordset(QStringLiteral("tblPrt"));
    seekPrinterRow(*rsPrt);
    // A missing row reads as no stored default, so the position falls back to the remembered
    // current printer.
    const QString dfltPrt = rsPrt->NoMatch() ? QString() : rsPrt->value(1).toString();
    LoadedPrinterIndex = loadedPrinterPosition(st.printers().printers(), dfltPrt, st.WinPrinterIndex);
    FillPrinterList();
    QApplication::restoreOverrideCursor();
}

void PrtSetup::FillPrinterList()
{
    const auto installed = st.printers().printers();
    lstPrt->clear();
    lblDef->clear();
    // With no printer list, the list stays empty and lblDef blank. The position is range-checked
    // below because the fallback may be -1 or past the end.
    if (!installed)
        return;
    lstPrt->addItems(printerListLines(*installed));
    // The loaded default shows even when it is a fax device and so not listed.
    if (LoadedPrinterIndex >= 0 && LoadedPrinterIndex < installed->size())
        lblDef->setText(printerListLine((*installed)[LoadedPrinterIndex]));
}

void PrtSetup::lstPrt_Click()
{
    // itemSelectionChanged also fires when the list is cleared; with nothing selected, lblDef
    // keeps its text.
    const auto selected = lstPrt->selectedItems();
    if (!selected.isEmpty())
        lblDef->setText(selected.first()->text());
}

void PrtSetup::lstPrt_DblClick(QListWidgetItem *item)
{
    lblDef->setText(item->text());
    cmdAccept->click();
}

void PrtSetup::cmdAccept_Click()
{
    // m_accepting stops a second Accept from writing the row again while the first is still
    // running, for example a click delivered during processEvents.
    if (m_accepting)
        return;
    m_accepting = true;
    QPointer<PrtSetup> self(this);
    QString answer;
    try {
        seekPrinterRow(*rsPrt);
        const DefaultPrinterChoice choice = chooseDefaultPrinter(st.printers().printers(), lblDef->text(), LoadedPrinterIndex);
        if (choice.changed) {
            // With no row yet, make it as Clear Printers would, then set the default.
            if (rsPrt->NoMatch()) {
                rsPrt->AddNew();
                emptyPrinterRow(*rsPrt);
            } else {
                rsPrt->Edit();
            }
            rsPrt->setValue(1, choice.deviceName);
            rsPrt->Update();
            QApplication::processEvents();
            // processEvents can close the dialog, which deletes it; in that case none of its
            // members may be touched.
            if (!self)
                return;
            LoadPrinterTable(st, *rsPrt);
            answer = QStringLiteral("yes");
        }
    } catch (const PelkError &e) {
        // The pending AddNew or Edit is dropped and the flag reset, so the dialog stays open and
        // Accept can be tried again.
        if (rsPrt)
            rsPrt->CancelUpdate();
        ShowErrorBox(st, e);
        m_accepting = false;
        return;
    }
    // answer is "yes" only after a write; an unchanged choice sends "" to the label window.
    sendPrinterAnswer(st, lblFrom->text(), answer);
    m_accepting = false;
    // Closing through Cancel deletes the dialog, so this is the last use of its members.
    cmdCancel->click();
}

// Escape ends the same way, through the dialog's own reject.
void PrtSetup::cmdCancel_Click() { QDialog::reject(); }

} // namespace shell
