#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace labelstock {

// Twips per entered unit.
constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerCm = 567;
// Label width and length are stored this much short of the entered size.
constexpr int kSizeAllowance = 10;

inline int unitFactor(bool metric) { return metric ? kTwipsPerCm : kTwipsPerInch; }

// The leading number of a text: blanks ignored, an optional sign, digits with at most one
// point; reading stops at the first character that cannot continue it. 0 without a number.
double numericValue(const QString &text);

// The first comma becomes a point, so that either separator may be typed.
QString chngmetric(const QString &text);

// The value of a length field's text, read as it is stored: either separator is the decimal
// point, so a measure shown under a comma locale checks as the number it shows.
double lengthValue(const QString &text);

// A number in single precision as "##0.0000", with the given decimal separator.
QString formatLength(double value, QChar decimalPoint = QLatin1Char('.'));

// The display form of a length field's text: its numeric value as "##0.0000".
QString DsplDecs1(const QString &text, QChar decimalPoint = QLatin1Char('.'));

// A stored length shown in the unit; width and length get their allowance back.
QString displayLength(double stored, int factor, bool isSize, QChar decimalPoint = QLatin1Char('.'));

// The twips a length field's text is stored as: Int(v * f), less the allowance for a size.
// A double, since the column decides whether it fits.
double storedTwips(const QString &text, int factor, bool isSize);

// The decimal-entry rule of the length fields.
enum class DecimalRefusal { None, TooLarge, TooManyDecimals };
struct DecimalEntry {
    DecimalRefusal refusal = DecimalRefusal::None;
    QString text; // the rewritten entry when accepted
};
DecimalEntry dspldecs(const QString &entry, QChar decimalPoint = QLatin1Char('.'));
QString decimalRefusalMessage(DecimalRefusal r);

// The label types the window offers; the code of an entry is the number in its first two
// characters.
const QStringList &labelTypeEntries();
int labelTypeCode(const QString &entry);
// The first entry whose code equals the type's numeric value.
std::optional<int> labelTypeIndex(const QString &typeText);

// Which type-dependent controls the window shows. Every rule changes only what it names,
// so the result depends on what was shown before.
struct TypeLayout {
    bool lblRows = false, txtRows = false;
    bool lblOffset = false, txtOffset = false;
    bool lblTop = false, txtTop = false;
    bool lblTop1 = false, TxtTop1 = false;
    bool linetop = true;

    void rows(bool on) { lblRows = txtRows = on; }
    void offset(bool on) { lblOffset = txtOffset = on; }
    void tops(bool on) { lblTop = txtTop = lblTop1 = TxtTop1 = on; }

    bool operator==(const TypeLayout &) const = default;
};

// Showing a stored record.
void DsplLabs(TypeLayout &l, int type);
// Hides rows, page offset and the top edge.
void ResetLabs(TypeLayout &l);
// Leaving the type list with a type in the code field.
void listLeftLayout(TypeLayout &l, int type);
// Leaving the code field with a type the list holds.
void typeCodeLeftLayout(TypeLayout &l, int type);

// The texts of the record fields, named after the window's fields.
struct ProductEntry {
    QString txtProd, txtDesc1, txtDesc2, txtDesc2m, txtDesc2uk, txttype, txtForm, txtpgform, txtcols;
    QString txtWidth, txtHorz, txtLen, txtVert, txtVert_Therm, txtLft, txtLft1, txtLft2, txtTop, TxtTop1;
    QString txtRows, txtOffset;
};

// The checks before a write. A failing check may copy one field into another.
struct LabelCheck {
    QString message; // empty when every check passed
    enum class Copy { None, WidthToHorz, LenToVert } copy = Copy::None;
    bool failed() const { return !message.isEmpty(); }
};
LabelCheck testLabel(const ProductEntry &e);

// The checks run when the focus leaves the Insert button: every message that applies.
QStringList insertLeaveMessages(const ProductEntry &e);

// Leaving the columns field: the message of a refused value, else nothing.
QString columnsRefusal(const QString &cols);

} // namespace labelstock
