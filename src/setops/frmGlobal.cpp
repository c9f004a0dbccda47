/*
 * Shows one set's stored header read only and, on Accept, either fills the set or mirrors it. The
 * constructor lays out the controls, opens the product, style and settings tables and takes the
 * mirror settings. Form_Activate then sets the captions, and showStoredSet finds the set's index
 * and marker files, records what it saw of them and reads the header into the labels and m_header.
 * Each refusal on that path shows a message and closes through closeLater. Accept writes through
 * writeShownSet with ExpandFill when lblGlobal reads "Global" and GlobMirror otherwise, both
 * working from the set as seen at activation.
 */
#include "setops/frmGlobal.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "common/WorkWindows.h"
#include "setops/ChangeSetRules.h"
#include "setops/GlobalOps.h"
#include "sets/GetSetRules.h"
#include "sets/MarkerFile.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace setops {

using common::LangMsg;
using common::PelkError;

frmGlobal::frmGlobal(common::AppState &state, QWidget *parent) : SetWindow(state, parent)
{
    setObjectName(QStringLiteral("frmGlobal"));
    layOut();
    Form_Load();
}

frmGlobal::~frmGlobal() = default;

void frmGlobal::layOut()
{
    setFixedSize(common::twipsToPx(9600), common::twipsToPx(3600));
    const QFont labelFont = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    layOutStoredHeader(labelFont);
    lblGlobal = placeLabel("lblGlobal", labelFont, 6500, 120, 1000);
    // Kept hidden; fillMode reads its text as the mode word.
    lblGlobal->setVisible(false);
    lblWait = placeLabel("lblWait", labelFont, 120, 2700, 3600);
    // Hidden here; Accept hands it to writeShownSet.
    lblWait->setVisible(false);

    cmdAccept = placeButton("cmdAccept", labelFont, 5700, 2100);
    CmdCancel = placeButton("CmdCancel", labelFont, 5700, 2640);
    connect(cmdAccept, &QPushButton::clicked, this, &frmGlobal::cmdAccept_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmGlobal::CmdCancel_Click);
    common::cancelOnEscape(this, [this] { CmdCancel_Click(); });
}

void frmGlobal::closeLater()
{
    // Refusals come from Activate: the window goes once the handler has returned.
    m_closing = true;
    QTimer::singleShot(0, this, [this] { close(); });
}

// Exact, case-sensitive match: "global" or "Global " selects mirroring.
bool frmGlobal::fillMode() const { return lblGlobal->text() == QLatin1String("Global"); }

void frmGlobal::Form_Load()
{
    common::BusyPointer busy;
    try {
        MainDb.Open(common::paths::resolve(st.AppDir, QLatin1String(common::db::Database::FileName)));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
        rsDeflt = common::db::OpenSettingsRow(MainDb);
        // Without a settings row, Mirror keeps its default values; each flag is true only when its
        // column holds exactly 1.
        if (!rsDeflt->NoMatch()) {
            Mirror.separator = mirrorSeparator(rsDeflt->value(QStringLiteral("DMirr")).toString());
            Mirror.doubleSidedOff = rsDeflt->value(QStringLiteral("DmirDbl")).toInt() == 1;
            Mirror.blankRule = rsDeflt->value(QStringLiteral("DBlank")).toInt() == 1;
        }
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        // Form_Load runs inside the constructor, so the close must wait for the event loop.
        closeLater();
    }
}

void frmGlobal::SetCaptions()
{
    setWindowTitle(LangMsg(st, fillMode() ? 265 : 35));
    lblNme->setText(LangMsg(st, 62));
    lblDesc->setText(LangMsg(st, 63));
    lblProd1->setText(LangMsg(st, 64));
    lblFont1->setText(LangMsg(st, 74));
    lblPstyle->setText(LangMsg(st, 65));
    lblLns->setText(LangMsg(st, 66));
    lblJst->setText(LangMsg(st, 69));
    cmdAccept->setText(LangMsg(st, 369));
    CmdCancel->setText(LangMsg(st, 370));
    lblWait->setText(LangMsg(st, 291));
}

void frmGlobal::Form_Activate()
{
    common::BusyPointer busy;
    SetCaptions();
    // The separator is added before showStoredSet joins this folder with the file name.
    st.CfgDataDir = common::paths::withTrailingSep(st.CfgDataDir);
    showStoredSet();
}

void frmGlobal::showStoredSet()
{
    const QString found = common::paths::findExisting(st.CfgDataDir, lblfilName->text());
    // Both a name that finds no file and an empty name are refused with message 90.
    if (found.isEmpty() || lblfilName->text().isEmpty()) {
        st.ui.messageBox(LangMsg(st, 90));
        return closeLater();
    }
    m_files.IdxPath = found;
    const sets::MarkerFileOf marker = sets::markerFileOf(found);
    if (!marker.found()) {
        // The marker name is built from the shown set name, ".m" and the last two characters of
        // the index path, e.g. a path ending "07" gives ".m07".
        st.ui.messageBox(marker.missingText(LangMsg(st, 91) + lblDNme->text() + QStringLiteral(".m") + found.right(2)));
        return closeLater();
    }
    m_files.MrkPath = marker.path;
    try {
        // Seen before it is read: Accept writes only while the set is still these files.
        m_seen = sets::seeSet(m_files);
        m_header = sets::readSetHeader(m_files.IdxPath);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return closeLater();
    }
    // "0" shows text 71, "1" shows 72, and anything else, empty included, shows 70.
    const QString just = m_header.SetJust.left(1);
    lblDDesc->setText(m_header.SetDsc);
    lblDProd->setText(QString::number(m_header.SetProd));
    lblDFont->setText(common::rtrimmed(m_header.SetFont));
    lblDStyle->setText(sets::singleText(m_header.SetPoint));
    lblDjust->setText(LangMsg(st, just == QLatin1String("0") ? 71 : just == QLatin1String("1") ? 72 : 70));
    lblDLine->setText(QString::number(m_header.SetLines));
    // Only a stored -1 counts as set.
    Lands = m_header.SetLand == -1 ? 1 : 0;
    DblSd = m_header.SetDbl == -1 ? 1 : 0;
    // The chooser's rule, for a set changed since the chooser read it; shown first, so that
    // the refusal stands beside the header it refuses.
    if (const auto refusal = sets::acceptRefusal(lblGlobal->text(), lblfilName->text(), m_header.SetLines)) {
        st.ui.messageBox(LangMsg(st, *refusal));
        return closeLater();
    }

    rsProd->setIndex(QStringLiteral("ProdIdx"));
    // The product is sought by its number; with no match the product name stays empty.
    rsProd->Seek(QStringLiteral("="), m_header.SetProd);
    lblProdNme->setText(rsProd->NoMatch() ? QString() : storedProductText(*rsProd));
    const auto style = sets::getstyle(*rsStyle, lblDStyle->text());
    lblStylDesc->setText(style ? sets::pointRowText(style->PointSiz, style->Desc) : QString());
    // Reached only once every check above has passed.
    st.ExistingSet = -1;
}

void frmGlobal::cmdAccept_Click()
{
    // Accept does nothing while closing or before activation has finished.
    if (m_closing || !m_activated)
        return;
    st.CurSetName = lblDNme->text();
    const auto written = writeShownSet(lblWait, [this] {
        return fillMode() ? ExpandFill(st, m_seen, *rsProd, *rsStyle, m_header)
                          : GlobMirror(st, m_seen, Mirror, m_header);
    });
    // When writeShownSet gives nothing, the window stays open.
    if (!written)
        return;
    m_closing = true;
    close();
}

void frmGlobal::CmdCancel_Click()
{
    // Nothing is written; the closing flag stops any further handlers.
    m_closing = true;
    close();
}

} // namespace setops
