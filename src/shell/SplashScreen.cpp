#include "shell/SplashScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

SplashForm::SplashForm(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen) {
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("برنامج متابعة صيانة العتاد"));
}

void SplashForm::setBitmap(const QImage& premultiplied) {
    bitmap_ = premultiplied;
    setFixedSize(bitmap_.size());
    update();
}

void SplashForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The bitmap replaces what is there, alpha included: source-over onto a cleared surface.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, bitmap_);
}

TSplash::TSplash() : SplashForm_(new SplashForm) {}

TSplash::TSplash(const QImage& image) : TSplash() {
    setImage(image);
}

TSplash::~TSplash() {
    delete SplashForm_;
}

void TSplash::setImage(const QImage& image) {
    FImage = image.copy();
}

QImage TSplash::premultiplied(const QImage& image) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage bitmap(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Integer division truncates toward zero.
            out[x] = qRgba(qRed(in[x]) * a / 255, qGreen(in[x]) * a / 255, qBlue(in[x]) * a / 255, a);
        }
    }
    return bitmap;
}

void TSplash::Show(bool stayOnTop) {
    if (!SplashForm_)
        SplashForm_ = new SplashForm;
    SplashForm_->setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    SplashForm_->setBitmap(premultiplied(FImage));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), FImage.size());
        frame.moveCenter(screen->geometry().center());
        SplashForm_->move(frame.topLeft());
    }
    SplashForm_->show();
}

void TSplash::Close() {
    if (SplashForm_)
        SplashForm_->close();
}

QImage TSplash::resourceImage() {
    return QImage(QStringLiteral(":/resources/splash.png"));
}

void TSplash::showFor(const QImage& image, int milliseconds) {
    TSplash splash(image);
    splash.Show(true);
    QElapsedTimer clock;
    clock.start();
    // The main window is not shown yet; only painting is let through while waiting.
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
    splash.Close();
}
