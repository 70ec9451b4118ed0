#pragma once

#include <QByteArray>
#include <QLabel>

class QAction;

// A picture box holding the bytes of an image file, shown stretched to the box. While it is
// editable its own menu loads a picture file into it or clears it.
class LogoBox : public QLabel {
    Q_OBJECT
public:
    explicit LogoBox(QWidget* parent = nullptr);

    QByteArray bytes() const { return bytes_; } // null when there is no picture
    void setBytes(const QByteArray& bytes);
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }

    QAction* loadAction() const { return load_; }
    QAction* clearAction() const { return clear_; }

public slots:
    void loadFromFile();
    void clearPicture();

signals:
    void changed();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QByteArray bytes_;
    bool editable_ = false;
    QAction* load_;
    QAction* clear_;
};
