#pragma once

// A statement's input and output messages in the engine's own layout: parameters written
// straight from the bound values, result rows read straight into the column store.

#include "dataaccess/ColumnStore.h"
#include "dataaccess/Engine.h"

#include <QStringList>
#include <QVector>
#include <cstring>
#include <vector>

namespace da::engine {

// Reads the BLOBs a row refers to, in the transaction that read the row.
class BlobReader {
public:
    BlobReader(Status& status, Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
        : status_(status), attachment_(attachment), transaction_(transaction) {}
    QByteArray read(ISC_QUAD id) const;

private:
    Status& status_;
    Firebird::IAttachment* attachment_;
    Firebird::ITransaction* transaction_;
};

// The values bound to a statement's parameters, each in the type the statement declares for it,
// converted as a QVariant converts. A text is never cut to fit: one longer than its parameter
// is refused with the engine's error for a text too long. BLOB parameters are written in the
// statement's transaction first.
class InputMessage {
public:
    InputMessage(Status& status, Firebird::IMessageMetadata* declared, const QVector<QVariant>& values,
                 Firebird::IAttachment* attachment, Firebird::ITransaction* transaction);
    ~InputMessage();
    InputMessage(const InputMessage&) = delete;
    InputMessage& operator=(const InputMessage&) = delete;

    // Null when the statement has no parameters.
    Firebird::IMessageMetadata* metadata() const { return metadata_; }
    void* buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }

private:
    Firebird::IMessageMetadata* metadata_ = nullptr;
    std::vector<unsigned char> buffer_;
};

// The result row of a statement as the engine lays it out, and its values read from there.
class OutputMessage {
public:
    // Takes a reference of its own to the metadata.
    OutputMessage(Status& status, Firebird::IMessageMetadata* metadata);
    ~OutputMessage();
    OutputMessage(const OutputMessage&) = delete;
    OutputMessage& operator=(const OutputMessage&) = delete;

    int columnCount() const { return int(fields_.size()); }
    // The columns' names as the statement names them (repeated names as they are).
    const QStringList& names() const { return names_; }
    // The type of a column's values, also the type of its nulls.
    QMetaType type(int column) const { return fields_[std::size_t(column)].type; }
    Firebird::IMessageMetadata* metadata() const { return metadata_; }
    unsigned char* buffer() { return buffer_.data(); }

    // A value of the row in the buffer.
    QVariant value(int column, const BlobReader& blobs) const;
    // Columns ready to take this message's values in their own kinds.
    std::vector<Column> emptyColumns() const;
    // Appends the row in the buffer to such columns, one value each.
    void appendRow(std::vector<Column>& columns, const BlobReader& blobs) const;

private:
    // How a column's value is read from the message.
    enum class Read : std::uint8_t {
        Short,
        Long,
        Int64,
        ScaledShort,
        ScaledLong,
        ScaledInt64,
        Float,
        Double,
        Date,
        Time,
        Timestamp,
        Varying,
        Char,
        Bytes,
        VaryingBytes,
        TextBlob,
        Blob,
        Boolean,
        Nothing
    };
    struct Field {
        Read read;
        Column::Kind kind;
        QMetaType type;
        unsigned offset;
        unsigned nullOffset;
        unsigned length;     // in bytes
        unsigned charLength; // of a CHAR: its length in characters
        double factor;       // of a scaled number: 10 to the power of its scale
    };

    bool isNull(const Field& field) const {
        ISC_SHORT indicator;
        std::memcpy(&indicator, buffer_.data() + field.nullOffset, sizeof indicator);
        return indicator != 0;
    }
    // Reads a non-null value from the buffer and hands it to the sink in its plainest form.
    template <typename Sink> void read(const Field& field, const BlobReader& blobs, Sink& sink) const;
    qsizetype charBytes(const Field& field, const unsigned char* data) const;

    Firebird::IMessageMetadata* metadata_ = nullptr;
    std::vector<Field> fields_;
    QStringList names_;
    std::vector<unsigned char> buffer_;
};

} // namespace da::engine
