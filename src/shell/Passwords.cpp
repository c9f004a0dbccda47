/*
 * Hashes and verifies passwords, and reads and writes the places where their hashes are kept. New
 * hashes are Argon2id strings from libsodium. Verification accepts those, within a cost cap, and
 * also the earlier PBKDF2 form, which is parsed field by field and compared byte by byte. The
 * level hashes come from row 1 of the spec table. The master hash comes from the installation's
 * settings file, and writing a master password hashes it first.
 */
#include "shell/Passwords.h"

#include "common/BusyPointer.h"
#include "common/Database.h"
#include "common/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <sodium.h>

namespace shell {

namespace {

// The earlier stored form: "$pbkdf2-sha256$<iterations>$<salt>$<key>", base64.
constexpr int kKeyLength = 32;
// The most work a stored hash may ask of a login: what the program itself ever stored. A
// stored hash asking more is damaged, not a reason to spend an hour on one try.
constexpr int kMaxPbkdf2Iterations = 120000;

bool argon2CostAllowed(const QString &stored)
{
    // The memory cost m= is in KiB while the library limit is in bytes, hence the division by
    // 1024. At most nine digits per field keeps each number within toULongLong's range. Only a
    // single lane (p=1) is accepted.
    static const QRegularExpression cost(QStringLiteral("^\\$argon2id\\$v=\\d+\\$m=(\\d{1,9}),t=(\\d{1,9}),p=(\\d{1,3})\\$"));
    const QRegularExpressionMatch m = cost.match(stored);
    return m.hasMatch() && m.captured(1).toULongLong() <= crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024 &&
           m.captured(2).toULongLong() <= crypto_pwhash_OPSLIMIT_INTERACTIVE && m.captured(3).toInt() == 1;
}
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString &plain, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt, iterations, kKeyLength);
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Every byte pair is compared whatever the first difference is, so the time taken depends only
    // on the length, not on how much of the key matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString installationFile(const QString &appDir) { return QDir(appDir).filePath(QStringLiteral("Installation.ini")); }

} // namespace

// Hashing and checking take the deliberate work of a password hash, up to seconds: the
// busy pointer shows for it.
QString hashPassword(const QString &plain)
{
    const common::BusyPointer busy;
    // sodium_init may be called again after it has succeeded; only a negative result means the
    // library cannot be used.
    if (sodium_init() < 0)
        throw common::PelkError(common::ErrOutOfMemory);
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw common::PelkError(common::ErrOutOfMemory);
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &plain, const QString &stored)
{
    const common::BusyPointer busy;
    if (stored.startsWith(QLatin1String("$argon2"))) {
        // The cost is checked before verifying, so a stored hash that asks for more than the
        // interactive limits is refused without being run.
        if (!argon2CostAllowed(stored))
            return false;
        const QByteArray hash = stored.toLatin1();
        const QByteArray bytes = plain.toUtf8();
        // A text as long as the library's buffer or longer cannot have come from
        // crypto_pwhash_str, whose output and its terminating NUL fit in STRBYTES.
        return hash.size() < crypto_pwhash_STRBYTES && sodium_init() >= 0 &&
               crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                        static_cast<unsigned long long>(bytes.size())) == 0;
    }
    // For example "$pbkdf2-sha256$1000$<salt>$<key>" splits into five parts with an empty first
    // one. An empty stored text gives one part and so never verifies.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[2].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxPbkdf2Iterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[4].toLatin1());
    return sameBytes(derive(plain, salt, iterations), expected);
}

std::array<QString, 3> readStoredPasswords(common::db::Recordset &rsSpec)
{
    std::array<QString, 3> out;
    rsSpec.setIndex(QStringLiteral("specidx"));
    rsSpec.Seek(QStringLiteral("="), 1);
    if (rsSpec.NoMatch())
        return out;
    for (int level = 1; level <= 3; ++level)
        out[level - 1] = rsSpec.value(level).toString().trimmed();
    return out;
}

QString readMasterPassword(const QString &appDir)
{
    const QSettings settings(installationFile(appDir), QSettings::IniFormat);
    return settings.value(QStringLiteral("Security/MasterPassword")).toString().trimmed();
}

bool isValidMasterPassword(const QString &plain)
{
    static const QRegularExpression eightCapitals(QStringLiteral("^[A-Z]{8}$"));
    return eightCapitals.match(plain).hasMatch();
}

void writeMasterPassword(const QString &appDir, const QString &plain)
{
    if (!plain.isEmpty() && !isValidMasterPassword(plain))
        throw common::PelkError(5, QStringLiteral("A master password is eight upper-case letters."));
    QSettings settings(installationFile(appDir), QSettings::IniFormat);
    // Clearing stores an empty value, which readMasterPassword then returns as "", meaning none is
    // set.
    settings.setValue(QStringLiteral("Security/MasterPassword"), plain.isEmpty() ? QString() : hashPassword(plain));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw common::PelkError(common::ErrPathFileAccess);
}

} // namespace shell
