/*
 * Turns a statement's bound QVariants into the engine's input message and reads the engine's
 * result rows back out. InputMessage copies the declared parameter metadata, retypes each non-null
 * text parameter as VARYING, then writes each value's null flag and data at the offsets of that
 * final layout, creating BLOBs in the given transaction as it goes. OutputMessage works out once,
 * per column, where and how its value is read (a Field), and its buffer is what the engine fetches
 * a row into. After each fetch, value() gives one value as a QVariant, or appendRow() appends the
 * whole row to the columns from emptyColumns(). Both paths go through the one template read(),
 * which hands the value to a sink; BLOB values go through a BlobReader that shares the caller's
 * Status.
 */
#include "dataaccess/Messages.h"

#include "dataaccess/Placeholders.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace da::engine {

using namespace Firebird;

namespace {

// Character sets the engine names in a message (the connection's UTF8 for every text column,
// OCTETS for bytes).
constexpr unsigned kCharsetOctets = 1;
// Character set ids as the engine reports them in message metadata.
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kBlobSegment = 32768;

// The most bytes one character takes in a set, so a byte length divided by it gives a length in
// characters: a UTF8 CHAR(10) is 40 bytes, 40 / 4 = 10. OCTETS and every set not listed count one
// byte per character.
unsigned bytesPerCharacter(unsigned charset) {
    switch (charset) {
    case kCharsetUtf8:
        return 4;
    case kCharsetUnicodeFss:
        return 3;
    default:
        return 1;
    }
}

// Goes through memcpy because message offsets need not suit the type's alignment, and this also
// avoids reading the buffer through a pointer of another type.
template <typename T> T load(const unsigned char* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T> void store(unsigned char* data, T value) {
    std::memcpy(data, &value, sizeof value);
}

// The engine counts days from its day 0, so date 0 is Julian day 2400001 and date 1 the day after
// it.
QDate dateOf(ISC_DATE date) {
    return QDate::fromJulianDay(kDateBaseJulianDay + date);
}

ISC_DATE toEngineDate(const QDate& date) {
    return ISC_DATE(date.toJulianDay() - kDateBaseJulianDay);
}

// The engine's times count tenths of milliseconds.
QTime timeOf(ISC_TIME time) {
    // Integer division drops the last tenth: 123456 tenths become 12345 ms.
    return QTime::fromMSecsSinceStartOfDay(int(time / 10));
}

ISC_TIME toEngineTime(const QTime& time) {
    return ISC_TIME(time.msecsSinceStartOfDay()) * 10;
}

// A parameter's text as the bytes the engine takes.
QByteArray bytesOf(const QVariant& value) {
    // A byte array goes as it is, so its bytes can reach OCTETS or BLOB parameters untouched;
    // every other value goes through its string form as UTF-8.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

// A number for a scaled parameter, rounded to its scale.
double scaled(const QVariant& value, int scale) {
    // Moves the decimal point by the negative scale and rounds halves upward: 1.25 at scale -1
    // gives 12.5, and floor(13.0) is 13.
    return std::floor(0.5 + value.toDouble() * std::pow(10.0, -scale));
}

qsizetype characterCount(const QByteArray& utf8) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one per character: "é" is
    // two bytes and one character.
    return std::count_if(utf8.cbegin(), utf8.cend(), [](char byte) { return (byte & 0xC0) != 0x80; });
}

// The engine's own error for a text longer than its column (in characters), for a text that
// does not even fit the parameter's bytes.
[[noreturn]] void textTooLong(unsigned expectedCharacters, qsizetype characters) {
    // A status vector in the engine's layout: three error codes, then the column's length and the
    // text's length as numbers, ended by isc_arg_end, so DbError reads it as it reads a status
    // from the engine.
    const intptr_t status[] = {
        isc_arg_gds,    isc_arith_except,     isc_arg_gds,    isc_string_truncation,
        isc_arg_gds,    isc_trunc_limits,     isc_arg_number, intptr_t(expectedCharacters),
        isc_arg_number, intptr_t(characters), isc_arg_end};
    throw DbError::fromStatus(status);
}

} // namespace

// Reads the BLOB whole into one array. A failed call throws through status_; the catch closes the
// BLOB before the exception leaves, and close() also nulls the pointer.
QByteArray BlobReader::read(ISC_QUAD id) const {
    QByteArray bytes;
    IBlob* blob = attachment_->openBlob(&status_, transaction_, &id, 0, nullptr);
    try {
        char segment[kBlobSegment];
        for (;;) {
            unsigned length = 0;
            // RESULT_SEGMENT means the buffer filled before the segment ended; its bytes are kept
            // and the loop fetches the rest of it.
            const int result = blob->getSegment(&status_, sizeof segment, segment, &length);
            // Any other result, such as the end of the BLOB, stops the loop with what has been
            // read.
            if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT)
                break;
            bytes.append(segment, length);
        }
    } catch (...) {
        close(blob);
        throw;
    }
    close(blob);
    return bytes;
}

InputMessage::InputMessage(Status& status, IMessageMetadata* declared, const QVector<QVariant>& values,
                           IAttachment* attachment, ITransaction* transaction) {
    // With no parameters, metadata_ stays null and buffer_ stays empty, so buffer() gives nullptr.
    const unsigned count = declared->getCount(&status);
    if (count == 0)
        return;
    // The UTF-8 of each text parameter, made once here for the length check and copied into the
    // message in the second loop.
    QVector<QByteArray> texts(qsizetype{count});
    // The builder starts as a copy of the declared layout; only text types change, and the final
    // offsets come from its result.
    IMetadataBuilder* builder = declared->getBuilder(&status);
    try {
        for (unsigned i = 0; i < count; ++i) {
            const unsigned type = declared->getType(&status, i);
            const QVariant value = values.value(int(i));
            // Nulls and non-text parameters keep their declared types; a null text needs no bytes,
            // only its null flag.
            if ((type != SQL_VARYING && type != SQL_TEXT) || isNullValue(value))
                continue;
            texts[int(i)] = bytesOf(value);
            // More bytes than the parameter holds is more characters than its column holds
            // (four bytes at most per character): refused whole, as the engine refuses a text
            // of too many characters, never cut.
            const unsigned room = declared->getLength(&status, i);
            if (texts[int(i)].size() > qsizetype(room))
                textTooLong(room / bytesPerCharacter(declared->getCharSet(&status, i)),
                            characterCount(texts[int(i)]));
            // As VARYING, a text carries its own byte count in the length prefix, so a CHAR
            // parameter is sent without padding.
            builder->setType(&status, i, SQL_VARYING);
        }
        metadata_ = builder->getMetadata(&status);
    } catch (...) {
        builder->release();
        throw;
    }
    builder->release();
    // Sized from the rebuilt metadata, whose offsets both loops use; zero-filled, so unused bytes
    // are set.
    buffer_.assign(metadata_->getMessageLength(&status), 0);
    unsigned char* message = buffer_.data();
    for (unsigned i = 0; i < count; ++i) {
        const QVariant value = values.value(int(i));
        const bool null = isNullValue(value);
        // The engine's null flag: -1 for null, 0 for a value.
        store<ISC_SHORT>(message + metadata_->getNullOffset(&status, i), null ? -1 : 0);
        if (null)
            continue;
        unsigned char* data = message + metadata_->getOffset(&status, i);
        const int scale = metadata_->getScale(&status, i);
        // The type comes from the rebuilt metadata, so each text parameter reaching here is
        // VARYING and has its bytes in texts.
        switch (metadata_->getType(&status, i)) {
        case SQL_SHORT:
            // A negative scale means a scaled integer: its value goes through scaled(); with scale
            // 0 the number is taken as an int.
            store<ISC_SHORT>(data, ISC_SHORT(scale < 0 ? scaled(value, scale) : value.toInt()));
            break;
        case SQL_LONG:
            store<ISC_LONG>(data, ISC_LONG(scale < 0 ? scaled(value, scale) : value.toInt()));
            break;
        case SQL_INT64:
            store<ISC_INT64>(data, scale < 0 ? ISC_INT64(scaled(value, scale)) : value.toLongLong());
            break;
        case SQL_FLOAT:
            store<float>(data, float(value.toDouble()));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            store<double>(data, value.toDouble());
            break;
        case SQL_TYPE_DATE:
            store<ISC_DATE>(data, toEngineDate(value.toDate()));
            break;
        case SQL_TYPE_TIME:
            store<ISC_TIME>(data, toEngineTime(value.toTime()));
            break;
        case SQL_TIMESTAMP: {
            const QDateTime moment = value.toDateTime();
            store<ISC_TIMESTAMP>(data,
                                 ISC_TIMESTAMP{toEngineDate(moment.date()), toEngineTime(moment.time())});
            break;
        }
        case SQL_VARYING: {
            const QByteArray& text = texts[int(i)];
            // The two-byte length, then the bytes; the check in the first loop proved they fit the
            // parameter's room.
            store<ISC_USHORT>(data, ISC_USHORT(text.size()));
            std::memcpy(data + sizeof(ISC_USHORT), text.constData(), std::size_t(text.size()));
            break;
        }
        case SQL_BLOB: {
            const QByteArray bytes = bytesOf(value);
            ISC_QUAD id{};
            // The BLOB is made in the statement's transaction, and its id is what goes into the
            // message.
            IBlob* blob = attachment->createBlob(&status, transaction, &id, 0, nullptr);
            try {
                // Written in segments of at most 32768 bytes: 70000 bytes go as 32768, 32768 and
                // 4464. Empty bytes write no segment and make an empty BLOB.
                for (qsizetype at = 0; at < bytes.size(); at += kBlobSegment) {
                    const auto length = unsigned(std::min<qsizetype>(kBlobSegment, bytes.size() - at));
                    blob->putSegment(&status, length, bytes.constData() + at);
                }
                blob->close(&status);
            } catch (...) {
                close(blob);
                throw;
            }
            store<ISC_QUAD>(data, id);
            break;
        }
        case SQL_BOOLEAN:
            store<FB_BOOLEAN>(data, value.toBool() ? FB_TRUE : FB_FALSE);
            break;
        default:
            // A parameter known only as "null or not" (as in "? is null"), or of a type no
            // statement of this program binds: only its null flag goes.
            break;
        }
    }
}

// metadata_ is set only when the statement has parameters.
InputMessage::~InputMessage() {
    if (metadata_)
        metadata_->release();
}

OutputMessage::OutputMessage(Status& status, IMessageMetadata* metadata) : metadata_(metadata) {
    // The reference of its own that the destructor releases.
    metadata_->addRef();
    const unsigned count = metadata_->getCount(&status);
    fields_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        Field field{};
        field.offset = metadata_->getOffset(&status, i);
        field.nullOffset = metadata_->getNullOffset(&status, i);
        field.length = metadata_->getLength(&status, i);
        // Equal to the byte length for every type but CHAR, so charBytes() returns at once for
        // those.
        field.charLength = field.length;
        const int scale = metadata_->getScale(&status, i);
        // The factor that turns a stored integer into its value: at scale -2 it is 0.01, so 1234
        // reads as 12.34.
        field.factor = std::pow(10.0, scale);
        const unsigned charset = metadata_->getCharSet(&status, i);
        const auto set = [&field](Read read, Column::Kind kind, QMetaType::Type type) {
            field.read = read;
            field.kind = kind;
            field.type = QMetaType(type);
        };
        switch (metadata_->getType(&status, i)) {
        case SQL_SHORT:
            // Scaled integers (negative scale) are read as doubles; plain ones keep their integer
            // kind.
            scale < 0 ? set(Read::ScaledShort, Column::Kind::Double, QMetaType::Double)
                      : set(Read::Short, Column::Kind::Int, QMetaType::Int);
            break;
        case SQL_LONG:
            scale < 0 ? set(Read::ScaledLong, Column::Kind::Double, QMetaType::Double)
                      : set(Read::Long, Column::Kind::Int, QMetaType::Int);
            break;
        case SQL_INT64:
            scale < 0 ? set(Read::ScaledInt64, Column::Kind::Double, QMetaType::Double)
                      : set(Read::Int64, Column::Kind::Int64, QMetaType::LongLong);
            break;
        case SQL_FLOAT:
            set(Read::Float, Column::Kind::Double, QMetaType::Double);
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            set(Read::Double, Column::Kind::Double, QMetaType::Double);
            break;
        case SQL_TYPE_DATE:
            set(Read::Date, Column::Kind::Date, QMetaType::QDate);
            break;
        case SQL_TYPE_TIME:
            set(Read::Time, Column::Kind::Variant, QMetaType::QTime);
            break;
        case SQL_TIMESTAMP:
            set(Read::Timestamp, Column::Kind::Variant, QMetaType::QDateTime);
            break;
        case SQL_VARYING:
            // An OCTETS string is bytes, not text, so it reads as a QByteArray.
            charset == kCharsetOctets ? set(Read::VaryingBytes, Column::Kind::Variant, QMetaType::QByteArray)
                                      : set(Read::Varying, Column::Kind::Text, QMetaType::QString);
            break;
        case SQL_TEXT:
            charset == kCharsetOctets ? set(Read::Bytes, Column::Kind::Variant, QMetaType::QByteArray)
                                      : set(Read::Char, Column::Kind::Text, QMetaType::QString);
            // The CHAR's length in characters: a UTF8 CHAR(3) has 12 bytes, 12 / 4 = 3.
            field.charLength = field.length / bytesPerCharacter(charset);
            break;
        case SQL_BLOB:
            // Only a BLOB of the text subtype reads as a string; every other subtype reads as
            // bytes.
            metadata_->getSubType(&status, i) == isc_blob_text
                ? set(Read::TextBlob, Column::Kind::Text, QMetaType::QString)
                : set(Read::Blob, Column::Kind::Variant, QMetaType::QByteArray);
            break;
        case SQL_BOOLEAN:
            set(Read::Boolean, Column::Kind::Variant, QMetaType::Bool);
            break;
        default:
            set(Read::Nothing, Column::Kind::Variant, QMetaType::UnknownType);
            break;
        }
        fields_.push_back(field);
        // simplified() trims the alias and turns each run of whitespace inside it into one space.
        names_ << QString::fromUtf8(metadata_->getAlias(&status, i)).simplified();
    }
    // The engine fetches each row into this buffer.
    buffer_.assign(metadata_->getMessageLength(&status), 0);
}

OutputMessage::~OutputMessage() {
    metadata_->release();
}

qsizetype OutputMessage::charBytes(const Field& field, const unsigned char* data) const {
    // The engine pads a CHAR with spaces to its length in bytes; its value is as many
    // characters as the column holds.
    qsizetype bytes = field.length;
    // A single-byte set, or any column that is not a CHAR, keeps all its bytes.
    if (field.charLength == field.length)
        return bytes;
    unsigned characters = 0;
    for (qsizetype i = 0; i < bytes; ++i)
        characters += (data[i] & 0xC0) != 0x80 ? 1 : 0;
    // Drops trailing pad spaces only while there are more characters than the column holds: a UTF8
    // CHAR(3) holding "ab" arrives as 12 bytes, 2 letters and 10 spaces, and comes back as "ab "
    // in 3 bytes.
    while (characters > field.charLength && bytes > 0 && data[bytes - 1] == ' ') {
        --bytes;
        --characters;
    }
    return bytes;
}

namespace {

// Takes a value read from the message as a QVariant.
struct VariantSink {
    QVariant value;
    void integer(int number) { value = number; }
    void bigInteger(qint64 number) { value = qlonglong(number); }
    void real(double number) { value = number; }
    void julianDay(qint64 day) { value = QDate::fromJulianDay(day); }
    void text(const char* utf8, qsizetype length) { value = QString::fromUtf8(utf8, length); }
    void other(QVariant other) { value = std::move(other); }
};

// Appends a value read from the message to its column, in the column's own form.
struct ColumnSink {
    Column& column;
    void integer(int number) { column.appendInt(number); }
    void bigInteger(qint64 number) { column.appendInt64(number); }
    void real(double number) { column.appendDouble(number); }
    // Narrows the day to 32 bits.
    void julianDay(qint64 day) { column.appendJulianDay(std::int32_t(day)); }
    void text(const char* utf8, qsizetype length) { column.appendUtf8(utf8, length); }
    void other(const QVariant& other) { column.append(other); }
};

} // namespace

template <typename Sink>
void OutputMessage::read(const Field& field, const BlobReader& blobs, Sink& sink) const {
    const unsigned char* data = buffer_.data() + field.offset;
    // A pointer to the field's bytes as chars, past the length prefix when skip is given.
    const auto chars = [data](qsizetype skip = 0) { return reinterpret_cast<const char*>(data) + skip; };
    switch (field.read) {
    case Read::Short:
        return sink.integer(load<ISC_SHORT>(data));
    case Read::Long:
        return sink.integer(load<ISC_LONG>(data));
    case Read::Int64:
        return sink.bigInteger(load<ISC_INT64>(data));
    case Read::ScaledShort:
        return sink.real(load<ISC_SHORT>(data) * field.factor);
    case Read::ScaledLong:
        return sink.real(load<ISC_LONG>(data) * field.factor);
    case Read::ScaledInt64:
        return sink.real(double(load<ISC_INT64>(data)) * field.factor);
    case Read::Float:
        return sink.real(double(load<float>(data)));
    case Read::Double:
        return sink.real(load<double>(data));
    case Read::Date:
        return sink.julianDay(kDateBaseJulianDay + load<ISC_DATE>(data));
    case Read::Varying:
        // A VARYING's text follows its two-byte length and has exactly that many bytes.
        return sink.text(chars(sizeof(ISC_USHORT)), load<ISC_USHORT>(data));
    case Read::Char:
        return sink.text(chars(), charBytes(field, data));
    case Read::TextBlob: {
        // The BLOB is read at once through the reader, in the transaction that fetched the row.
        const QByteArray text = blobs.read(load<ISC_QUAD>(data));
        return sink.text(text.constData(), text.size());
    }
    case Read::Time:
        return sink.other(timeOf(load<ISC_TIME>(data)));
    case Read::Timestamp: {
        const auto moment = load<ISC_TIMESTAMP>(data);
        return sink.other(QDateTime(dateOf(moment.timestamp_date), timeOf(moment.timestamp_time)));
    }
    case Read::Bytes:
        // An OCTETS CHAR keeps every byte, pad included, since it is read as bytes, not as text.
        return sink.other(QByteArray(chars(), field.length));
    case Read::VaryingBytes:
        return sink.other(QByteArray(chars(sizeof(ISC_USHORT)), load<ISC_USHORT>(data)));
    case Read::Blob:
        return sink.other(blobs.read(load<ISC_QUAD>(data)));
    case Read::Boolean:
        return sink.other(load<FB_BOOLEAN>(data) != FB_FALSE);
    case Read::Nothing:
        break;
    }
    // Read::Nothing ends here: a null QVariant of the field's type.
    sink.other(QVariant(field.type));
}

// column must be within 0 to columnCount() - 1; it is not checked.
QVariant OutputMessage::value(int column, const BlobReader& blobs) const {
    const Field& field = fields_[std::size_t(column)];
    // A null is a null QVariant of the column's type, so every value of a column, null or not, has
    // one type.
    if (isNull(field))
        return QVariant(field.type);
    VariantSink sink;
    read(field, blobs, sink);
    return sink.value;
}

std::vector<Column> OutputMessage::emptyColumns() const {
    std::vector<Column> columns;
    columns.reserve(fields_.size());
    for (const Field& field : fields_)
        columns.emplace_back(field.type, field.kind);
    return columns;
}

// columns must come from emptyColumns() of this message: one per field, in the same order, since
// the loop walks both in step.
void OutputMessage::appendRow(std::vector<Column>& columns, const BlobReader& blobs) const {
    Column* column = columns.data();
    for (const Field& field : fields_) {
        ColumnSink sink{*column++};
        if (isNull(field))
            sink.column.appendNull();
        else
            read(field, blobs, sink);
    }
}

} // namespace da::engine
