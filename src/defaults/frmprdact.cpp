/*
 * Shows every product from tblProd as one line in a list, whose first character is its mark: '*'
 * for active and ' ' for inactive. Form_Load fills the list in the order the settings row asks
 * for. Toggling (double-click or Space) and the activate-all and deactivate-all buttons only
 * change the list's text. Done reads each line's product code back from its last three characters
 * and writes the mark into that product's Active flag within one transaction. Cancel, Escape,
 * Enter and losing activation all close through cmdCan_Click without writing, and m_closing lets
 * only the first closing route through.
 */
#include "defaults/frmprdact.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace defaults {

using common::LangMsg;
using common::PelkError;
using common::placeTwips;

namespace {
// Help context put on the window each time it becomes active, in changeEvent.
constexpr int kHelpTopic = 34;
}

frmprdact::frmprdact(common::AppState &state, QWidget *parent) : QWidget(parent, Qt::Window), st(state)
{
    setObjectName(QStringLiteral("frmprdact"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    common::enableContextHelp(st, this);
    // The window and every control below are sized in twips; 8400 by 5520 twips is converted to
    // pixels once here.
    setFixedSize(common::twipsToPx(8400), common::twipsToPx(5520));

    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setFont(bold);
    lblInfo->setAlignment(Qt::AlignCenter);
    placeTwips(lblInfo, 120, 120, 8160, 285);

    lstProd = new QListWidget(this);
    lstProd->setObjectName(QStringLiteral("lstProd"));
    // A fixed-pitch font, so characters at the same position in each entry line up from line to
    // line.
    lstProd->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lstProd->setSelectionMode(QAbstractItemView::SingleSelection);
    placeTwips(lstProd, 120, 480, 8160, 3900);

    // Builds the four buttons of the bottom row, all 1815 by 495 twips at top 4560, with lefts
    // 2115 twips apart (120, 2235, 4350, 6465).
    auto button = [&](const char *name, int left) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFont(bold);
        placeTwips(b, left, 4560, 1815, 495);
        return b;
    };
    cmdok = button("cmdok", 120);
    cmdAct = button("cmdAct", 2235);
    cmdDeAct = button("cmdDeAct", 4350);
    cmdCan = button("cmdCan", 6465);
    // The default button: Enter in the list closes without saving.
    cmdCan->setDefault(true);

    // The filter sees the list's keys first, so Enter, Space and typed characters never reach the
    // list's own handling.
    lstProd->installEventFilter(this);
    connect(lstProd, &QListWidget::itemDoubleClicked, this, [this] { lstProd_Toggle(); });
    connect(cmdok, &QPushButton::clicked, this, &frmprdact::cmdok_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmprdact::cmdCan_Click);
    connect(cmdAct, &QPushButton::clicked, this, &frmprdact::cmdAct_Click);
    connect(cmdDeAct, &QPushButton::clicked, this, &frmprdact::cmdDeAct_Click);
    // Escape and losing activation both end in cmdCan_Click, which is why that method checks
    // m_closing before closing.
    common::cancelOnEscape(this, [this] { cmdCan_Click(); });
    new common::DeactivationWatch(this, st.ui, [this] { cmdCan_Click(); });
}

void frmprdact::Form_Load()
{
    // The busy pointer lasts until Form_Load returns, covering the whole table read.
    const common::BusyPointer busy;
    setWindowTitle(LangMsg(st, 333));
    cmdok->setText(LangMsg(st, 334));
    cmdCan->setText(LangMsg(st, 335));
    cmdAct->setText(LangMsg(st, 336));
    cmdDeAct->setText(LangMsg(st, 337));
    const QString active = LangMsg(st, 338);
    const QString inactive = LangMsg(st, 339);
    lblInfo->setText(QStringLiteral("* = ") + active + QStringLiteral("  ' ' = ") + inactive);

    // The database and rsProd are kept as members because cmdok_Click writes through the same
    // recordset later.
    MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
    rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
    auto rsDeflt = common::db::OpenSettingsRow(MainDb);
    // With no settings row these stay 0: description order, and the Desc_2 column.
    int sort = 0;
    int metric = 0;
    if (!rsDeflt->NoMatch()) {
        sort = rsDeflt->value(QStringLiteral("DftSort")).toInt();
        metric = rsDeflt->value(QStringLiteral("DftMetric")).toInt();
    }
    // Only DftSort 1 means code order; any other value gives description order, and the type-ahead
    // is told the same order as the list.
    m_codeOrder = sort == 1;
    m_search = TypeAhead(m_codeOrder);

    rsProd->setIndex(m_codeOrder ? QStringLiteral("ProdIdx") : QStringLiteral("ProdIdx2"));
    // DftMetric 0 picks Desc_2; any other value picks Desc_2m.
    const QString descColumn = metric == 0 ? QStringLiteral("Desc_2") : QStringLiteral("Desc_2m");
    // One entry per product row, in the chosen index's order; ProdCode is narrowed to qint16
    // before activationEntry builds the text.
    for (rsProd->MoveFirst(); !rsProd->IsEOF(); rsProd->MoveNext())
        lstProd->addItem(activationEntry(rsProd->value(QStringLiteral("Active")).toBool(),
                                         rsProd->value(QStringLiteral("Desc_1")).toString(),
                                         rsProd->value(descColumn).toString(),
                                         static_cast<qint16>(rsProd->value(QStringLiteral("ProdCode")).toInt())));
    // No row starts current or selected, so Space and double-click do nothing until the user picks
    // a row.
    lstProd->setCurrentRow(-1);
    lstProd->clearSelection();
}

QStringList frmprdact::entries() const
{
    // A copy of the entry texts in list order, as the type-ahead search and the save both read
    // them.
    QStringList out;
    for (int i = 0; i < lstProd->count(); ++i)
        out << lstProd->item(i)->text();
    return out;
}

void frmprdact::lstProd_Toggle()
{
    QListWidgetItem *item = lstProd->currentItem();
    // Toggling needs a current item that is also selected; Form_Load leaves neither.
    if (!item || !item->isSelected())
        return;
    QString t = item->text();
    // Only a leading ' ' becomes '*'; any other first character, '*' included, becomes ' '.
    t[0] = t.at(0) == QLatin1Char(' ') ? QLatin1Char('*') : QLatin1Char(' ');
    item->setText(t);
}

void frmprdact::lstProd_KeyPress(QChar key)
{
    // A key the type-ahead does not take leaves the current row alone; so does a search that
    // matches no row (-1).
    if (!m_search.key(key))
        return;
    const int row = m_search.match(entries());
    if (row >= 0)
        lstProd->setCurrentRow(row);
}

void frmprdact::markAll(QChar mark)
{
    const common::BusyPointer busy;
    for (int i = 0; i < lstProd->count(); ++i) {
        QString t = lstProd->item(i)->text();
        // The mark overwrites the first character whatever it was; nothing is written to the table
        // until Done.
        t[0] = mark;
        lstProd->item(i)->setText(t);
    }
}

void frmprdact::cmdok_Click()
{
    // Once a close has started, a second Done does nothing.
    if (m_closing)
        return;
    try {
        const common::BusyPointer busy;
        // The commit only runs after every entry has been written; a PelkError jumps past it.
        common::db::Transaction transaction(MainDb);
        // Seeking by code needs ProdIdx whatever order the list was shown in.
        rsProd->setIndex(QStringLiteral("ProdIdx"));
        for (const QString &entry : entries()) {
            // The code is the entry's last three characters, trimmed: an entry ending in " 68"
            // seeks product 68.
            rsProd->Seek(QStringLiteral("="), entry.right(3).trimmed().toInt());
            if (rsProd->NoMatch())
                continue; // deleted by the product program meanwhile
            rsProd->Edit();
            // Active is true exactly when the entry starts with '*'.
            rsProd->setValue(QStringLiteral("Active"), entry.startsWith(QLatin1Char('*')));
            rsProd->Update();
        }
        transaction.commit();
    } catch (const PelkError &e) {
        // Drops an edit left open by the failure; the return keeps the window open, so Done can be
        // tried again.
        if (rsProd)
            rsProd->CancelUpdate();
        common::ShowErrorBox(st, e);
        return;
    }
    m_closing = true;
    close();
}

void frmprdact::cmdCan_Click()
{
    if (m_closing)
        return;
    m_closing = true;
    close();
}

bool frmprdact::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstProd && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter closes without saving, matching cmdCan being the default button.
            cmdCan_Click();
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            lstProd_Toggle();
            return true;
        }
        // keyAscii gives a negative code for keys without a character, such as arrows, and those
        // go on to the list.
        const int code = common::keyAscii(key);
        if (code >= 0) {
            lstProd_KeyPress(QChar(code));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmprdact::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The help topic is set on every activation, not only the first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        setProperty("helpContext", kHelpTopic);
}

} // namespace defaults
