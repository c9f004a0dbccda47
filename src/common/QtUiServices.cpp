/*
 * Shows the program's message boxes and dialogs with Qt widgets. Each call opens a ModalScope,
 * takes its owner from raisingWindow and holds an ActivationReturn that reactivates that owner
 * once the dialog is gone. raisingWindow falls back on a short most-recent-first list of windows
 * kept by the constructor's focus-window tracking. The destructor disconnects that tracking
 * because its handler captures this. Message box answers go from Qt buttons back to answer codes
 * through buttonsFor.
 */
#include "common/QtUiServices.h"

#include "common/Paths.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>
#include <QWindow>

namespace common {

namespace {

// Pairs the Qt button shown with the answer code messageBox returns for it.
struct ButtonDef {
    QMessageBox::StandardButton button;
    int answer;
};

QList<ButtonDef> buttonsFor(MsgButtons b)
{
    switch (b) {
    case MsgButtons::OK:
        return {{QMessageBox::Ok, vbOK}};
    case MsgButtons::OKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case MsgButtons::YesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case MsgButtons::RetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    }
    // Reached only for a value outside the enumeration, which then gets a single OK button.
    return {{QMessageBox::Ok, vbOK}};
}

QMessageBox::Icon iconFor(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Gives the activation back to the window that raised a box or dialog when it closes; left
// to the window manager, it often went to the main window instead. The window's focus
// widget takes the focus again with it.
class ActivationReturn {
public:
    explicit ActivationReturn(QWidget *window) : m_window(window) {}
    ~ActivationReturn()
    {
        const QWidget *modal = QApplication::activeModalWidget();
        // Left alone while another modal widget is open, so a box shown from a dialog does not
        // pull the window behind it forward; a window deleted meanwhile reads as null through
        // QPointer.
        if (m_window && m_window->isVisible() && (!modal || modal == m_window))
            m_window->activateWindow();
    }
    ActivationReturn(const ActivationReturn &) = delete;
    ActivationReturn &operator=(const ActivationReturn &) = delete;

private:
    QPointer<QWidget> m_window;
};

constexpr qsizetype kWindowsRemembered = 16;

} // namespace

QtUiServices::QtUiServices()
{
    if (!qApp)
        return;
    // Each activation moves that window to the front and drops its earlier place, so the list
    // holds each window once.
    m_tracking = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [this](QWindow *) {
        QWidget *w = QApplication::activeWindow();
        if (!w)
            return;
        m_activated.removeAll(w);
        m_activated.prepend(w);
        while (m_activated.size() > kWindowsRemembered)
            m_activated.removeLast();
    });
}

QtUiServices::~QtUiServices() { QObject::disconnect(m_tracking); }

QWidget *QtUiServices::raisingWindow() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // A remembered window is skipped when it has been deleted (the QPointer is null) or is hidden.
    for (const QPointer<QWidget> &w : m_activated)
        if (w && w->isVisible())
            return w;
    return nullptr;
}

int QtUiServices::messageBox(const MessageBoxSpec &request)
{
    ModalScope modal(*this);
    QWidget *owner = raisingWindow();
    // Declared before the box, so it is destroyed after it: the box has closed by the time
    // activation goes back.
    const ActivationReturn activationReturn(owner);
    QMessageBox box(iconFor(request.icon), QApplication::applicationDisplayName(), request.text, QMessageBox::NoButton,
                    owner);
    const auto defs = buttonsFor(request.buttons);
    for (int i = 0; i < defs.size(); ++i) {
        QPushButton *b = box.addButton(defs[i].button);
        // defaultButton counts from 1: 2 with YesNoCancel makes No the default, and 0 sets none.
        if (i + 1 == request.defaultButton)
            box.setDefaultButton(b);
    }
    // Escape answers with the last button that can cancel, as the platform does.
    if (defs.size() == 1)
        box.setEscapeButton(box.buttons().first());
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto &d : defs)
        if (d.button == clicked)
            return d.answer;
    // A box closed without a button click answers with its single button, or else with vbCancel.
    return defs.size() == 1 ? defs.first().answer : vbCancel;
}

void QtUiServices::beep() { QApplication::beep(); }

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Reads pairs of description and patterns, and an odd last part is dropped: "Text
    // (*.txt)|*.txt;*.csv" gives "Text (*.txt) (*.txt *.csv)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString QtUiServices::openFileDialog(const FileDialogSpec &request)
{
    ModalScope modal(*this);
    QWidget *owner = raisingWindow();
    const ActivationReturn activationReturn(owner);
    QFileDialog dlg(owner, request.title, request.initialDir, qtFileFilter(request.filter));
    dlg.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

QString QtUiServices::printerSetupDialog(const QString &currentPrinter)
{
    ModalScope modal(*this);
    QPrinter printer;
    if (!currentPrinter.isEmpty())
        printer.setPrinterName(currentPrinter);
    QWidget *owner = raisingWindow();
    const ActivationReturn activationReturn(owner);
    QPrintDialog dlg(&printer, owner);
    // Only the printer choice is wanted: printing to a file, page ranges and selection are hidden.
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return printer.printerName();
}

void QtUiServices::showHelp(const QString &helpFolder, int context)
{
    // The page is "<context>.html" in the help folder, found regardless of letter case; a beep
    // when no such file is there.
    const QString page = paths::resolve(helpFolder, QStringLiteral("%1.html").arg(context));
    if (QFileInfo(page).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
    else
        beep();
}

} // namespace common
