/*
 * Lets the programs' own errors and printer errors thrown from event handlers show in an error box
 * instead of ending the program.
 */
#include "common/Application.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/SharedRoutines.h"
#include "platform/PrinterObject.h"

namespace common {

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const PelkError &e) {
        if (!m_st)
            throw;
        ShowErrorBox(*m_st, e);
    } catch (const platform::PrinterError &e) {
        if (!m_st)
            throw;
        ShowErrorBox(*m_st, printerErrorOf(e));
    }
    // A caught error counts as handled.
    return true;
}

} // namespace common
