#include "reference/LogoBox.h"

#include "kit/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPixmap>

LogoBox::LogoBox(QWidget* parent)
    : QLabel(parent), load_(new QAction(tr("Charger une image..."), this)),
      clear_(new QAction(tr("Effacer l'image"), this)) {
    setScaledContents(true);
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAccessibleName(tr("Logo"));
    load_->setObjectName(QStringLiteral("chargerLogo"));
    clear_->setObjectName(QStringLiteral("effacerLogo"));
    connect(load_, &QAction::triggered, this, &LogoBox::loadFromFile);
    connect(clear_, &QAction::triggered, this, &LogoBox::clearPicture);
    setEditable(false);
}

void LogoBox::setBytes(const QByteArray& bytes) {
    bytes_ = bytes;
    QPixmap picture;
    if (!bytes.isEmpty() && picture.loadFromData(bytes))
        setPixmap(picture);
    else
        clear();
}

void LogoBox::setEditable(bool editable) {
    editable_ = editable;
    load_->setEnabled(editable);
    clear_->setEnabled(editable);
}

void LogoBox::loadFromFile() {
    if (!editable_)
        return;
    const QString path = kit::dialogs().openFile(this, tr("Charger une image"), QString(),
                                                 tr("Images (*.png *.jpg *.jpeg *.bmp *.gif);;Tous (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    QPixmap picture;
    if (content.isEmpty() || !picture.loadFromData(content)) {
        kit::dialogs().message(this, kit::DialogService::Icon::Warning,
                               QApplication::applicationDisplayName(),
                               tr("Le fichier « %1 » n'est pas une image lisible.").arg(path));
        return;
    }
    setBytes(content);
    emit changed();
}

void LogoBox::clearPicture() {
    if (!editable_)
        return;
    setBytes(QByteArray());
    emit changed();
}

void LogoBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(load_);
    menu.addAction(clear_);
    menu.exec(event->globalPos());
}
