#include "report/PreparedReport.h"

#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QSaveFile>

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
        out << page.size << qint32(page.items.size());
        for (const auto& item : page.items)
            writeItem(out, item);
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
        Page page;
        qint32 itemCount = 0;
        in >> page.size >> itemCount;
        if (itemCount < 0 || in.status() != QDataStream::Ok)
            return fail();
        page.items.reserve(itemCount);
        for (qint32 i = 0; i < itemCount; ++i) {
            Item item;
            if (!readItem(in, item) || in.status() != QDataStream::Ok)
                return fail();
            if (const auto* text = std::get_if<TextItem>(&item);
                text && (text->font < 0 || text->font >= fontCount))
                return fail();
            page.items.push_back(std::move(item));
        }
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
