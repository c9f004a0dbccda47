#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace common::db {
class Recordset;
}

namespace defaults {

// The widths the settings row keeps of the import, export and label paths.
constexpr std::array<int, 3> kPathWidths{250, 250, 50};

// The settings row as the editor shows it: texts as their boxes hold them, options as the
// index of the chosen button.
struct SettingsForm {
    std::array<QString, 3> paths; // CSV import, spreadsheet export, labels
    QString font;
    QString point;
    QString product;
    QString mirror;
    QString language;
    QString serialNumber;
    QString serialAlpha;
    QString marginTop;
    QString marginLeft;
    QString importLines;
    std::array<QString, 8> xl; // the spreadsheet boxes, by XlBox element
    int just = 2;
    int vJust = 0;
    int metric = 0;
    int autoStart = 0;
    bool delimitsLines = true;
    // DftMetric as loaded, which picks the product descriptions; Accept writes `metric`.
    int loadedMetric = 0;
    // The yes/no columns shown as check boxes, by column name.
    QMap<QString, bool> flags;
};

// The settings row's yes/no columns that the editor shows as check boxes.
const QStringList &flagColumns();

// The form of the current settings row; every column it lacks, and every column when there is
// no row (rsDeflt null), shows its built-in value.
SettingsForm readSettings(const common::db::Recordset *rsDeflt);

// Writes the form into the settings row under language langCode, adding the row when the
// database has none. The product must be one productCodeOf reads.
void writeSettings(common::db::Recordset &rsDeflt, const SettingsForm &form, const QString &langCode);

// Accept's checks of the fields that may hold a value the operator never left.
enum class AcceptField { Product, Point, TopMargin, LeftMargin };
struct AcceptRefusal {
    int message = 0;
    AcceptField field = AcceptField::Product;
};
std::optional<AcceptRefusal> acceptRefusal(const SettingsForm &form, const std::function<bool(qint16)> &productExists);

} // namespace defaults
