#pragma once

#include "platform/PrinterObject.h"

#include <QString>
#include <functional>
#include <vector>

namespace testing_support {

// A printer object that records every output with its position and font. Width and height
// read back what applyWidth and applyHeight make of the asked value, so a test can stand
// in for a driver that keeps, rounds or clamps sizes. Text is charWidth twips a character
// and lineHeight twips high.
class RecordingPrinter : public platform::PrinterObject {
public:
    struct Output {
        QString op; // "print", "newPage", "endDoc", "killDoc"
        QString text;
        double x = 0, y = 0;
        QString font;
        double size = 0;
        bool bold = false, underline = false;
        bool continued = false;
    };

    explicit RecordingPrinter(QString name = QStringLiteral("Recording")) : name(std::move(name)) {}

    QString deviceName() const override { return name; }
    void setFontName(const QString &n) override { font = n; }
    QString fontName() const override { return font; }
    void setFontSize(double points) override { size = points; }
    double fontSize() const override { return size; }
    void setFontBold(bool on) override { bold = on; }
    bool fontBold() const override { return bold; }
    void setFontUnderline(bool on) override { underline = on; }
    bool fontUnderline() const override { return underline; }

    void print(const QString &text, bool continueLine = false) override
    {
        outputs.push_back({QStringLiteral("print"), text, CurrentX, CurrentY, font, size, bold, underline, continueLine});
        if (continueLine) {
            CurrentX += textWidth(text);
        } else {
            CurrentX = 0;
            CurrentY += textHeight(text);
        }
    }
    void newPage() override { mark(QStringLiteral("newPage")); }
    void endDoc() override { mark(QStringLiteral("endDoc")); }
    void killDoc() override { mark(QStringLiteral("killDoc")); }

    void setWidth(int twips) override
    {
        askedWidths.push_back(twips);
        w = applyWidth ? applyWidth(twips) : twips;
    }
    int width() const override { return w; }
    void setHeight(int twips) override
    {
        askedHeights.push_back(twips);
        h = applyHeight ? applyHeight(twips) : twips;
    }
    int height() const override { return h; }
    void setOrientation(int o) override { orient = o; }
    int orientation() const override { return orient; }
    bool setCopies(int n) override
    {
        if (refuseCopies)
            return false;
        copies = n;
        return true;
    }
    int textWidth(const QString &text) const override { return static_cast<int>(text.size()) * charWidth; }
    int textHeight(const QString &) const override { return lineHeight; }

    // The printed pieces, "|" between them, "_" around underlined ones and "{}" around
    // those in another font than the one the printer has now.
    QString pieces() const
    {
        QString out;
        for (const Output &o : outputs) {
            if (o.op != QLatin1String("print") || o.text.isEmpty())
                continue;
            QString t = o.text;
            if (o.underline)
                t = QLatin1Char('_') + t + QLatin1Char('_');
            if (o.font != font)
                t = QLatin1Char('{') + t + QLatin1Char('}');
            out += (out.isEmpty() ? QString() : QStringLiteral("|")) + t;
        }
        return out;
    }

    QString name;
    QString font = QStringLiteral("Arial");
    double size = 10;
    bool bold = false, underline = false;
    int w = 12240, h = 15840, orient = 1, copies = 1;
    bool refuseCopies = false;
    int charWidth = 100, lineHeight = 240;
    std::function<int(int)> applyWidth, applyHeight;
    std::vector<int> askedWidths, askedHeights;
    std::vector<Output> outputs;

private:
    void mark(const QString &op)
    {
        outputs.push_back({op, {}, CurrentX, CurrentY, font, size, bold, underline, false});
        CurrentX = CurrentY = 0;
    }
};

} // namespace testing_support
