#pragma once

#include "common/Database.h"
#include "defaults/DefaultsSettings.h"
#include "platform/Printers.h"
#include "sets/PointRules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace common {
struct AppState;
}

namespace defaults {

// An active product as the file-entry combo and the printer tab list it.
struct ProductItem {
    qint16 code = 0;
    QString comboText;
    QString listText;
};

// The printer tab as loaded: slot 0 is the default label printer, slots 1 to 10 pair a
// printer with a product.
struct PrinterSlots {
    std::array<QString, 11> printers;
    std::array<QString, 11> products;
    QStringList offered; // the printer list, "None: Remove" last
};

// The printer tab at Accept; touched marks the slots the operator changed.
struct SlotEdit {
    std::array<QString, 11> printers;
    std::array<QString, 11> products;
    std::array<bool, 11> touched{};
};

// The entry of the printer list that empties a slot.
QString noneRemoveEntry();

// The tables the defaults editor reads and writes: the settings row, the printer row, the
// products and the point codes.
class DefaultsStore {
public:
    // Opens the program folder's database; PelkError when it cannot.
    explicit DefaultsStore(const QString &appDir);

    bool rowFound() const { return m_rowFound; }
    SettingsForm settings() const { return readSettings(m_rowFound ? m_deflt.get() : nullptr); }

    bool hasProduct(qint16 code);
    // The combo's text of a product; none when there is no such product.
    std::optional<QString> productComboText(qint16 code, int loadedMetric);
    // The active products, in code order or else part-number order.
    QList<ProductItem> activeProducts(bool codeOrder, int loadedMetric);

    // The point list's rows: every code but the printer fonts' 600 to 699.
    QStringList pointRows();
    std::optional<sets::StyleRow> style(const QString &pointText);

    // Reads the printer row into the program's slot table (a missing default label printer
    // becomes the system's), lists the installed printers and makes the default label
    // printer current.
    PrinterSlots loadSlots(common::AppState &st);

    // Accept once its checks have passed: both rows in one transaction, then a newly chosen
    // language is opened and a changed printer tab reloads the slot table. A language whose
    // file is missing keeps the loaded one. False when the rows could not be written; the
    // error has been shown and nothing is written.
    bool accept(common::AppState &st, const SettingsForm &form, const QString &loadedLang, const SlotEdit &edit,
                bool slotsChanged);

private:
    bool installed(const QString &printer) const;
    void writePrinterRow(const SlotEdit &edit);

    common::db::Database m_db;
    std::unique_ptr<common::db::Recordset> m_prod, m_style, m_deflt, m_prt;
    bool m_rowFound = false;
    std::optional<QList<platform::PrinterInfo>> m_installed;
    // The printer row as loaded: names of slots 0 to 10, codes of slots 1 to 10.
    std::array<QString, 11> m_storedNames;
    std::array<qint16, 11> m_storedCodes{};
};

} // namespace defaults
