#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

// The borderless form of the splash: a translucent window painted from a premultiplied bitmap,
// so every pixel keeps the alpha of the picture.
class SplashForm : public QWidget {
    Q_OBJECT
public:
    explicit SplashForm(QWidget* parent = nullptr);
    void setBitmap(const QImage& premultiplied);
    QImage bitmap() const { return bitmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap_;
};

// The splash picture shown while the program starts: a PNG with an alpha channel drawn as a
// per-pixel-alpha window, centred on the desktop.
class TSplash {
public:
    TSplash();
    explicit TSplash(const QImage& image);
    ~TSplash();
    TSplash(const TSplash&) = delete;
    TSplash& operator=(const TSplash&) = delete;

    QImage Image() const { return FImage; }
    void setImage(const QImage& image);

    void Show(bool stayOnTop);
    void Close();
    SplashForm* form() const { return SplashForm_; }

    // The picture as a 32-bit premultiplied bitmap built pixel by pixel: alpha A kept, each
    // colour channel C becomes trunc(C * A / 255).
    static QImage premultiplied(const QImage& image);

    // The program's splash picture (resource SPLASH).
    static QImage resourceImage();
    // Shows the picture stay-on-top for the given time, blocking, painting as it waits.
    static void showFor(const QImage& image, int milliseconds);

private:
    QPointer<SplashForm> SplashForm_;
    QImage FImage;
};
