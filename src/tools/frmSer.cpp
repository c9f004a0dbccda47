/*
 * Runs the serialisation dialog on top of label entry: up to three rows of From, To, Inc and Level
 * boxes, one per serial field. setUpRows fills and shows the rows each time SetSer opens the
 * dialog. An event filter screens keys and focus in every box, and per-box checks apply the
 * SerRules box rules. Accept and Cancel both read the shown rows, walk them with serAccept or
 * serCancel, put the settled text back, and write the groups into MrkIdx and label entry's
 * summary. Every close runs closeEvent, which sets m_closing and presses label entry's cmdSerDne
 * once through handBack.
 */
#include "tools/frmSer.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "entry/EntryDialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tools {

using common::placeTwips;

namespace {

const QString kWindowName = QStringLiteral("frmSer");

// Null when label entry is not loaded or is hidden, and every write to it is then skipped.
QWidget *labelEntry(common::AppState &st)
{
    QWidget *w = st.windows.loaded(QStringLiteral("frmLabEnt"));
    return w && w->isVisible() ? w : nullptr;
}

} // namespace

frmSer::frmSer(common::AppState &st)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), st(st)
{
    setObjectName(kWindowName);
    // Closing destroys the dialog, so everything a close must do happens inside closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    // The help context is read when help is asked for, so the value Form_Activate sets later is
    // the one used.
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    setFixedSize(common::twipsToPx(6465), common::twipsToPx(2820));
    // Its designed place is measured from the main window's inside, as label entry's is.
    common::placeInMainWindow(this, 4830, 1965);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    setAutoFillBackground(true);
    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const QFont rowFont = common::screenFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    setFont(bold);

    auto heading = [this](const char *name, int left, int width) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        placeTwips(l, left, 240, width, 255);
        return l;
    };
    // Centred over the boxes below them.
    lblFrom = heading("lblFrom(0)", 2220, 675);
    lblTo = heading("lblTo(0)", 3180, 675);
    lblInc = heading("lblInc(0)", 4080, 795);
    lblLev = heading("lblLev(0)", 5220, 915);

    // The row tops are 420 twips apart. The first row's label starts further left, and each
    // label's width puts its right edge at 2040, just left of the From boxes at 2160.
    const int tops[3] = {480, 900, 1320};
    const int serLeft[3] = {120, 240, 240};
    m_checks = new common::FieldChecks(this);
    for (int i = 0; i < 3; ++i) {
        lblSer[i] = new QLabel(this);
        lblSer[i]->setObjectName(QStringLiteral("lblSer(%1)").arg(i));
        lblSer[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeTwips(lblSer[i], serLeft[i], tops[i], 2040 - serLeft[i], 360);
        // A hidden holder of the field's type number, set by setUpRows and read back by rows().
        lbltype[i] = new QLabel(this);
        lbltype[i]->setObjectName(QStringLiteral("lbltype(%1)").arg(i));
        lbltype[i]->hide();
        // The lambda takes i by reference, which holds because it runs only within this iteration.
        auto box = [&](const char *name, int left, int width) {
            auto *b = new QLineEdit(this);
            b->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
            b->setFont(rowFont);
            placeTwips(b, left, tops[i], width, 360);
            // Routes the box's key and focus events through eventFilter.
            b->installEventFilter(this);
            return b;
        };
        txtFrom[i] = box("txtFrom", 2160, 795);
        txtTo[i] = box("txtTo", 3120, 795);
        txtInc[i] = box("txtInc", 4080, 795);
        txtLev[i] = box("txtLev", 5460, 435);
        txtLev[i]->setMaxLength(1);
        // rows() lists only shown rows, so value(i) gives a default, numeric row for a hidden one.
        for (QLineEdit *b : {txtFrom[i], txtTo[i]})
            m_checks->add(b, [this, b, i] {
                b->setText(fromToLeft(b->text(), rows().value(i).type));
                return true;
            });
        m_checks->add(txtInc[i], [b = txtInc[i]] {
            b->setText(incLeft(b->text()));
            return true;
        });
        // Returning false refuses the box. The level rule is the only one that can, after showing
        // message 211.
        m_checks->add(txtLev[i], [this, b = txtLev[i]] {
            QString t = b->text();
            if (levLeft(t)) {
                b->setText(t);
                return true;
            }
            this->st.ui.messageBox(common::LangMsg(this->st, 211));
            return false;
        });
        // Only the first row shows until setUpRows says how many fields there are.
        showRow(i, i == 0);
        setTabOrder(txtFrom[i], txtTo[i]);
        setTabOrder(txtTo[i], txtInc[i]);
        setTabOrder(txtInc[i], txtLev[i]);
        if (i > 0)
            setTabOrder(txtLev[i - 1], txtFrom[i]);
    }

    cmdAccept = new QPushButton(this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    placeTwips(cmdAccept, 300, 2280, 1695, 375);
    cmdcan = new QPushButton(this);
    cmdcan->setObjectName(QStringLiteral("cmdcan"));
    placeTwips(cmdcan, 2220, 2280, 1725, 375);
    for (QPushButton *b : {cmdAccept, cmdcan}) {
        b->setAutoDefault(false);
        // A click leaves the focus in its box, so the box's own rule runs once, in the
        // button's handler, before the rows are checked.
        b->setFocusPolicy(Qt::TabFocus);
    }
    setTabOrder(txtLev[2], cmdAccept);
    setTabOrder(cmdAccept, cmdcan);
    connect(cmdAccept, &QPushButton::clicked, this, [this] { cmdAccept_Click(); });
    connect(cmdcan, &QPushButton::clicked, this, [this] { cmdcan_Click(); });
    // The watch's callback presses Cancel unless Accept has already succeeded or a close is under
    // way.
    new common::DeactivationWatch(this, st.ui, [this] {
        if (!Accepted && !m_closing)
            cmdcan->click();
    });

    SetCaptions();
    txtFrom[0]->setFocus(Qt::OtherFocusReason);
}

void frmSer::SetCaptions()
{
    setWindowTitle(common::LangMsg(st, 200));
    lblFrom->setText(common::LangMsg(st, 201));
    lblTo->setText(common::LangMsg(st, 202));
    lblInc->setText(common::LangMsg(st, 203));
    lblLev->setText(common::LangMsg(st, 204));
    for (int i = 0; i < 3; ++i)
        lblSer[i]->setText(common::LangMsg(st, 205 + i));
    cmdAccept->setText(common::LangMsg(st, 208));
    cmdcan->setText(common::LangMsg(st, 410));
}

void frmSer::setUpRows(int noSer, const std::array<qint16, 3> &serType, int recProc)
{
    // Alter mode is RecProc 1 only.
    m_alter = recProc == 1;
    // Cleared each time, so a dialog set up again can again be cancelled by the deactivation
    // watch.
    Accepted = false;
    const std::array<sets::SerialGroup, 3> stored = sets::serialGroups(st.MrkIdx);
    for (int i = 0; i < 3; ++i) {
        const bool shown = i < noSer;
        showRow(i, shown);
        if (!shown)
            continue;
        const bool numeric = serType[static_cast<size_t>(i)] == sets::kSerialNumeric;
        lbltype[i]->setText(QString::number(serType[static_cast<size_t>(i)]));
        const sets::SerialGroup &g = stored[static_cast<size_t>(i)];
        // Letter fields show a stored character code as its character.
        auto valueText = [numeric](qint16 v) { return numeric ? QString::number(v) : QString(QChar(v)); };
        // A stored group with level 0 counts as unset, so its boxes start empty even in alter
        // mode.
        if (m_alter && g.Lev != 0) {
            txtFrom[i]->setText(valueText(g.From));
            txtTo[i]->setText(valueText(g.To));
            txtInc[i]->setText(QString::number(g.Inc));
            txtLev[i]->setText(QString::number(g.Lev));
        } else {
            for (QLineEdit *b : {txtFrom[i], txtTo[i], txtInc[i], txtLev[i]})
                b->clear();
        }
        // Numeric boxes take four characters. Letter boxes take one letter, with two characters of
        // increment such as "-2".
        txtFrom[i]->setMaxLength(numeric ? 4 : 1);
        txtTo[i]->setMaxLength(numeric ? 4 : 1);
        txtInc[i]->setMaxLength(numeric ? 4 : 2);
    }
    // In alter mode Enter presses Accept, as eventFilter does.
    cmdAccept->setDefault(m_alter);
    txtFrom[0]->setFocus(Qt::OtherFocusReason);
}

void frmSer::showRow(int i, bool shown)
{
    const std::array<QWidget *, 5> row{lblSer[i], txtFrom[i], txtTo[i], txtInc[i], txtLev[i]};
    for (QWidget *w : row) {
        w->setVisible(shown);
        // Disabling matters as much as hiding, because shownRows counts rows by the enabled state
        // of txtFrom.
        w->setEnabled(shown);
    }
}

int frmSer::shownRows() const
{
    int n = 0;
    // Counting stops at the first disabled row, so the shown rows must form a prefix, as setUpRows
    // keeps them.
    while (n < 3 && txtFrom[n]->isEnabled())
        ++n;
    return n;
}

QList<SerRow> frmSer::rows() const
{
    QList<SerRow> out;
    // A type text of 1 reads as numeric, and any other as letters.
    for (int i = 0; i < shownRows(); ++i)
        out.append(SerRow{txtFrom[i]->text(), txtTo[i]->text(), txtInc[i]->text(), txtLev[i]->text(),
                          lbltype[i]->text().toInt() == 1 ? sets::kSerialNumeric : sets::kSerialAlpha});
    return out;
}

void frmSer::putRows(const QList<SerRow> &rows)
{
    // Writes the texts only; visibility and the type labels stay as they are.
    for (int i = 0; i < rows.size() && i < 3; ++i) {
        txtFrom[i]->setText(rows[i].From);
        txtTo[i]->setText(rows[i].To);
        txtInc[i]->setText(rows[i].Inc);
        txtLev[i]->setText(rows[i].Lev);
    }
}

int frmSer::rowOf(const QObject *box) const
{
    for (int i = 0; i < 3; ++i)
        if (box == txtFrom[i] || box == txtTo[i] || box == txtInc[i] || box == txtLev[i])
            return i;
    // Anything that is not a row box, null included, gives -1.
    return -1;
}

QLineEdit *frmSer::boxOf(int row, SerBox box) const
{
    switch (box) {
    case SerBox::From:
        return txtFrom[row];
    case SerBox::To:
        return txtTo[row];
    case SerBox::Inc:
        return txtInc[row];
    case SerBox::Lev:
        break;
    }
    // Lev, and any other value, maps to the level box.
    return txtLev[row];
}

void frmSer::settleFocusedBox()
{
    // Cancel applies the focused box's rule without its message; a level outside the map
    // is left for Cancel's walk, which resets the row.
    auto *box = qobject_cast<QLineEdit *>(focusWidget());
    // With the focus on a button or nowhere, rowOf gives -1 and nothing changes.
    const int row = rowOf(box);
    if (row < 0)
        return;
    if (box == txtInc[row])
        box->setText(incLeft(box->text()));
    else if (box == txtLev[row] && box->text().isEmpty())
        box->setText(QStringLiteral("1"));
    else if (box != txtLev[row])
        box->setText(fromToLeft(box->text(), rows().value(row).type));
}

void frmSer::Form_Activate() { HelpContextID = 8; }

void frmSer::changeEvent(QEvent *event)
{
    // Each activation sets the help context to 8 again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    QWidget::changeEvent(event);
}

void frmSer::cmdAccept_Click()
{
    // Ignored once closeEvent has run, so a press that comes during a close writes nothing.
    if (m_closing)
        return;
    // The focused box's own rule first, as leaving it would.
    if (QWidget *box = focusWidget(); box && rowOf(box) >= 0 && !m_checks->runCheck(box))
        return;
    // Works on a copy, so the increments serAccept settles can be shown with putRows whether or
    // not a row is refused.
    QList<SerRow> r = rows();
    const SerAcceptResult result = serAccept(r);
    putRows(r);
    // Rows that passed are written even on a refusal, and the later groups keep their stored
    // values.
    writeSerialGroups(st.MrkIdx, result.passed, false);
    if (result.refusal) {
        st.ui.messageBox(common::LangMsg(st, result.refusal->message));
        if (result.refusal->focus)
            boxOf(result.refusal->row, *result.refusal->focus)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set before close, so the deactivation watch does not press Cancel on the way out.
    Accepted = true;
    // writeBack writes again with zeroRest, so groups past the shown rows are overwritten with
    // default groups.
    writeBack(r, result.passed);
    close();
}

void frmSer::cmdcan_Click()
{
    if (m_closing)
        return;
    // Cancel always writes, with each refused row at its defaults.
    writeCancelled();
    close();
}

void frmSer::writeCancelled()
{
    // The focused box's rule runs first, so a box left empty there gets its default instead of the
    // whole row being reset by serCancel.
    settleFocusedBox();
    QList<SerRow> r = rows();
    const QList<sets::SerialGroup> groups = serCancel(r);
    putRows(r);
    writeBack(r, groups);
}

void frmSer::writeBack(const QList<SerRow> &rows, const QList<sets::SerialGroup> &groups)
{
    writeSerialGroups(st.MrkIdx, groups, true);
    // The summary is written only when label entry is visible and has lblNxtCop.
    if (QWidget *w = labelEntry(st))
        if (auto *nxtCop = w->findChild<QLabel *>(QStringLiteral("lblNxtCop")))
            nxtCop->setText(
                serSummary(st.MrkIdx.MrkCopies, rows, {st.CapCopies, st.CapFrm, st.CapTo, st.CapInc, st.CapLev}));
}

void frmSer::closeEvent(QCloseEvent *event)
{
    // Closed from outside the program's own paths (a window manager's close button): written
    // as Cancel writes, and this close goes on, since Qt skips a close started inside it.
    if (!m_closing && event->spontaneous())
        writeCancelled();
    // Set before the base handler and handBack, so from here on Accept, Cancel and the
    // deactivation watch do nothing.
    m_closing = true;
    QWidget::closeEvent(event);
    // Runs on every close path; m_handedBack limits it to one press.
    handBack();
}

void frmSer::handBack()
{
    if (m_handedBack)
        return;
    // Marked before label entry is looked up, so a missing label entry is not retried on a later
    // close.
    m_handedBack = true;
    QWidget *w = labelEntry(st);
    auto *done = w ? w->findChild<QPushButton *>(QStringLiteral("cmdSerDne")) : nullptr;
    if (!done)
        return;
    done->setText(QStringLiteral("Ser"));
    // Pressed from code although hidden and disabled, as the store expects.
    done->setEnabled(true);
    done->click();
}

bool frmSer::eventFilter(QObject *watched, QEvent *event)
{
    const int row = rowOf(watched);
    if (row >= 0 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter is swallowed in every box and presses Accept only in alter mode.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_alter)
                cmdAccept->click();
            return true;
        }
        // A negative code means the key has no key-press code, and it goes on unfiltered.
        const int code = common::keyAscii(key);
        if (code >= 0) {
            // Returning true drops the key, so a refused character never reaches the box.
            if (watched == txtInc[row] && !incKeyAllowed(code))
                return true;
            if ((watched == txtFrom[row] || watched == txtTo[row]) && !fromToKeyAllowed(code, rows().value(row).type))
                return true;
        }
    } else if (row >= 0 && event->type() == QEvent::FocusIn) {
        // Arriving focus selects the box's text, and the event is consumed here.
        common::focusSelectingText(static_cast<QLineEdit *>(watched), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

frmSer *SetSer(common::AppState &st, qint16 NoSer, const std::array<qint16, 3> &SerType, int RecProc)
{
    // Opened from label entry, it stays above it.
    auto *w = qobject_cast<frmSer *>(st.windows.show(st, kWindowName, {}, entry::labelEntryWindow(st)));
    // Null when the registry did not give a frmSer.
    if (w)
        w->setUpRows(qBound<int>(1, NoSer, 3), SerType, RecProc);
    return w;
}

} // namespace tools
