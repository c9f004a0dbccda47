/*
 * Keeps the printer slot table in AppState: slot 0 holds the default printer name, and slots 1 to
 * 10 each hold a printer name and the product code it serves, with -1 for none. LoadPrinterTable
 * fills the table from the printer row or clears it. FindPrinterIndex and PrinterNameFor map a
 * product code to a slot, that slot to a name, and the name to its position among the installed
 * printers.
 */
#include "common/PrinterTable.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "platform/Printers.h"

namespace common {

void ClearPrinterSlots(AppState &st)
{
    st.PrinterNames[0] = st.WinPrinterName;
    for (int i = 1; i <= 10; ++i) {
        st.PrinterNames[i].clear();
        st.PrinterCodes[i] = -1;
    }
}

void LoadPrinterTable(AppState &st, db::Recordset &rsPrt)
{
    // Stays -1 when the current printer is not among the installed ones.
    st.WinPrinterIndex = -1;
    const auto installed = st.printers().printers();
    if (!installed) {
        // With no printer list at all, the index is 0 and the table holds only the remembered
        // name.
        st.WinPrinterIndex = 0;
        ClearPrinterSlots(st);
        return;
    }
    st.WinPrinterName = st.printers().currentPrinter();
    if (const int i = platform::positionOf(*installed, st.WinPrinterName); i >= 0)
        st.WinPrinterIndex = static_cast<qint16>(i);

    rsPrt.setIndex(QStringLiteral("RecIndx"));
    rsPrt.Seek(QStringLiteral("="), 1);
    if (rsPrt.NoMatch()) {
        ClearPrinterSlots(st);
        return;
    }
    for (int i = 0; i <= 10; ++i) {
        // Columns pair up per slot: the name of slot i is column 2i+1 and its product code column
        // 2i, so slot 3 reads name 7 and code 6; slot 0 has only a name, in column 1.
        const QVariant name = rsPrt.value(2 * i + 1);
        st.PrinterNames[i] = name.isNull() ? QString() : name.toString().trimmed();
        if (i >= 1) {
            const QVariant code = rsPrt.value(2 * i);
            st.PrinterCodes[i] = code.isNull() ? qint16(-1) : static_cast<qint16>(code.toInt());
        }
    }
    if (st.PrinterNames[0].isEmpty())
        st.PrinterNames[0] = st.WinPrinterName;
}

std::optional<platform::PrinterInfo> InstalledPrinterAt(AppState &st, int index)
{
    if (index < 0)
        return std::nullopt;
    if (const auto installed = st.printers().printers(); installed && index < installed->size())
        return (*installed)[index];
    return std::nullopt;
}

void SelectPrinterAt(AppState &st, int index)
{
    if (const auto printer = InstalledPrinterAt(st, index))
        st.printers().setCurrentPrinter(printer->deviceName);
}

namespace {

int slotOf(const AppState &st, qint16 productCode)
{
    // The first slot carrying the code wins; 0, the default slot, when none does.
    for (int i = 1; i <= 10; ++i)
        if (st.PrinterCodes[i] == productCode)
            return i;
    return 0;
}

QString nameInSlot(const AppState &st, int slot)
{
    // With slot 0's name empty, every product gets the remembered printer, whatever its own slot
    // holds.
    return st.PrinterNames[0].isEmpty() ? st.WinPrinterName : st.PrinterNames[slot];
}

} // namespace

QString PrinterNameFor(const AppState &st, qint16 productCode) { return nameInSlot(st, slotOf(st, productCode)); }

QString NotInstalledName(const QString &deviceName) { return deviceName + QStringLiteral(" (not installed)"); }

void FindPrinterIndex(AppState &st, qint16 productCode, qint16 &index)
{
    const int slot = slotOf(st, productCode);
    const QString wanted = nameInSlot(st, slot);
    const auto installed = st.printers().printers();
    if (!installed)
        return;
    int i = platform::positionOf(*installed, wanted);
    // With no system default nothing names a printer for a product without a slot: the first
    // installed printer serves, one choice for every window that prints.
    if (wanted.isEmpty() && slot == 0 && !installed->isEmpty())
        i = 0;
    if (i >= 0)
        index = static_cast<qint16>(i);
}

} // namespace common
