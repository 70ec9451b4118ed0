#pragma once

// The floor the listings are measured against: the engine's own fetch of a statement through
// Firebird's object-oriented client API, on an attachment of its own, every row fetched into
// the engine's message and nothing copied out of it. Parameters are dates and texts (all the
// benches bind).

#include "dataaccess/DbError.h"
#include "dataaccess/Placeholders.h"

#include <QDate>
#include <QVariantHash>
#include <cstring>
#include <firebird/Interface.h>
#include <vector>

namespace bench {

class EngineFloor {
public:
    explicit EngineFloor(const QString& databaseName) {
        Status status;
        try {
            Firebird::IXpbBuilder* dpb =
                util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
            dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
            dpb->insertString(&status, isc_dpb_password, "masterkey");
            dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
            attachment_ = master()->getDispatcher()->attachDatabase(
                &status, databaseName.toUtf8().constData(), dpb->getBufferLength(&status),
                dpb->getBuffer(&status));
            dpb->dispose();
        } catch (const Firebird::FbException& e) {
            throw da::DbError::fromStatus(e.getStatus()->getErrors());
        }
    }
    ~EngineFloor() {
        Status status;
        try {
            attachment_->detach(&status);
        } catch (const Firebird::FbException&) {
            attachment_->release();
        }
    }
    EngineFloor(const EngineFloor&) = delete;
    EngineFloor& operator=(const EngineFloor&) = delete;

    // Prepares, opens and fetches the statement to its end; returns the rows fetched.
    int fetch(const QString& sql, const QVariantHash& params) {
        Status status;
        Firebird::ITransaction* transaction = nullptr;
        Firebird::IStatement* statement = nullptr;
        Firebird::IMessageMetadata* input = nullptr;
        Firebird::IMessageMetadata* output = nullptr;
        int rows = 0;
        try {
            const da::PositionalSql positional = da::positionalSql(sql);
            const QVector<QVariant> values = da::placeholderValues(positional.names, params);
            const QByteArray text = positional.sql.toUtf8();
            transaction = attachment_->startTransaction(&status, 0, nullptr);
            statement = attachment_->prepare(&status, transaction, unsigned(text.size()), text.constData(),
                                             SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            std::vector<unsigned char> parameters;
            if (!values.isEmpty())
                input = bind(status, statement, values, parameters);
            output = statement->getOutputMetadata(&status);
            std::vector<unsigned char> message(output->getMessageLength(&status));
            Firebird::IResultSet* cursor = statement->openCursor(
                &status, transaction, input, parameters.empty() ? nullptr : parameters.data(), output, 0);
            while (cursor->fetchNext(&status, message.data()) == Firebird::IStatus::RESULT_OK)
                ++rows;
            cursor->close(&status);
            statement->free(&status);
            statement = nullptr;
            transaction->commit(&status);
            transaction = nullptr;
        } catch (const Firebird::FbException& e) {
            const da::DbError error = da::DbError::fromStatus(e.getStatus()->getErrors(), sql);
            if (statement)
                statement->release();
            if (transaction)
                transaction->release();
            throw error;
        }
        if (input)
            input->release();
        output->release();
        return rows;
    }

private:
    class Status : public Firebird::ThrowStatusWrapper {
    public:
        Status() : ThrowStatusWrapper(master()->getStatus()) {}
        ~Status() { dispose(); }
    };
    static Firebird::IMaster* master() { return Firebird::fb_get_master_interface(); }
    static Firebird::IUtil* util() { return master()->getUtilInterface(); }

    // The values as dates and texts in one input message.
    static Firebird::IMessageMetadata* bind(Status& status, Firebird::IStatement* statement,
                                            const QVector<QVariant>& values,
                                            std::vector<unsigned char>& message) {
        Firebird::IMessageMetadata* declared = statement->getInputMetadata(&status);
        Firebird::IMetadataBuilder* builder = declared->getBuilder(&status);
        QVector<QByteArray> texts;
        for (int i = 0; i < values.size(); ++i) {
            texts << values[i].toString().toUtf8();
            if (values[i].typeId() == QMetaType::QDate) {
                builder->setType(&status, unsigned(i), SQL_TYPE_DATE);
            } else {
                builder->setType(&status, unsigned(i), SQL_VARYING);
                builder->setLength(&status, unsigned(i), unsigned(texts.last().size()));
            }
        }
        Firebird::IMessageMetadata* metadata = builder->getMetadata(&status);
        builder->release();
        declared->release();
        message.assign(metadata->getMessageLength(&status), 0);
        for (int i = 0; i < values.size(); ++i) {
            unsigned char* data = message.data() + metadata->getOffset(&status, unsigned(i));
            if (values[i].typeId() == QMetaType::QDate) {
                const ISC_DATE date = ISC_DATE(values[i].toDate().toJulianDay() - 2400001);
                std::memcpy(data, &date, sizeof date);
            } else {
                const ISC_USHORT length = ISC_USHORT(texts[i].size());
                std::memcpy(data, &length, sizeof length);
                std::memcpy(data + sizeof length, texts[i].constData(), length);
            }
        }
        return metadata;
    }

    Firebird::IAttachment* attachment_ = nullptr;
};

} // namespace bench
