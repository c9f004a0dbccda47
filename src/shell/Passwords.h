#pragma once

#include <QString>
#include <array>

namespace common::db {
class Recordset;
}

namespace shell {

// Passwords are kept only as salted, slow hashes: Argon2id at the library's interactive
// limits. The stored text names its method and carries its own cost, so the cost can grow
// later; hashes stored in the earlier PBKDF2 form still verify.
QString hashPassword(const QString &plain);
bool verifyPassword(const QString &plain, const QString &stored);

// A level with no password is kept as blanks.
constexpr int kEmptyPasswordWidth = 20;

// The stored hashes of levels 1 to 3 (row 1 of tblspec); an empty text for a level with
// no password, and three empty texts with no row.
std::array<QString, 3> readStoredPasswords(common::db::Recordset &rsSpec);

// The installation's master password hash, "" when none is set. Kept in the program
// folder's Installation.ini, [Security] MasterPassword.
QString readMasterPassword(const QString &appDir);
// A master password is eight upper-case letters.
bool isValidMasterPassword(const QString &plain);
void writeMasterPassword(const QString &appDir, const QString &plain);

} // namespace shell
