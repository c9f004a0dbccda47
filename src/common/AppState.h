#pragma once

#include "common/MessageTable.h"
#include "common/UiServices.h"

#include <QString>

namespace common {

// The program-wide state that every window reads and writes, under the names the windows
// use. main() makes one; tests make their own in a temporary program folder.
struct AppState {
    explicit AppState(UiServices &uiServices) : ui(uiServices) {}
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    UiServices &ui;

    // Folders. AppDir ends with the separator.
    QString AppDir;
    QString CfgDataDir;
    QString CurDataDir;

    QString CurSetName;
    qint16 SetFileStamp = 0;
    qint16 UserPaperSize = 0;
    qint16 ExistingSet = 0;    // -1 true, 0 false
    qint16 ReloadCaptions = 0; // -1 true, 0 false

    // Caption words of the copies and serial summaries.
    QString CapCopies;
    QString CapMarkers;
    QString CapFrm;
    QString CapTo;
    QString CapInc;
    QString CapLev;

    // The message table (file 5) and the results of the last lookup.
    LanguageFile Lang;
    QString MsgText;
    qint16 MsgStatus = 0;
    qint16 MsgAnswer = 0;
};

} // namespace common
