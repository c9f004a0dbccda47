#pragma once

#include "common/Database.h"
#include "defaults/DefaultsRules.h"

#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace common {
struct AppState;
}

namespace defaults {

// The product activation list: every label stock with a mark, switched on and off here and
// written into each product's Active flag on Done. Cancel, Escape, Enter and losing
// activation close it without writing.
class frmprdact : public QWidget {
    Q_OBJECT
public:
    explicit frmprdact(common::AppState &st, QWidget *parent = nullptr);

    QListWidget *lstProd;
    QLabel *lblInfo;
    QPushButton *cmdok, *cmdCan, *cmdAct, *cmdDeAct;

    QString SrchKeys() const { return m_search.keys(); }

    void Form_Load();
    void lstProd_Toggle();
    void lstProd_KeyPress(QChar key);
    void cmdAct_Click() { markAll(QLatin1Char('*')); }
    void cmdDeAct_Click() { markAll(QLatin1Char(' ')); }
    void cmdok_Click();
    void cmdCan_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void markAll(QChar mark);
    QStringList entries() const;

    common::AppState &st;
    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd;
    bool m_codeOrder = false;
    TypeAhead m_search{false};
    bool m_closing = false;
};

} // namespace defaults
