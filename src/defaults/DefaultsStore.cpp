/*
 * Opens the program's database once and keeps four recordsets open for the editor's life:
 * products, point styles, the settings row and the printer row. `hasProduct` seeks by code and
 * leaves `m_prod` on the found row, which `productComboText` and `loadSlots` read straight after
 * without seeking again. `loadSlots` copies the printer row into the program's slot table and
 * remembers what it read in `m_storedNames`, `m_storedCodes` and `m_installed`. `writePrinterRow`
 * relies on those, so `loadSlots` must run before `accept`. `accept` writes the settings row and
 * the printer row in one transaction, then opens a newly chosen language and reloads the printer
 * table.
 */
#include "defaults/DefaultsStore.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/PrinterTable.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "defaults/DefaultsRules.h"
#include "shell/PrtSetup.h"

namespace defaults {

using common::PelkError;
using common::rtrimmed;

// `loadSlots` appends this text last to the offered list, and the editor compares list entries
// with it by text, so both sides must use this exact function.
QString noneRemoveEntry() { return QStringLiteral("None: Remove"); }

DefaultsStore::DefaultsStore(const QString &appDir)
{
    m_db.Open(appDir + QString::fromLatin1(common::db::Database::FileName));
    m_prod = m_db.OpenRecordset(QStringLiteral("tblProd"));
    m_style = m_db.OpenRecordset(QStringLiteral("tblStyle"));
    m_deflt = common::db::OpenSettingsRow(m_db);
    m_prt = m_db.OpenRecordset(QStringLiteral("tblPrt"));
    // When `OpenSettingsRow` finds no row, `settings()` passes null to `readSettings` and every
    // field shows its built-in value.
    m_rowFound = !m_deflt->NoMatch();
}

// ---- Products and point codes ----

bool DefaultsStore::hasProduct(qint16 code)
{
    // On a match the recordset stays on that product's row, so callers read its columns right
    // after this call.
    m_prod->setIndex(QStringLiteral("ProdIdx"));
    m_prod->Seek(QStringLiteral("="), code);
    return !m_prod->NoMatch();
}

namespace {

QString descColumn(int loadedMetric)
{
    // A `loadedMetric` of 0 reads `Desc_2`; any other value reads `Desc_2m`. The value comes from
    // load time, so changing the metric option does not change the descriptions until the editor
    // is opened again.
    return loadedMetric == 0 ? QStringLiteral("Desc_2") : QStringLiteral("Desc_2m");
}

} // namespace

std::optional<QString> DefaultsStore::productComboText(qint16 code, int loadedMetric)
{
    if (!hasProduct(code))
        return std::nullopt;
    return productText(static_cast<qint16>(m_prod->value(QStringLiteral("ProdCode")).toInt()),
                       m_prod->value(QStringLiteral("Desc_1")).toString(),
                       m_prod->value(descColumn(loadedMetric)).toString());
}

QList<ProductItem> DefaultsStore::activeProducts(bool codeOrder, int loadedMetric)
{
    // The index chosen here sets the walk order, and so the list order: `ProdIdx` gives code
    // order, `ProdIdx2` the other order.
    m_prod->setIndex(codeOrder ? QStringLiteral("ProdIdx") : QStringLiteral("ProdIdx2"));
    QList<ProductItem> items;
    for (m_prod->MoveFirst(); !m_prod->IsEOF(); m_prod->MoveNext()) {
        // Inactive products are skipped, so a stored code that `hasProduct` finds can still be
        // missing from these lists.
        if (!m_prod->value(QStringLiteral("Active")).toBool())
            continue;
        const auto code = static_cast<qint16>(m_prod->value(QStringLiteral("ProdCode")).toInt());
        const QString desc1 = m_prod->value(QStringLiteral("Desc_1")).toString();
        const QString desc = m_prod->value(descColumn(loadedMetric)).toString();
        items.append({code, productText(code, desc1, desc), printerTabProductText(code, desc1, desc)});
    }
    return items;
}

QStringList DefaultsStore::pointRows()
{
    m_style->setIndex(QStringLiteral("StyleIdx"));
    QStringList rows;
    for (m_style->MoveFirst(); !m_style->IsEOF(); m_style->MoveNext()) {
        const float code = m_style->value(QStringLiteral("PointSiz")).toFloat();
        // Only codes 600 to 699 are dropped: 599 and 700 are listed, 612 is not.
        if (code < 600 || code > 699)
            rows << sets::pointRowText(code, m_style->value(QStringLiteral("Desc")).toString());
    }
    return rows;
}

std::optional<sets::StyleRow> DefaultsStore::style(const QString &pointText)
{
    return sets::getstyle(*m_style, pointText);
}

// ---- Printer slots ----

PrinterSlots DefaultsStore::loadSlots(common::AppState &st)
{
    PrinterSlots tab;
    m_storedNames = {};
    // A code of -1 marks a slot with no stored pair.
    m_storedCodes.fill(-1);
    m_prt->setIndex(QStringLiteral("RecIndx"));
    m_prt->Seek(QStringLiteral("="), 1);
    if (!m_prt->NoMatch()) {
        // Column 1 holds the default label printer. Slot n keeps its product code in column 2n and
        // its printer in column 2n+1; for example, slot 3 uses columns 6 and 7.
        m_storedNames[0] = m_prt->value(1).toString().trimmed();
        st.PrinterNames[0] = m_storedNames[0];
        for (int n = 1; n <= 10; ++n) {
            const QVariant code = m_prt->value(2 * n);
            // A null or -1 code leaves the slot empty here and leaves `st`'s entry for that slot
            // unchanged.
            if (code.isNull() || code.toInt() == -1)
                continue;
            m_storedCodes[n] = static_cast<qint16>(code.toInt());
            m_storedNames[n] = m_prt->value(2 * n + 1).toString().trimmed();
            st.PrinterNames[n] = m_storedNames[n];
            st.PrinterCodes[n] = m_storedCodes[n];
            // This first text pads the code to three digits, so 7 becomes "007 - …". A slot whose
            // printer is installed gets "7 = …" from the second pass below.
            if (hasProduct(m_storedCodes[n]))
                tab.products[n] = QStringLiteral("%1 - %2 - %3")
                                      .arg(m_storedCodes[n], 3, 10, QLatin1Char('0'))
                                      .arg(m_prod->value(QStringLiteral("Desc_1")).toString().trimmed(),
                                           m_prod->value(QStringLiteral("Desc_2")).toString().trimmed());
        }
    } else {
        st.PrinterNames[0].clear();
    }
    // An empty stored name and a missing row are handled the same way: the system printer takes
    // slot 0.
    if (st.PrinterNames[0].trimmed().isEmpty()) {
        st.PrinterNames[0] = st.WinPrinterName;
        tab.printers[0] = st.WinPrinterName;
    }

    // When the default label printer is not installed, `position` stays 0 and the first installed
    // printer is made current.
    int position = 0;
    m_installed = st.printers().printers();
    if (m_installed) {
        for (int p = 0; p < m_installed->size(); ++p) {
            const QString name = (*m_installed)[p].deviceName;
            // Fax printers are neither offered nor matched, so a slot naming one gets no printer
            // text in the tab.
            if (shell::isFaxPrinter(name))
                continue;
            tab.offered << name;
            if (name == st.WinPrinterName)
                st.WinPrinterIndex = static_cast<qint16>(p);
            for (int s = 0; s <= 10; ++s) {
                if (st.PrinterNames[s] != name)
                    continue;
                tab.printers[s] = name;
                if (s == 0) {
                    // Slot 0 gets no product; only its list index is kept, so it can be made
                    // current below.
                    position = p;
                    continue;
                }
                const qint16 code = st.PrinterCodes[s];
                tab.products[s] = hasProduct(code) ? QStringLiteral("%1 = %2").arg(code).arg(
                                                         rtrimmed(m_prod->value(QStringLiteral("Desc_1")).toString()))
                                                   : QStringLiteral("%1 = Product not found").arg(code);
            }
        }
    }
    tab.offered << noneRemoveEntry();
    if (m_installed && position < m_installed->size())
        st.printers().setCurrentPrinter((*m_installed)[position].deviceName);
    return tab;
}

bool DefaultsStore::installed(const QString &printer) const
{
    // No printer list (before `loadSlots`, or when none could be read) means every name counts as
    // not installed.
    if (m_installed)
        for (const auto &p : *m_installed)
            if (p.deviceName == printer)
                return true;
    return false;
}

void DefaultsStore::writePrinterRow(const SlotEdit &edit)
{
    m_prt->setIndex(QStringLiteral("RecIndx"));
    m_prt->Seek(QStringLiteral("="), 1);
    // When no row with `RecIndx` 1 exists, a new row is added and emptied first, so columns not
    // set below hold the empty row's values.
    const bool added = m_prt->NoMatch();
    if (added) {
        m_prt->AddNew();
        shell::emptyPrinterRow(*m_prt);
    } else {
        m_prt->Edit();
    }
    // A printer that is away just now keeps the slots the operator did not touch.
    auto keepsStored = [&](int slot) {
        // A slot that was stored, that the operator left alone, and whose printer is not installed
        // now showed blank in the tab. Writing its shown text would therefore erase the stored
        // pair.
        return !added && !edit.touched[slot] && !m_storedNames[slot].isEmpty() && !installed(m_storedNames[slot]);
    };
    if (!keepsStored(0))
        m_prt->setValue(1, edit.printers[0].trimmed());
    for (int n = 1; n <= 10; ++n) {
        if (keepsStored(n))
            continue;
        const QString printer = edit.printers[n].trimmed();
        // A pair whose printer is not installed leaves both columns as they were. A slot missing
        // either its printer or its product is cleared to -1 and an empty name.
        if (!edit.products[n].isEmpty() && !edit.printers[n].isEmpty()) {
            if (installed(printer)) {
                m_prt->setValue(2 * n, slotProductCode(edit.products[n]));
                m_prt->setValue(2 * n + 1, printer);
            }
        } else {
            m_prt->setValue(2 * n, -1);
            m_prt->setValue(2 * n + 1, QStringLiteral(""));
        }
    }
    m_prt->Update();
}

// ---- Accept ----

bool DefaultsStore::accept(common::AppState &st, const SettingsForm &form, const QString &loadedLang,
                           const SlotEdit &edit, bool slotsChanged)
{
    // Only a language whose file is there can be opened; otherwise the open one stays.
    QString langCode = form.language.trimmed().toLower();
    if (langCode != loadedLang) {
        const QString file = QStringLiteral("Language.") + langCode;
        // The file name is "Language." followed by the trimmed, lowercased code. It is refused
        // when `languageCodeOfFile` rejects the name or no such file exists under `AppDir`.
        if (!languageCodeOfFile(file) || common::paths::findExisting(st.AppDir, file).isEmpty()) {
            common::ShowErrorBox(st, PelkError(common::ErrFileNotFound, file));
            langCode = loadedLang.toLower();
        }
    }

    try {
        // `commit` is reached only when both rows were written. On a `PelkError`, both pending
        // edits are cancelled and the error is shown.
        common::db::Transaction transaction(m_db);
        writeSettings(*m_deflt, form, langCode);
        writePrinterRow(edit);
        transaction.commit();
    } catch (const PelkError &e) {
        m_deflt->CancelUpdate();
        m_prt->CancelUpdate();
        common::ShowErrorBox(st, e);
        return false;
    }

    st.SideEntryActive = 0;
    if (langCode != loadedLang) {
        try {
            common::OpenLanguageFile(st, langCode);
            // `ReloadCaptions` is -1 only when the new language file opened; if it failed or the
            // language is unchanged, it is 0.
            st.ReloadCaptions = -1;
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            st.ReloadCaptions = 0;
        }
    } else {
        st.ReloadCaptions = 0;
    }
    if (slotsChanged) {
        try {
            // A failed reload is shown, but `accept` still returns true because the rows are
            // already written.
            common::LoadPrinterTable(st, *m_prt);
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
        }
    }
    return true;
}

} // namespace defaults
