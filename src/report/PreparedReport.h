#pragma once

// A prepared report: pages of drawing primitives laid out once (text already broken into
// lines, pictures already scaled), in millimetres from the page's top-left corner. Every
// output paints from these: preview, printer, PDF; the spreadsheet export reads them.
// A page keeps its primitives packed in one buffer (single-precision geometry, colours as
// RGBA, texts inline): a sheet of many thousand lines stays a few hundred bytes a line.

#include "report/Model.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QVector>
#include <functional>
#include <variant>
#include <vector>

class QFont;

namespace report {

struct TextLine {
    QPointF baseline; // start of the line on its baseline
    QString text;
    double width = 0; // as measured when laid out
};

// What a text belongs to, for the spreadsheet export: data rows make its columns, the
// report's title, summary and group bands are placed over them, page furniture is left out.
enum class TextRole : quint8 {
    Content, // report title, summary, bands outside the data
    Data,    // a data row
    Page,    // page headers and footers, and bands printed again at the top of each page
    Group    // a group header or footer of the data
};

struct TextItem {
    QRectF rect;  // the object's rectangle (search highlight, spreadsheet cell, clipping)
    int font = 0; // index into PreparedReport::fonts
    QColor color = Qt::black;
    bool clip = false; // the text overflows its rectangle and is cut there
    TextRole role = TextRole::Content;
    QVector<TextLine> lines;
    QVariant value; // the typed value when the object shows a single expression
    QString format; // its display format
};

struct LineItem {
    QPointF from, to;
    double width = 0.2;
    QColor color = Qt::black;
};

struct BoxItem {
    QRectF rect;
    QColor fill; // invalid: none
    Frame frame;
};

struct ImageItem {
    QRectF rect;
    QImage image;
};

using Item = std::variant<TextItem, LineItem, BoxItem, ImageItem>;

void translateItem(Item& item, double dx, double dy);
double itemTop(const Item& item);
double itemBottom(const Item& item);

class Page {
public:
    Page() = default;
    explicit Page(QSizeF size) : size(size) {}

    QSizeF size; // mm

    void add(const Item& item);
    // Adds `count` items moved by `offset` (mm).
    void add(const Item* items, size_t count, QPointF offset);
    // Unpacks the primitives, in drawing order.
    std::vector<Item> items() const;
    void forEachItem(const std::function<void(const Item&)>& visitor) const;
    int itemCount() const { return count_; }
    // Releases the spare room of the buffer once the page is complete.
    void squeeze() { data_.squeeze(); }

private:
    void addOne(const Item& item, QPointF offset);

    QByteArray data_;
    QList<QImage> images_; // implicitly shared with the layout's picture cache
    int count_ = 0;
};

class PreparedReport {
public:
    std::vector<Page> pages;
    QVector<FontSpec> fonts;

    int fontIndex(const FontSpec& font);
    bool isEmpty() const { return pages.empty(); }
    void clear() {
        pages.clear();
        fonts.clear();
    }

    // The prepared-report file (.rpp): a versioned binary stream of the pages.
    bool save(const QString& path, QString* error = nullptr) const;
    bool load(const QString& path, QString* error = nullptr);
};

// The Qt font of a font description, with a fallback family for Arabic glyphs.
QFont makeFont(const FontSpec& fontSpec);

} // namespace report
