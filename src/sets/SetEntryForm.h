#pragma once

#include "common/Database.h"
#include "common/SetRecords.h"
#include "sets/SetEntryLogic.h"
#include "sets/SetFiles.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace common {
struct AppState;
}

namespace sets {

// The controls of the Set Entry screen that its rules read, fill or send the focus to.
enum class EntryControl {
    Name,
    Product,
    ProductList,
    Font,
    FontList,
    Point,
    PointList,
    Lines,
    Landscape,
    Accept,
    FileLabel,
    ApproxChars,
};

// The Set Entry screen as its rules see it; the window implements it.
class SetEntryScreen {
public:
    virtual ~SetEntryScreen() = default;
    // A box's text, or the text a list shows.
    virtual QString text(EntryControl c) const = 0;
    virtual void setText(EntryControl c, const QString &text) = 0;
    virtual void focusOn(EntryControl c) = 0;
    // The text of the row picked in a list; none when no row is.
    virtual std::optional<QString> pickedRow(EntryControl list) const = 0;
    // Puts the rows into a list, the row `current` picked (-1 for none).
    virtual void setRows(EntryControl list, const QStringList &rows, int current) = 0;
    virtual bool landscape() const = 0;
    virtual void setLandscape(bool on) = 0;
    // The header's values into the boxes; Open mode also locks the boxes it may not change.
    virtual void showHeader(const common::SetHeader &h, bool openMode) = 0;
    // What Accept writes, as the boxes hold it.
    virtual HeaderFields headerShown() const = 0;
    // The name is that of an existing set: ask what to do with it.
    virtual void askAboutExistingSet() = 0;
    virtual void closeSoon() = 0;
    virtual bool closing() const = 0;
};

// What the settings row gives the screen at start; the built-in values stand without it.
struct EntryDefaults {
    QString prodText = QStringLiteral("68");
    QString pointText = QStringLiteral("10");
    QString fontName = QStringLiteral("Arial");
    int just = 2; // the alignment option ticked, -1 for none
    // The settings left the product or the point code empty.
    bool prodEmpty = false, pointEmpty = false;
    // The features offered.
    bool doubleSided = false, landscape = false;
    quint8 win95 = 0, sort = 0, measure = 0, defaultFontOnly = 0, bold = 0;
};
EntryDefaults entryDefaults(const common::db::Recordset &rsDeflt);

// What the Set Entry screen decides: the set's files, the header read and written, and the
// checks of each field as it is left or chosen. It holds the window's state and its
// database objects; the handlers are named after the window events that call them.
class SetEntryForm {
public:
    SetEntryForm(common::AppState &st, SetEntryScreen &screen);
    ~SetEntryForm();

    // The database and the settings row; false after the error box.
    bool open();
    // Takes the settings row's values (the flags stay here) and gives those the screen shows.
    EntryDefaults takeDefaults();
    // The product, point-code and font lists, and the printer of the product.
    void fillLists();

    // The set files of the name shown: a new set, a quick set, or the question about an
    // existing one. False (after message 84) for a name that cannot be a set's.
    bool newsetcreate(bool quickSet);
    // The answer to the question about an existing set: 2 another name, 7 show the set's
    // header, 6 its next version.
    void takeAnswer(qint16 choice);
    void ShowExistingHeader();         // Open mode, and the name box's focus after answer 7
    // Accept: checks, the header written, both files opened and the set handed to label
    // entry. True once handed over; the window then closes.
    bool accept(const QString &setKind);
    // The files the screen would make or open.
    const SetPaths &files() const { return m_files; }

    void txtProd_GotFocus();
    bool txtProd_LostFocus();
    void comProd_GotFocus();
    void comProd_Click();
    void ProductFromList();
    void txtStyle_GotFocus();
    bool txtStyle_LostFocus();
    void comStyle_GotFocus();
    void comStyle_Click();
    bool comStyle_LostFocus();
    void txtFont_GotFocus();
    bool txtFont_LostFocus();
    void ComFont_GotFocus();
    void ComFont_Click();
    bool ComFont_LostFocus();
    bool txtLines_LostFocus();
    void chkLand_Click();
    // Measures the stored lines of an existing set with the fields' font, point code and
    // product; -1 (after its own message) when one no longer fits, else 0.
    void CheckChange(qint16 &NotFit);
    void closeDatabase();

    QString IdxExt, MrkExt;
    qint16 LoadProdCode = 0;
    float LoadPointCode = 0;
    // The settings row left the product or the point code empty: the field starts empty and
    // a refused code puts it back empty, never as 0.
    bool LoadProdEmpty = false, LoadPointEmpty = false;
    quint8 Win95Flag = 0, BoldDefault = 0, MeasureMode = 0, DefaultFontOnly = 0, SortFlag = 0;
    qint16 DefaultFontIsCpi = 0;
    QString DefaultFontName, ChrsCaption;
    qint16 ProdWidth = 0, ProdHeight = 0;
    qint16 LoadingHeader = 0, ReservedPoint = 0, QuickProdPending = -1;
    QString SavedProdText, SavedProdListText, SavedPointText, SavedFontText;
    QString SavedPointListText, SavedFontListText, ResetPointText;
    qint16 PointRefused = 0, LandscapeOnlyProd = 0;
    qint16 CpiPos = 0;
    float FontCpi = 0, CpiPoint = 0;
    float CurPitch = 0;
    // -1 while the screen shows a set whose files exist (handed in by the program state each
    // time the screen is shown), the most lines that fit the fields, and the header of the
    // existing set read. The screen's own: label entry's open set is not touched before Accept.
    qint16 ExistingSet = 0;
    qint16 MaxLines = 0;
    common::SetHeader SetHdr;

    // The database objects; Accept leaves them on the set's rows.
    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle, rsDeflt;

private:
    QString text(EntryControl c) const;
    void showMsg(int number);
    void ShowProductRow();
    void refreshApproxChars();
    QString loadProdText() const;
    QString loadPointText() const;
    void fillFontList();
    void selectProductPrinter(qint16 prodCode);
    void lookUpShownHeader(bool openMode, const SetAsSeen &seen);
    // The name looked up in the working folder (lookupSet); none, having said why, when a set of
    // it is held by another program that has not finished changing it.
    std::optional<SetLookup> lookUpName(const QString &name);
    void addNextVersion();
    // The question about a marker file standing without its index, before a new set takes it;
    // false when refused or answered No.
    bool askAboutLooseMarker(const MarkerFileOf &marker, const SetPaths &files);
    void DisplayExistingHeader(); // answer 7
    // After Accept found the existing set changed since it was shown: its header as it is now,
    // or the name weighed afresh when no set of it stands.
    void showSetAsItIsNow();
    void refuseAccept(const AcceptRefusal &r);
    // Looks the name shown up again (asking what it finds), then accepts once the paths are ready.
    bool lookUpNameThenAccept(const QString &setKind);
    bool chkfontpoint(float tmpval);
    bool getstyleShown();
    void DsplLinesShown();
    // The printer's font of that name (blanks cut at the end, or at both ends), as it names it.
    std::optional<QString> printerFontNamed(const QString &text, bool trimBothEnds) const;
    bool seekProduct(qint16 code);
    std::optional<qint16> capacityOfCurrentRows() const;
    void restoreProduct(bool untickLandscape);
    void applyCpiFont();
    bool storedLinesRefuse();

    common::AppState &st;
    SetEntryScreen &screen;
    // The files of the set the screen makes or opens, the name they belong to, and whether
    // Accept may write under them.
    SetPaths m_files;
    QString m_pathsName;
    bool m_pathsReady = false;
    // What Accept makes of the files: a new set with the marker file it replaces as answered,
    // the quick set, or an existing set's header.
    SetMaking m_making;
    // The header shown was read in Open mode (boxes it may not change locked).
    bool m_shownOpenMode = false;
    // Accept is looking the name up again after the set changed under it.
    bool m_askingAgain = false;
};

} // namespace sets
