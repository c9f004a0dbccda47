#pragma once

#include <QApplication>

namespace common {

struct AppState;

// The application object of the programs. An error of the programs' own that reaches an event
// handler, a PelkError or a printer's refusal, is a refusal like any other: it is shown in the
// error box of the state given, and the program goes on. Any other exception passes on
// untouched. Qt's widgets are built without exceptions, so what their frames held as the error
// passed stays behind: a few hundred bytes for each error shown, against a program that would
// otherwise end.
class Application : public QApplication {
public:
    Application(int &argc, char **argv) : QApplication(argc, argv) {}

    // The state whose error box shows such errors; null lets them pass on.
    void showErrorsIn(AppState *st) { m_st = st; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    AppState *m_st = nullptr;
};

} // namespace common
