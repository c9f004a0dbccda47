#pragma once

#include <QDialog>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
struct AppState;
class FieldChecks;
} // namespace common

namespace shell {

// One level's box: either it still stands for the stored password, untouched, or it holds
// what the operator typed.
struct LevelEntry {
    bool keepsStored = false;
    QString typed;

    bool hasPassword() const { return keepsStored || !typed.trimmed().isEmpty(); }
};

struct PasswordRefusal {
    int message; // 537 length, 535 no level one, 536 no level two
    int box;     // the box that takes the focus
};

// The length rule of one box: 1 or 2 characters are refused.
bool passwordLengthOk(const LevelEntry &e);
// The rules Accept applies to the three boxes, in order.
std::optional<PasswordRefusal> checkPasswords(const std::array<LevelEntry, 3> &levels);

// Password maintenance: the three level passwords. A stored password is never read back
// into the window; its box shows a mask that stands for it.
class frmPass : public QDialog {
    Q_OBJECT
public:
    // Raises PelkError when the stored passwords cannot be read.
    explicit frmPass(common::AppState &st, QWidget *parent = nullptr);
    // The window, or none when the stored passwords cannot be read, having said why.
    static frmPass *load(common::AppState &st);

    void cmdAccept_Click();
    void cmdCan_Click();
    const std::array<LevelEntry, 3> &levels() const { return m_levels; }

    QLabel *lblPass;
    std::array<QLabel *, 3> lblLevel{};
    std::array<QLineEdit *, 3> txtLevel{};
    QPushButton *cmdAccept, *cmdCan;

private:
    void LoadCaptions();
    void txtLevel_Edited(int i, const QString &text);

    common::AppState &st;
    common::FieldChecks *m_checks;
    std::array<LevelEntry, 3> m_levels;
    std::array<QString, 3> m_stored;
};

} // namespace shell
