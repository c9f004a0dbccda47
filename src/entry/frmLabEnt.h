#pragma once

#include "common/SetRecords.h"
#include "entry/LabEntLayout.h"
#include "entry/LineTools.h"
#include "platform/TextMeasure.h"
#include "sets/SerialFields.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollBar;

namespace common {
struct AppState;
}
namespace sets {
class MarkerStore;
}

namespace entry {

// The label entry window: the marker in the edit grid over a picture of the label, the
// markers before it in preview slots laid out like the stock, and the commands that store,
// alter, insert, delete and browse the markers of the open set. It opens on the set that
// the opener left open (files 1 and 2, SetHdr, LabLines) and closes it again.
class frmLabEnt : public QWidget {
    Q_OBJECT
public:
    // The opening; rsProd of the hand-over must be on the set's product row.
    frmLabEnt(common::AppState &st, const common::LabelEntryHandOver &handOver, QWidget *parent = nullptr);
    ~frmLabEnt() override;

    // Controls, named as the other windows and the tests address them.
    QMenuBar *menuBar;
    QMenu *MnuFunct, *MnuSetEdit, *MnuSetUtil, *MnuSetAdd1, *MnuDupRev, *MnuHelp, *MnuSetExit;
    QAction *MnuDupLne, *MnuDubLab, *MnuSetAlt, *MnuSetIns, *MnuSetDel, *MnusetRange, *MnuSetSer, *MnuSetRep,
        *MnuSetMov, *MnuSetCop, *MnuSetSave, *MnusetPrt, *MnuSetNum, *MnuSetalpha, *MnuDrStndr, *MnuDrOther,
        *Mnudsh99, *MnuGraphics, *Mnudsh98, *MnuSetUp, *MnuIndx, *MnuSrch, *MnuExit1;
    QWidget *client; // the inner area below the menu bar
    QLabel *lblSleeve, *lblNxtLab, *lblNxtCop, *lbltxtSid, *lblDspl, *lblPrdPts, *lblTotLab, *lblType, *lblReturn,
        *lblNcopies, *lblDisplaySer;
    QScrollBar *VscrLab;
    QPushButton *cmdOk, *cmdExit, *CmdPrint, *cmdDupLn, *cmdAdd1, *cmdFil, *cmdRev, *cmdCopy, *cmdDupLab,
        *cmdDupRev, *cmdAddrght, *cmdSerDne;
    std::array<QPushButton *, 4> CmdCon;
    std::vector<QLineEdit *> txtLab;
    std::vector<QFrame *> ShpLab;
    std::vector<QLabel *> lblLabNo, lblLabCop, lblLabSer, lblLab, lblLabSid;
    std::vector<QFrame *> linlab;

    int HelpContextID = 0;
    // Set when a newer label entry took the open set over: closing leaves the set alone.
    bool superseded = false;
    // Set when the settings row could not be read at opening: the window closes at once, as
    // its placeholders and modes would be guesses.
    bool settingsUnread = false;

    // Window state.
    int EntryMode = 0;
    qint16 NotQuickSet = -1;
    qint16 SlotCount = 0;
    qint16 PrevSlot = 0;
    qint32 LineTwips = 0;
    qint16 DblSided = 0, Landscape = 0;
    QString MirrorChar = QStringLiteral("/");
    quint8 MirrorBlank = 0, MirrorDbl = 0;
    QString SerNumChar = QStringLiteral("$"), SerAlphaChar = QStringLiteral("!");
    QString CapName;
    std::array<qint16, 3> SerTypes{};
    qint16 ScrollShows = -1, ScrollFocused = 0, SerDetailShown = 0;
    qint16 LinesPerSide = 0;
    // The grid's lines, both sides: the window's own, whatever a later opening writes into the
    // program state.
    qint16 LabLines = 0;
    LabEntLayout Layout;

    // The marker store over the open set; the window shows what it produces.
    sets::MarkerStore &store() { return *m_store; }

    // Public operations of the window.
    void ResizeHeader(int height, int width);
    void LoadCaptions();
    void AlphaNumSet();
    void DupRevSet();
    void AlterLab(int Labindex);
    // The opener's part after the opening: the constant buttons and the Save command.
    void applyHandOver(const common::LabelEntryHandOver &handOver);
    // The one way a dialog hands a marker back: the return word and CurMrk, then the focus
    // to the first grid line, whose GotFocus shows the marker.
    Q_INVOKABLE void handBack(const QString &returnWord, qint32 curMrk);
    // A dialog that hands back through the return word clears it whenever it closes.
    void clearReturnWord();

    // Handlers.
    void Form_Activate();
    void cmdOk_Click();
    void cmdSerDne_Click();
    void MnuSetAlt_Click();
    void MnuSetIns_Click();
    void MnuSetDel_Click();
    void MnuSetSave_Click();
    void txtLab_GotFocus(int Index);
    // False when the key is refused.
    bool txtLab_KeyPress(int Index, QChar key, bool enter);
    void VscrLab_GotFocus();
    void VscrLab_LostFocus();
    void VscrLab_Change();
    void VscrLab_Scroll();
    void lblSleeve_MouseDown(QPoint at);
    void lblLab_DblClick(int Index);
    void lblLabSer_Click(int Index); // lblLabCop alike
    void lblDisplaySer_Click();

    // The line tools, the dialogs they open and the commands that hand the set on.
    void cmdDupLn_Click();
    void cmdDupLab_Click();
    void cmdDupRev_Click();
    void cmdAdd1_Click();
    void cmdAddrght_Click();
    void cmdFil_Click();
    void cmdRev_Click();
    void CmdCon_Click(int Index);
    void cmdCopy_Click();
    void CmdPrint_Click();
    void MnuSetMode_Click(QAction *clicked, QAction *other);
    // The previous marker's lines as its preview slot shows them; empty for marker 1.
    QStringList previousCaptions() const;

    // Shows the store's display in the grid, the preview and the counters.
    void render();
    // ShowMarker through the store, then render. Where the markers were renumbered since the
    // grid's marker was shown, a marker that cannot be read leaves the grid on the new marker
    // after the last rather than on the one shown before. False when marker n was not shown.
    bool showMarker(qint32 n, bool renumbered = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void readSettings(common::AppState &st);
    void layOutGrid(const QString &fontName, double fontPoints, int align);
    void storeNow();
    void pullDisplay();
    // Puts the caret in a grid line and makes it the current line even when no FocusIn comes.
    void focusLine(int index);
    void hideDetail();
    void RefreshScrollMax();
    // The markers the scroll bar runs over, into MrkTotal. A set that cannot be counted is said
    // once, and the scroll bar then shows nothing until it takes the focus again.
    bool countForScrolling();
    // The set's files, opened again when a failed reopening left them closed (setFilesOpenAgain).
    bool setOpen();
    void setScrollRange(int maximum);
    void focusDialogButton(const QString &window, const QString &button);
    QStringList gridLines() const;
    void connectTools();
    void runTool(ToolNext next);
    // Runs a tool over the grid's texts, puts them back into the grid and acts on the result.
    void applyTool(const std::function<ToolNext(QStringList &grid)> &tool);

    common::AppState &st;
    std::unique_ptr<sets::MarkerStore> m_store;
    std::unique_ptr<platform::PrinterTextMeasure> m_measure;
    sets::SerialPlaceholders m_placeholders;
    bool m_closing = false;
    int m_gotFocusRuns = 0;
};

// Sets st.OpenLabelEntry to open the label entry window, and registers it as "frmLabEnt".
void registerEntryWindows(common::AppState &st);

} // namespace entry
