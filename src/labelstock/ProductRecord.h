#pragma once

#include "labelstock/ProductRules.h"

#include <QString>
#include <QVariant>

namespace common::db {
class Recordset;
}

namespace labelstock {

// The fields as a stored row shows them. Starts from what the window held, since the page
// offset is shown only for the wide type and keeps its text otherwise.
struct ProductDisplay {
    ProductEntry entry;
    bool horzEnabled = false;
};
ProductDisplay displayRow(const common::db::Recordset &rs, int factor, const ProductEntry &before,
                          QChar decimalPoint = QLatin1Char('.'));

// The type field as a stored row shows it: empty when null.
QString storedTypeText(const common::db::Recordset &rs);

// Fills the row being added or edited from the fields. Insert keeps the page offset, the
// top margin and the rows only for the wide type and marks the row active; Update writes
// the top margin and the rows for every type and leaves Active alone. On Update a measure
// or padded text still showing what the stored row shows keeps its stored value: the shown
// measure is rounded, and reading it back would move it at every save.
enum class WriteKind { Insert, Update };
void fillRow(common::db::Recordset &rs, const ProductEntry &e, int factor, WriteKind kind,
             QChar decimalPoint = QLatin1Char('.'));

// The key a product code text is looked up and stored under.
QVariant productKey(const QString &codeText);

// The language file the program takes its captions from: the settings row's language,
// else "Language.us", else "Language.eng"; the first that exists in the folder. Empty when
// none does.
QString languageFilePath(const QString &appDir, bool settingsRowFound, const QString &DLang);

} // namespace labelstock
