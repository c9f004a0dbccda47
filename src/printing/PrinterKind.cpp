/*
 * Sorts a printer queue into a kind by substring matches against two fixed lists and turns that
 * kind into a print path. splitPrinterList cuts "~"-ended text into rows. ListTherm1 and
 * ListTherm2 build their rows once as function statics. GetPrinterKind searches a queue's texts in
 * them, and operatingSysFor then printPathFor map the kind and platform word to a PrintPath.
 */
#include "printing/PrinterKind.h"

#include "platform/Printers.h"

namespace printing {

QStringList splitPrinterList(const QString &text)
{
    QStringList rows;
    QString rest = text;
    // Only text ended by a "~" becomes a row. "a~b" gives just "a", and empty text gives no rows.
    while (!rest.isEmpty() && rest.contains(QLatin1Char('~'))) {
        const qsizetype cut = rest.indexOf(QLatin1Char('~'));
        rows.append(rest.left(cut));
        rest = rest.mid(cut + 1);
    }
    return rows;
}

const QStringList &ListTherm1()
{
    static const QStringList rows = splitPrinterList(QStringLiteral(
        "amt/ds fastmark m5~zebra~zt~cab~k4350~datamax~godex~pelk-t1~pelk-t3~tt024-50~tt027-50~tt027-70~tt024-60~"));
    return rows;
}

const QStringList &ListTherm2()
{
    static const QStringList rows = splitPrinterList(QStringLiteral("pelk-t2~fastmark~fm~amt~dr 200~"));
    return rows;
}

PrinterKind GetPrinterKind(const QString &name, const QString &description, const QString &makeAndModel)
{
    QStringList texts;
    for (const QString &t : {name, description, makeAndModel})
        texts.append(t.toLower().replace(QLatin1Char('_'), QLatin1Char(' ')));
    // A match is a substring anywhere in any of the three texts, so a short row such as "zt"
    // matches any text containing it. A blank row never matches.
    const auto found = [&](const QString &row) {
        const QString fragment = row.trimmed();
        for (const QString &t : texts)
            if (!fragment.isEmpty() && t.contains(fragment))
                return true;
        return false;
    };
    PrinterKind k;
    for (const QString &row : ListTherm1())
        if (found(row)) {
            k.PrtKind = 1;
            break;
        }
    // The second list is tried only when the first found nothing, so kind 1 wins over 2.
    if (k.PrtKind == 0)
        for (const QString &row : ListTherm2())
            if (found(row)) {
                k.PrtKind = 2;
                break;
            }
    // BrivonIP is searched independently of the kind.
    k.BrivonIP = found(QStringLiteral("brivon ip"));
    return k;
}

PrinterKind GetPrinterKind(const platform::PrinterInfo &printer)
{
    return GetPrinterKind(printer.deviceName, printer.description, printer.makeAndModel);
}

QString operatingSysFor(const QString &platformName, int labType, quint8 prtKind)
{
    // Label type 10 takes kWin9x on any platform.
    if (labType == 10)
        return kWin9x;
    // On the NT word any label-printer kind moves to kWin9x. Kind 0 keeps the platform's own word.
    if (platformName == kWinNT && prtKind != 0)
        return kWin9x;
    return platformName;
}

PrintPath printPathFor(bool useBtw, const QString &osName)
{
    if (useBtw)
        return PrintPath::LabelDesign;
    // Any word other than kWinNT, kWin9x included, draws on the printer object.
    return osName == kWinNT ? PrintPath::PrintJob : PrintPath::PrinterObject;
}

} // namespace printing
