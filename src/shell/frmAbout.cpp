/*
 * Builds the fixed-size, white About dialog, laid out in twips: a logo, the company and version
 * labels, a grey rule, four warning lines and an OK button. It takes its texts from the message
 * table. It closes on OK, on Escape through `rejected`, and when deactivated. `changeEvent` sets
 * help context 41 each time the dialog becomes active.
 */
#include "shell/frmAbout.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Shape.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "shell/Artwork.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace shell {

using namespace common;

frmAbout::frmAbout(AppState &st, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPx(9135), twipsToPx(4905));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(logoPicture(QSize(twipsToPx(5670), twipsToPx(2430))));
    placeTwips(Picture1, 60, 60, 5670, 2430);

    const QFont labelFont = screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    // With no width, a label keeps its natural size and is sized by `adjustSize` after its text is
    // set. A given width is fixed, and the text is centred within it.
    auto label = [&](const char *name, int left, int top, int width = 0) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(labelFont);
        l->setAlignment(Qt::AlignCenter);
        l->move(twipsToPx(left), twipsToPx(top));
        if (width)
            l->setFixedWidth(twipsToPx(width));
        return l;
    };
    lblcmpy = label("lblcmpy", 6120, 1080);
    lblalong = label("lblalong", 6720, 1380);
    lblalong->setText(QStringLiteral("Version 3.02.149"));
    lblalong->adjustSize();

    auto *Shape2 = new Shape(Shape::Kind::Rectangle, this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFillColor(Qt::darkGray);
    Shape2->setBorder(Qt::darkGray, 0);
    // This is a 45-twip strip across the full width, just below the logo, that serves as a rule.
    placeTwips(Shape2, 0, 2580, 9135, 45);

    lblwarn1 = label("lblwarn1", 780, 2820, 7545);
    lblWarn2 = label("lblWarn2", 780, 3180, 7545);
    lblWarn3 = label("lblWarn3", 780, 3540, 7545);
    lblWarn4 = label("lblWarn4", 780, 3900, 7545);

    Cmd_OK = new QPushButton(this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setFont(screenFont(QStringLiteral("System"), 9.75, true));
    placeTwips(Cmd_OK, 3720, 4320, 1695, 375);
    Cmd_OK->setDefault(true);
    Cmd_OK->setAutoDefault(true);
    connect(Cmd_OK, &QPushButton::clicked, this, &QDialog::close);

    setWindowTitle(LangMsg(st, 259));
    // The company text is padded with a space on each side before `adjustSize` measures it.
    lblcmpy->setText(QStringLiteral(" ") + LangMsg(st, 258) + QStringLiteral(" "));
    lblcmpy->adjustSize();
    lblwarn1->setText(LangMsg(st, 500));
    lblWarn2->setText(LangMsg(st, 501));
    lblWarn3->setText(LangMsg(st, 502));
    lblWarn4->setText(LangMsg(st, 503));
    Cmd_OK->setText(LangMsg(st, 274));

    // Escape reaches the dialog's reject whatever has the focus; it closes like OK.
    connect(this, &QDialog::rejected, this, &QDialog::close);
    new DeactivationWatch(this, st.ui, [this] { close(); });
    enableContextHelp(st, this);
}

void frmAbout::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The base handler runs first. The property is set on every activation, not only the first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        setProperty("helpContext", 41);
}

} // namespace shell
