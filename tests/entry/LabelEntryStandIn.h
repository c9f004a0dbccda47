#pragma once

#include "common/AppState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

namespace testing_support {

// Stands in for the label entry window: the members the dialogs write to and press, under
// their names, registered and shown as "frmLabEnt".
class LabelEntryStandIn : public QWidget {
public:
    LabelEntryStandIn() : QWidget(nullptr, Qt::Window)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        auto label = [&](const char *name) {
            auto *l = new QLabel(this);
            l->setObjectName(QString::fromLatin1(name));
            layout->addWidget(l);
            return l;
        };
        lblNxtCop = label("lblNxtCop");
        lblNcopies = label("lblNcopies");
        lblReturn = label("lblReturn");
        txtLab0 = new QLineEdit(this);
        txtLab0->setObjectName("txtLab(0)");
        layout->addWidget(txtLab0);
        other = new QLineEdit(this);
        other->setObjectName("txtLab(1)");
        layout->addWidget(other);
        cmdSerDne = new QPushButton(this);
        cmdSerDne->setObjectName("cmdSerDne");
        cmdSerDne->setEnabled(false);
        cmdSerDne->hide();
        connect(cmdSerDne, &QPushButton::clicked, this, [this] {
            serDone.append(cmdSerDne->text());
            if (onSerDone)
                onSerDone();
            cmdSerDne->setEnabled(false);
        });
    }

    // Registers the stand-in, shows it and waits until it is the active window.
    static LabelEntryStandIn *open(common::AppState &st)
    {
        st.windows.registerWindow("frmLabEnt", [](common::AppState &) { return new LabelEntryStandIn; });
        auto *w = static_cast<LabelEntryStandIn *>(st.windows.show(st, "frmLabEnt"));
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the stand-in label entry never became active");
        w->other->setFocus();
        return w;
    }

    QLabel *lblNxtCop, *lblNcopies, *lblReturn;
    QLineEdit *txtLab0, *other;
    QPushButton *cmdSerDne;
    QStringList serDone; // cmdSerDne's caption at each press
    std::function<void()> onSerDone;
};

} // namespace testing_support
