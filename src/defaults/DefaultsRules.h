#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace defaults {

// ---- Spreadsheet import boxes ----

// The letter shown for a stored spreadsheet column code: "" for 0, "A" to "Z" for 1 to 26,
// "Z" for 27 to 64, the character of the code from 65 on; "" for a negative code.
QString ColLetter(qint16 code);

// What a line-column box stores: 0 when it is blank or begins with "0", else the code of its
// first character.
qint16 lineColumnCode(const QString &box);
// What the copies box stores: 0 when it is blank or reads "0", else the code of its first
// character.
qint16 copiesColumnCode(const QString &box);

// The boxes of the spreadsheet frame, by their element number.
enum XlBox { XlCopies = 0, XlExcludeRows = 1, XlFirstLine = 2, XlLastLine = 6, XlImpLines = 7 };

// A box's rule on leaving it: the text it then holds and the message shown first ("" none).
struct BoxCorrection {
    QString text;
    QString message;
};
BoxCorrection xlBoxLeft(int element, const QString &text);

// The CSV frame's import lines: below 1 becomes "1".
QString importLinesLeft(const QString &text);

// The whole number a box holds (its leading number, rounded), within 16 bits.
qint16 wholeOf(const QString &text);

// ---- Margins ----

// A margin box on leaving: refused (message 469 for the top, 470 for the left) when its value
// lies outside -32768 to 1000; otherwise the largest whole number not above it, "0" for a
// box that holds no number.
struct MarginCheck {
    bool refused = false;
    QString text;
};
MarginCheck marginLeft(const QString &text);

// ---- Language ----

// The language code of a "Language.<code>" file name: its whole extension in lower case when
// that is two or three letters; none otherwise.
std::optional<QString> languageCodeOfFile(const QString &fileName);
// The names of the language files of a folder that the list offers, sorted.
QStringList languageFiles(const QString &folder);

// ---- Products ----

// "Desc_1 - description = code", as the product combo shows a product.
QString productText(qint16 code, const QString &desc1, const QString &desc);
// "005 = Desc_1 - description", as the printer tab lists a product.
QString printerTabProductText(qint16 code, const QString &desc1, const QString &desc);
// The code a product-combo item ends with, as its text.
QString codeOfComboItem(const QString &item);
// A product code box read as a whole number within 16 bits; none for anything else.
std::optional<qint16> productCodeOf(const QString &text);
// The code a slot's product text begins with: the number its first three characters form.
qint16 slotProductCode(const QString &slotText);

// ---- Fonts and point codes ----

// Whether the font list offers a printer's font: no " PS" and at most 20 characters.
bool listsFont(const QString &fontName);

// The point code a choice in the font list gives.
struct FontPoint {
    enum Kind { NoCpi, NoPitch, Code } kind = NoCpi;
    QString code; // Code: the code text, cut to three characters
};
FontPoint fontListPoint(const QString &fontName);
// The point code kept when the list gives none (NoCpi): a printer font's code, above 600 and
// below 800, gives way to 10.
QString pointForPlainFont(const QString &pointText);
// The code a click on the font name gives: 120 / cpi with no base added; none without a pitch.
std::optional<QString> fontNamePoint(const QString &fontName);

// The point list's check on leaving it.
enum class PointVerdict { Accepted, RefusedKeepFocus, RefusedMoveOn };
PointVerdict pointLeft(const QString &fontName, const QString &pointText);

// ---- Printer slots ----

// The slot the selection settles on: -1 the default printer, else a row 0 to 10 (10 none).
// A row can be edited only when the row above it is complete; nothing before a default.
struct SlotRow {
    QString printer;
    QString product;
};
int settledSlot(int wanted, const QString &defaultPrinter, const QList<SlotRow> &rows);


// ---- Product activation list ----

// "* - part - description = " and the code right-aligned in three characters.
QString activationEntry(bool active, const QString &desc1, const QString &desc, qint16 code);

// The type-ahead search of the activation list.
class TypeAhead {
public:
    explicit TypeAhead(bool codeOrder) : m_codeOrder(codeOrder) {}

    // A typed character; false when the key is discarded (no search follows).
    bool key(QChar c);
    QString keys() const { return m_keys; }
    // The first entry the keys reach, or -1.
    int match(const QStringList &entries) const;

private:
    bool m_codeOrder;
    QString m_keys;
};

} // namespace defaults
