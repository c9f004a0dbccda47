#pragma once

#include "platform/Printers.h"

#include <QString>
#include <optional>

namespace common {

struct AppState;
namespace db {
class Recordset;
}

// Fills the printer slot table from the printer row (rsPrt open on tblPrt) and remembers
// the current printer as WinPrinterName / WinPrinterIndex.
void LoadPrinterTable(AppState &st, db::Recordset &rsPrt);

// Sets index to the position of the printer for the product: its slot's printer, else the
// default label printer, else the remembered printer; with none of them named and no slot,
// the first installed printer. Leaves index as the caller gave it when the printer named is
// not installed.
void FindPrinterIndex(AppState &st, qint16 productCode, qint16 &index);

// The device name FindPrinterIndex looks for the product; empty when none is named.
QString PrinterNameFor(const AppState &st, qint16 productCode);

// How a window names a printer that is not installed: "<name> (not installed)".
QString NotInstalledName(const QString &deviceName);

// The installed printer at that position; nothing for a position no printer holds.
std::optional<platform::PrinterInfo> InstalledPrinterAt(AppState &st, int index);

// Makes the installed printer at that position the program's current printer; nothing for
// a position no printer holds.
void SelectPrinterAt(AppState &st, int index);

// The table as it stands with no printer row: slot 0 the remembered printer, the rest empty.
void ClearPrinterSlots(AppState &st);

} // namespace common
