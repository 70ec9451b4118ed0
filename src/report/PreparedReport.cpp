#include "report/PreparedReport.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QSaveFile>
#include <QVarLengthArray>
#include <cstring>

namespace report {

namespace {

constexpr quint32 kMagic = 0x52505250; // "RPRP"
constexpr quint32 kVersion = 1;

enum class Tag : quint8 { Text = 1, Line = 2, Box = 3, Image = 4 };

QDataStream& operator<<(QDataStream& out, const Frame& frame) {
    return out << frame.left << frame.top << frame.right << frame.bottom << frame.width << frame.color;
}
QDataStream& operator>>(QDataStream& in, Frame& frame) {
    return in >> frame.left >> frame.top >> frame.right >> frame.bottom >> frame.width >> frame.color;
}

void writeItem(QDataStream& out, const Item& item) {
    if (const auto* text = std::get_if<TextItem>(&item)) {
        out << quint8(Tag::Text) << text->rect << qint32(text->font) << text->color << text->clip
            << text->value << text->format << qint32(text->lines.size());
        for (const auto& line : text->lines)
            out << line.baseline << line.text << line.width;
    } else if (const auto* line = std::get_if<LineItem>(&item)) {
        out << quint8(Tag::Line) << line->from << line->to << line->width << line->color;
    } else if (const auto* box = std::get_if<BoxItem>(&item)) {
        out << quint8(Tag::Box) << box->rect << box->fill << box->frame;
    } else if (const auto* image = std::get_if<ImageItem>(&item)) {
        out << quint8(Tag::Image) << image->rect << image->image;
    }
}

bool readItem(QDataStream& in, Item& item) {
    quint8 tag = 0;
    in >> tag;
    switch (Tag(tag)) {
    case Tag::Text: {
        TextItem text;
        qint32 font = 0, count = 0;
        in >> text.rect >> font >> text.color >> text.clip >> text.value >> text.format >> count;
        if (count < 0 || count > 100000)
            return false;
        text.font = font;
        text.lines.resize(count);
        for (auto& line : text.lines)
            in >> line.baseline >> line.text >> line.width;
        item = std::move(text);
        return true;
    }
    case Tag::Line: {
        LineItem line;
        in >> line.from >> line.to >> line.width >> line.color;
        item = line;
        return true;
    }
    case Tag::Box: {
        BoxItem box;
        in >> box.rect >> box.fill >> box.frame;
        item = box;
        return true;
    }
    case Tag::Image: {
        ImageItem image;
        in >> image.rect >> image.image;
        item = std::move(image);
        return true;
    }
    }
    return false;
}

// ---- packed page primitives

enum class Packed : quint8 { Text = 1, Line = 2, Box = 3, Image = 4, FramedText = 5 };
enum class ValueKind : quint8 { None, Int, LongLong, Double, Date, DateTime };

// Gathers one item's bytes on the stack and adds them to the page in one go: a page takes
// hundreds of thousands of small values.
class Packer {
public:
    Packer(QByteArray& data, QPointF offset) : data_(data), offset_(offset) {}
    ~Packer() { data_.append(buffer_.constData(), buffer_.size()); }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;
    template <typename T> void raw(T value) {
        buffer_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void u8(quint8 v) { raw(v); }
    void f(double v) { raw(float(v)); }
    void point(QPointF p) {
        f(p.x() + offset_.x());
        f(p.y() + offset_.y());
    }
    void rect(const QRectF& r) {
        f(r.left() + offset_.x());
        f(r.top() + offset_.y());
        f(r.width());
        f(r.height());
    }
    void color(const QColor& c) { raw(quint32(c.isValid() ? c.rgba() : 0)); }
    void text(const QString& text) {
        raw(quint32(text.size()));
        buffer_.append(reinterpret_cast<const char*>(text.constData()),
                       text.size() * qsizetype(sizeof(QChar)));
    }

private:
    QByteArray& data_;
    QPointF offset_;
    QVarLengthArray<char, 512> buffer_;
};

class Unpacker {
public:
    explicit Unpacker(const QByteArray& data) : p_(data.constData()), end_(data.constData() + data.size()) {}
    bool atEnd() const { return p_ >= end_; }
    template <typename T> T raw() {
        T value;
        std::memcpy(&value, p_, sizeof value);
        p_ += sizeof value;
        return value;
    }
    quint8 u8() { return raw<quint8>(); }
    double f() { return double(raw<float>()); }
    QPointF point() {
        const double x = f();
        return {x, f()};
    }
    QRectF rect() {
        const double x = f(), y = f(), w = f();
        return {x, y, w, f()};
    }
    QColor color() { return QColor::fromRgba(raw<quint32>()); }
    QString text() {
        const auto size = qsizetype(raw<quint32>());
        QString text(reinterpret_cast<const QChar*>(p_), size);
        p_ += size * qsizetype(sizeof(QChar));
        return text;
    }

private:
    const char* p_;
    const char* end_;
};

void packValue(Packer& out, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        out.u8(quint8(ValueKind::Int));
        out.raw(qint64(value.toInt()));
        return;
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        out.u8(quint8(ValueKind::LongLong));
        out.raw(qint64(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out.u8(quint8(ValueKind::Double));
        out.raw(value.toDouble());
        return;
    case QMetaType::QDate:
        out.u8(quint8(ValueKind::Date));
        out.raw(qint64(value.toDate().toJulianDay()));
        return;
    case QMetaType::QDateTime:
        out.u8(quint8(ValueKind::DateTime));
        out.raw(qint64(value.toDateTime().toMSecsSinceEpoch()));
        return;
    default:
        out.u8(quint8(ValueKind::None));
    }
}

QVariant unpackValue(Unpacker& in) {
    switch (ValueKind(in.u8())) {
    case ValueKind::None:
        return {};
    case ValueKind::Int:
        return int(in.raw<qint64>());
    case ValueKind::LongLong:
        return qlonglong(in.raw<qint64>());
    case ValueKind::Double:
        return in.raw<double>();
    case ValueKind::Date:
        return QDate::fromJulianDay(in.raw<qint64>());
    case ValueKind::DateTime:
        return QDateTime::fromMSecsSinceEpoch(in.raw<qint64>());
    }
    return {};
}

void packText(Packer& out, const TextItem& text) {
    out.rect(text.rect);
    out.raw(qint32(text.font));
    out.color(text.color);
    out.u8(quint8((text.clip ? 1 : 0) | (quint8(text.role) << 1)));
    packValue(out, text.value);
    out.text(text.format);
    out.raw(quint32(text.lines.size()));
    for (const auto& line : text.lines) {
        out.point(line.baseline);
        out.f(line.width);
        out.text(line.text);
    }
}

TextItem unpackText(Unpacker& in) {
    TextItem text;
    text.rect = in.rect();
    text.font = in.raw<qint32>();
    text.color = in.color();
    const quint8 flags = in.u8();
    text.clip = flags & 1;
    text.role = TextRole((flags >> 1) & 3);
    text.value = unpackValue(in);
    text.format = in.text();
    text.lines.resize(qsizetype(in.raw<quint32>()));
    for (auto& line : text.lines) {
        line.baseline = in.point();
        line.width = in.f();
        line.text = in.text();
    }
    return text;
}

void packBox(Packer& out, const BoxItem& box, bool withRect) {
    if (withRect)
        out.rect(box.rect);
    out.u8(box.fill.isValid() ? 1 : 0);
    out.color(box.fill);
    out.u8(quint8((box.frame.left ? 1 : 0) | (box.frame.top ? 2 : 0) | (box.frame.right ? 4 : 0) |
                  (box.frame.bottom ? 8 : 0)));
    out.f(box.frame.width);
    out.color(box.frame.color);
}

BoxItem unpackBox(Unpacker& in, const QRectF* rect) {
    BoxItem box;
    box.rect = rect ? *rect : in.rect();
    const bool filled = in.u8() != 0;
    const QColor fill = in.color();
    if (filled)
        box.fill = fill;
    const quint8 sides = in.u8();
    box.frame.left = sides & 1;
    box.frame.top = sides & 2;
    box.frame.right = sides & 4;
    box.frame.bottom = sides & 8;
    box.frame.width = in.f();
    box.frame.color = in.color();
    return box;
}

} // namespace

void translateItem(Item& item, double dx, double dy) {
    const QPointF offset(dx, dy);
    std::visit(
        [&](auto& primitive) {
            using T = std::decay_t<decltype(primitive)>;
            if constexpr (std::is_same_v<T, TextItem>) {
                primitive.rect.translate(offset);
                for (auto& line : primitive.lines)
                    line.baseline += offset;
            } else if constexpr (std::is_same_v<T, LineItem>) {
                primitive.from += offset;
                primitive.to += offset;
            } else {
                primitive.rect.translate(offset);
            }
        },
        item);
}

double itemTop(const Item& item) {
    if (const auto* line = std::get_if<LineItem>(&item))
        return std::min(line->from.y(), line->to.y());
    return std::visit(
        [](const auto& primitive) -> double {
            if constexpr (std::is_same_v<std::decay_t<decltype(primitive)>, LineItem>)
                return 0;
            else
                return primitive.rect.top();
        },
        item);
}

double itemBottom(const Item& item) {
    if (const auto* line = std::get_if<LineItem>(&item))
        return std::max(line->from.y(), line->to.y());
    return std::visit(
        [](const auto& primitive) -> double {
            if constexpr (std::is_same_v<std::decay_t<decltype(primitive)>, LineItem>)
                return 0;
            else
                return primitive.rect.bottom();
        },
        item);
}

void Page::add(const Item& item) {
    add(&item, 1, {});
}

void Page::add(const Item* items, size_t count, QPointF offset) {
    for (size_t i = 0; i < count; ++i) {
        // A frame and the text it surrounds share one rectangle: packed once.
        const auto* box = std::get_if<BoxItem>(&items[i]);
        const auto* framed = box && i + 1 < count ? std::get_if<TextItem>(&items[i + 1]) : nullptr;
        if (framed && framed->rect == box->rect) {
            Packer out(data_, offset);
            count_ += 2;
            out.u8(quint8(Packed::FramedText));
            out.rect(box->rect);
            packBox(out, *box, false);
            packText(out, *framed);
            ++i;
            continue;
        }
        addOne(items[i], offset);
    }
}

void Page::addOne(const Item& item, QPointF offset) {
    Packer out(data_, offset);
    ++count_;
    if (const auto* text = std::get_if<TextItem>(&item)) {
        out.u8(quint8(Packed::Text));
        packText(out, *text);
    } else if (const auto* line = std::get_if<LineItem>(&item)) {
        out.u8(quint8(Packed::Line));
        out.point(line->from);
        out.point(line->to);
        out.f(line->width);
        out.color(line->color);
    } else if (const auto* box = std::get_if<BoxItem>(&item)) {
        out.u8(quint8(Packed::Box));
        packBox(out, *box, true);
    } else if (const auto* image = std::get_if<ImageItem>(&item)) {
        out.u8(quint8(Packed::Image));
        out.rect(image->rect);
        out.raw(quint32(images_.size()));
        images_.append(image->image);
    }
}

void Page::forEachItem(const std::function<void(const Item&)>& visitor) const {
    Unpacker in(data_);
    while (!in.atEnd()) {
        switch (Packed(in.u8())) {
        case Packed::Text:
            visitor(unpackText(in));
            break;
        case Packed::FramedText: {
            const QRectF rect = in.rect();
            visitor(unpackBox(in, &rect));
            visitor(unpackText(in));
            break;
        }
        case Packed::Line: {
            LineItem line;
            line.from = in.point();
            line.to = in.point();
            line.width = in.f();
            line.color = in.color();
            visitor(line);
            break;
        }
        case Packed::Box:
            visitor(unpackBox(in, nullptr));
            break;
        case Packed::Image: {
            ImageItem image;
            image.rect = in.rect();
            image.image = images_.value(qsizetype(in.raw<quint32>()));
            visitor(image);
            break;
        }
        }
    }
}

std::vector<Item> Page::items() const {
    std::vector<Item> items;
    items.reserve(size_t(count_));
    forEachItem([&](const Item& item) { items.push_back(item); });
    return items;
}

int PreparedReport::fontIndex(const FontSpec& font) {
    const int index = int(fonts.indexOf(font));
    if (index >= 0)
        return index;
    fonts.append(font);
    return int(fonts.size()) - 1;
}

bool PreparedReport::save(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error =
                QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(path, file.errorString());
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << qint32(fonts.size());
    for (const auto& font : fonts)
        out << font.family << font.size << font.bold << font.italic << font.underline;
    out << qint32(pages.size());
    for (const auto& page : pages) {
        out << page.size << qint32(page.itemCount());
        page.forEachItem([&](const Item& item) { writeItem(out, item); });
    }
    if (out.status() != QDataStream::Ok || !file.commit()) {
        if (error)
            *error =
                QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool PreparedReport::load(const QString& path, QString* error) {
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » n'est pas un état enregistré.").arg(path);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail();
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    qint32 fontCount = 0, pageCount = 0;
    in >> magic >> version >> fontCount;
    if (magic != kMagic || version != kVersion || fontCount < 0 || fontCount > 10000)
        return fail();
    PreparedReport loaded;
    loaded.fonts.resize(fontCount);
    for (auto& font : loaded.fonts)
        in >> font.family >> font.size >> font.bold >> font.italic >> font.underline;
    in >> pageCount;
    if (pageCount < 0 || in.status() != QDataStream::Ok)
        return fail();
    for (qint32 p = 0; p < pageCount; ++p) {
        QSizeF size;
        qint32 itemCount = 0;
        in >> size >> itemCount;
        if (itemCount < 0 || in.status() != QDataStream::Ok)
            return fail();
        Page page(size);
        for (qint32 i = 0; i < itemCount; ++i) {
            Item item;
            if (!readItem(in, item) || in.status() != QDataStream::Ok)
                return fail();
            if (const auto* text = std::get_if<TextItem>(&item);
                text && (text->font < 0 || text->font >= fontCount))
                return fail();
            page.add(item);
        }
        page.squeeze();
        loaded.pages.push_back(std::move(page));
    }
    *this = std::move(loaded);
    return true;
}

QFont makeFont(const FontSpec& fontSpec) {
    QFont font;
    font.setFamilies({fontSpec.family, QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(fontSpec.size > 0 ? fontSpec.size : 10);
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    // Unhinted metrics scale linearly, so what was measured once fits at every resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    // A spacing a hair off 100 % turns optional ligatures off: "ti" stays two letters that PDF
    // readers and searches find again. Arabic letters still join.
    font.setLetterSpacing(QFont::PercentageSpacing, 100.001);
    return font;
}

} // namespace report
