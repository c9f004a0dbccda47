/*
 * Pure rules behind the defaults windows: column codes and letters, corrections of spreadsheet,
 * margin and point boxes on leaving them, language file names, product list texts, printer slot
 * settling and the activation list's type-ahead. Only TypeAhead keeps state: key() grows its keys
 * and match() searches the entries with them.
 */
#include "defaults/DefaultsRules.h"

#include "common/Numbers.h"
#include "common/RecordFile.h"
#include "sets/PointRules.h"
#include "sets/SetEntryLogic.h"

#include <QDir>
#include <cmath>

namespace defaults {

using common::rtrimmed;

namespace {

const QString kBetweenAandZ = QStringLiteral("Must be between A and Z");

bool isCapital(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; }


} // namespace

QString ColLetter(qint16 code)
{
    // 1 to 26 become letters by adding 64, so 3 gives "C"; from 65 on the code is the character
    // itself, so 70 gives "F".
    if (code <= 0)
        return {};
    if (code <= 26)
        return QChar(code + 64);
    if (code <= 64)
        return QStringLiteral("Z");
    return QChar(code);
}

qint16 lineColumnCode(const QString &box)
{
    if (box.trimmed().isEmpty() || box.startsWith(QLatin1Char('0')))
        return 0;
    return static_cast<qint16>(box.at(0).unicode());
}

qint16 copiesColumnCode(const QString &box)
{
    // Only a box reading exactly "0" stores 0; "05" stores 48, the code of "0".
    if (box.trimmed().isEmpty() || box == QLatin1String("0"))
        return 0;
    return static_cast<qint16>(box.at(0).unicode());
}

qint16 wholeOf(const QString &text) { return common::wholeNumberOf<qint16>(text); }

BoxCorrection xlBoxLeft(int element, const QString &text)
{
    BoxCorrection out{text, {}};
    const double v = common::leadingNumber(text);
    // Example: exclude rows "12" becomes "1" with the range message, and "-4" becomes "0" with
    // none.
    if (element == XlExcludeRows) {
        if (v > 10)
            out = {QStringLiteral("1"), QStringLiteral("Must be between 1 and 10")};
        else if (v < 0)
            out.text = QStringLiteral("0");
    } else if (element == XlImpLines) {
        if (v > 5)
            out = {QStringLiteral("5"), QStringLiteral("The Maximum number of lines to import is 5")};
    } else if (element == XlCopies) {
        if (text.trimmed().isEmpty() || text.trimmed() == QLatin1String("0"))
            out.text = QStringLiteral("0");
        else if (!isCapital(text.at(0)))
            out = {QStringLiteral("A"), kBetweenAandZ};
    } else if (element >= XlFirstLine && element <= XlLastLine) {
        if (text.trimmed().isEmpty())
            out.text = QStringLiteral("A");
        else if (!isCapital(text.at(0)))
            out = {QStringLiteral("A"), kBetweenAandZ};
    }
    // Catches any box still reading negative, such as import lines "-2", which its own branch
    // leaves as it is.
    if (common::leadingNumber(out.text) < 0)
        out.text = QStringLiteral("0");
    return out;
}

QString importLinesLeft(const QString &text)
{
    return common::atLeastOne(text);
}

MarginCheck marginLeft(const QString &text)
{
    const double v = common::leadingNumber(text);
    // floor rounds down, so "12.7" leaves "12" and "-3.2" leaves "-4"; a refused value keeps its
    // text.
    const double whole = std::floor(v);
    if (v > 1000 || whole < -32768)
        return {true, text};
    return {false, QString::number(static_cast<int>(whole))};
}

std::optional<QString> languageCodeOfFile(const QString &fileName)
{
    static const QString prefix = QStringLiteral("language.");
    // The prefix matches in any case: "LANGUAGE.Eng" gives "eng", while "language.en_us" gives
    // none.
    if (!fileName.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QString code = fileName.mid(prefix.size());
    if (code.size() < 2 || code.size() > 3)
        return std::nullopt;
    for (QChar c : code)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return std::nullopt;
    return code.toLower();
}

QStringList languageFiles(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (languageCodeOfFile(name))
            out << name;
    return out;
}

QString productText(qint16 code, const QString &desc1, const QString &desc)
{
    return sets::productRowText(code, desc1, desc);
}

QString printerTabProductText(qint16 code, const QString &desc1, const QString &desc)
{
    return QStringLiteral("%1 = %2 - %3").arg(code, 3, 10, QLatin1Char('0')).arg(rtrimmed(desc1), rtrimmed(desc));
}

QString codeOfComboItem(const QString &item)
{
    // "Bolt - Hex = 68" gives "68"; "Bolt - Hex = 5" first gives "= 5", and the "=" is then
    // dropped to leave "5".
    QString code = item.right(3).trimmed();
    if (code.startsWith(QLatin1Char('=')))
        code = code.right(2).trimmed();
    return code;
}

std::optional<qint16> productCodeOf(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < -32768 || v > 32767)
        return std::nullopt;
    return static_cast<qint16>(v);
}

qint16 slotProductCode(const QString &slotText)
{
    return common::toWhole<qint16>(common::leadingNumber(slotText.left(3)));
}

bool listsFont(const QString &fontName)
{
    const QString t = fontName.trimmed();
    return !t.contains(QLatin1String(" PS")) && t.size() <= 20;
}

FontPoint fontListPoint(const QString &fontName)
{
    const int pos = sets::cpiPosition(fontName);
    if (pos == 0)
        return {};
    const auto code = sets::cpiPointText(sets::CharPerInch(fontName, pos));
    if (!code)
        return {FontPoint::NoPitch, {}};
    return {FontPoint::Code, code->left(3)};
}

QString pointForPlainFont(const QString &pointText)
{
    const double code = common::leadingNumber(pointText);
    return code > 600 && code < 800 ? QStringLiteral("10") : pointText;
}

std::optional<QString> fontNamePoint(const QString &fontName)
{
    const int pos = sets::cpiPosition(fontName);
    if (pos == 0)
        return std::nullopt;
    const float cpi = sets::CharPerInch(fontName, pos);
    if (cpi <= 0)
        return std::nullopt;
    // A 12 cpi font gives 120 / 12 = 10; a pitch of 0 or less gives none rather than dividing.
    return sets::singleText(120.0f / cpi);
}

PointVerdict pointLeft(const QString &fontName, const QString &pointText)
{
    const double code = common::leadingNumber(pointText);
    // The "amt" test comes first, so a name with both "amt" and "cpi" must keep 600 to 799; other
    // fonts refuse "700" but let the focus move on, and accept "600".
    if (fontName.contains(QLatin1String("amt"), Qt::CaseInsensitive))
        return (code >= 600 && code <= 799) ? PointVerdict::Accepted : PointVerdict::RefusedKeepFocus;
    if (fontName.contains(QLatin1String("cpi")))
        return PointVerdict::Accepted;
    return (code > 600 && code < 800) ? PointVerdict::RefusedMoveOn : PointVerdict::Accepted;
}

int settledSlot(int wanted, const QString &defaultPrinter, const QList<SlotRow> &rows)
{
    int slot = wanted;
    while (slot != -1) {
        // An empty default printer always gives -1, whatever was wanted.
        if (defaultPrinter.isEmpty())
            return -1;
        // Each row whose row above is incomplete moves the choice up one: wanting 3 with row 2
        // incomplete and row 1 complete settles on 2. Row 0 is never passed, and a row beyond the
        // list stays as wanted.
        if (slot >= 1 && slot - 1 < rows.size() &&
            (rows[slot - 1].printer.isEmpty() || rows[slot - 1].product.isEmpty())) {
            --slot;
            continue;
        }
        break;
    }
    return slot;
}

QString activationEntry(bool active, const QString &desc1, const QString &desc, qint16 code)
{
    return (active ? QStringLiteral("*") : QStringLiteral(" ")) + QStringLiteral(" - ") + rtrimmed(desc1) +
           QStringLiteral(" - ") + rtrimmed(desc) + QStringLiteral(" = ") +
           QStringLiteral("%1").arg(code, 3, 10, QLatin1Char(' '));
}

bool TypeAhead::key(QChar c)
{
    const ushort code = c.unicode();
    if (code == 8) {
        if (!m_keys.isEmpty())
            m_keys.chop(1);
    } else if (code < 32) {
        // Other control characters leave the keys as they are.
    } else if (m_codeOrder) {
        // Code order takes only digits, four at most; name order takes any character up to code
        // 122, thirteen at most. A key past the limit is dropped yet still returns true.
        if (code < '0' || code > '9')
            return false;
        if (m_keys.size() < 4)
            m_keys += c;
    } else {
        if (code > 122)
            return false;
        if (m_keys.size() < 13)
            m_keys += c;
    }
    m_keys = m_keys.toUpper();
    return true;
}

int TypeAhead::match(const QStringList &entries) const
{
    const qsizetype n = m_keys.size();
    for (int i = 0; i < entries.size(); ++i) {
        if (m_codeOrder) {
            // Keys "42" are compared as numbers with the entry's last two characters, so an entry
            // ending "= 42" matches; four keys match no entry.
            const QString part = entries[i].right(3);
            if (part.size() < n)
                continue;
            if (common::leadingNumber(m_keys) <= common::leadingNumber(part.right(n)))
                return i;
        } else {
            // mid(4) skips the "* - " that activationEntry puts first; the first entry sorting at
            // or after the keys wins, so "BR" passes "Bolt" and stops at "Brace".
            const QString part = entries[i].mid(4);
            if (part.size() < n)
                continue;
            if (m_keys.compare(part.left(n), Qt::CaseInsensitive) <= 0)
                return i;
        }
    }
    return -1;
}

} // namespace defaults
