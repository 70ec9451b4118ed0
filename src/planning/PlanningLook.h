#pragma once

#include "kit/Background.h"
#include "kit/CaptionFit.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

// The look of the readings, plans and due-list windows, that of the reference screens: a dark
// blue bar of white buttons over a grey-blue entry panel.
namespace planningLook {

inline const QColor bar{13, 51, 89};
inline const QColor panel{201, 215, 222};
// The due list's status colours, always with the status written in the cell.
inline const QColor overdue{244, 182, 182};
inline const QColor soon{255, 224, 163};
inline const QColor upToDate{200, 235, 200};

inline QFrame* colouredFrame(const QString& name, const QColor& colour, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    kit::fillBackground(frame, colour);
    return frame;
}

// A bar of command buttons with the window's title on its left.
inline QFrame* commandBar(const QString& name, const QString& title, QWidget* parent, QHBoxLayout** row) {
    QFrame* frame = colouredFrame(name, bar, parent);
    frame->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgb(29, 78, 128); border: 1px solid rgb(88, 128, 168);"
        " border-radius: 3px; padding: 6px 12px; font-weight: bold; }"
        "QPushButton:hover { background-color: rgb(45, 104, 163); }"
        "QPushButton:pressed { background-color: rgb(20, 60, 100); }"
        "QPushButton:disabled { color: rgb(165, 182, 200); background-color: rgb(35, 60, 90); }"
        "QPushButton:focus { border: 2px solid rgb(255, 214, 90); }"
        "QCheckBox, QLabel { color: white; }"));
    *row = new QHBoxLayout(frame);
    (*row)->setContentsMargins(14, 8, 10, 8);
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, frame);
        label->setObjectName(QStringLiteral("Label_titre"));
        label->setFont(QFont(QStringLiteral("Carlito"), 17, QFont::Bold));
        (*row)->addWidget(label);
        (*row)->addStretch(1);
    }
    kit::fitCaptions(frame);
    return frame;
}

// Enter belongs to the entry boxes: no button answers it by itself.
inline QPushButton* barButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new kit::CommandButton(caption, 0, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The bar of an entry window: Nouveau and Modifier while the user browses, Valider and Annuler
// while a record is entered, Fermer closing the window.
struct EntryBar {
    QFrame* frame = nullptr;
    QPushButton* add = nullptr;
    QPushButton* modify = nullptr;
    QPushButton* save = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* close = nullptr;

    void showEntering(bool entering) const {
        add->setVisible(!entering);
        modify->setVisible(!entering);
        save->setVisible(entering);
        cancel->setVisible(entering);
        close->setVisible(!entering);
    }
};

inline EntryBar entryBar(const QString& title, QDialog* window) {
    EntryBar bar;
    QHBoxLayout* row = nullptr;
    bar.frame = commandBar(QStringLiteral("buttonBar"), title, window, &row);
    bar.add = barButton(QStringLiteral("cxButtonNouveau"), QObject::tr("Nouveau"), bar.frame);
    bar.modify = barButton(QStringLiteral("cxButtonModifier"), QObject::tr("Modifier"), bar.frame);
    bar.save = barButton(QStringLiteral("cxButtonValider"), QObject::tr("Valider"), bar.frame);
    bar.cancel = barButton(QStringLiteral("cxButtonAnnuler"), QObject::tr("Annuler"), bar.frame);
    bar.close = barButton(QStringLiteral("cxButtonFermer"), QObject::tr("Fermer"), bar.frame);
    for (QPushButton* button : {bar.add, bar.modify, bar.save, bar.cancel, bar.close})
        row->addWidget(button);
    QObject::connect(bar.close, &QPushButton::clicked, window, &QDialog::close);
    return bar;
}

// A caption over its box, the caption being the box's buddy.
inline QWidget* captioned(const QString& caption, QWidget* box, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, cell);
    label->setBuddy(box);
    box->setParent(cell);
    layout->addWidget(label);
    layout->addWidget(box);
    return cell;
}

} // namespace planningLook
