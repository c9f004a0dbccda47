#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace common {
struct AppState;
}

namespace sets {

class frmsethd;

// "Set Already Exists": asks what to do about a set name that is taken. The answer ("2"
// change the name, "7" show the existing set, "6" add a version) goes into the Set Entry
// screen's hidden answer button, which is then clicked. Leaving or closing the dialog answers
// it too.
class frmAskSet : public QWidget {
    Q_OBJECT
public:
    frmAskSet(common::AppState &st, frmsethd *owner);

    QGroupBox *FramSet;
    std::array<QRadioButton *, 3> Optset;
    QPushButton *cmdOk;

    void cmdOk_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The ticked option's answer; the dialog counts as answered from here.
    QString tickedAnswer();
    void handAnswer(const QString &answer);

    QPointer<frmsethd> m_owner;
    bool m_answered = false;
};

} // namespace sets
