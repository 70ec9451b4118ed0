#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Engine.h"
#include "dataaccess/Messages.h"
#include "dataaccess/Placeholders.h"

namespace da {

using Firebird::FbException;

// What the engine holds for a cursor. Destroyed, it ends the statement, then the cursor's own
// transaction: committed after a read, rolled back after an error.
struct Cursor::State {
    engine::Status status;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;
    bool ownTransaction = false;
    bool failed = false;
    Firebird::IStatement* statement = nullptr;
    Firebird::IResultSet* resultSet = nullptr;
    std::unique_ptr<engine::OutputMessage> output;

    engine::BlobReader blobs() { return {status, attachment, transaction}; }

    ~State() {
        engine::close(resultSet);
        engine::free(statement);
        output.reset();
        if (!ownTransaction)
            return;
        if (failed)
            engine::rollback(transaction);
        else
            engine::commitOrRollback(transaction);
    }
};

namespace {

// Releases a metadata object at the end of a scope.
struct Metadata {
    Firebird::IMessageMetadata* metadata;
    ~Metadata() {
        if (metadata)
            metadata->release();
    }
};

} // namespace

Cursor::Cursor(const Connection& connection, const QString& sql, const QVariantHash& params)
    : connection_(&connection), sql_(sql) {
    connection.checkReachable(sql);
    state_ = std::make_unique<State>();
    State& state = *state_;
    state.attachment = connection.attachment_;
    cancelWindow_ = std::make_unique<CancelWindow>(connection);
    try {
        if (connection.transaction_) {
            state.transaction = connection.transaction_;
        } else {
            state.transaction = state.attachment->startTransaction(&state.status, 0, nullptr);
            state.ownTransaction = true;
        }
        // Without parameters the text goes to the database untouched: procedure bodies hold
        // ":NAME" variables that must not be taken for placeholders.
        const PositionalSql positional = params.isEmpty() ? PositionalSql{sql, {}} : positionalSql(sql);
        const QByteArray text = positional.sql.toUtf8();
        state.statement = state.attachment->prepare(&state.status, state.transaction, unsigned(text.size()),
                                                    text.constData(), SQL_DIALECT_V6,
                                                    Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        const unsigned type = state.statement->getType(&state.status);
        const bool rows = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        // Reading what the engine still holds harms nothing; a write would go nowhere.
        if (!rows)
            connection.checkFileInPlace();
        const Metadata declared{state.statement->getInputMetadata(&state.status)};
        engine::InputMessage input(state.status, declared.metadata,
                                   placeholderValues(positional.names, params), state.attachment,
                                   state.transaction);
        const Metadata described{state.statement->getOutputMetadata(&state.status)};
        state.output = std::make_unique<engine::OutputMessage>(state.status, described.metadata);
        // An EXECUTE PROCEDURE, an executable EXECUTE BLOCK or an INSERT ... RETURNING hands
        // back at most its one output row; anything else but a select has nothing to read.
        singleRow_ = type == isc_info_sql_stmt_exec_procedure && state.output->columnCount() > 0;
        if (rows)
            state.resultSet = state.statement->openCursor(&state.status, state.transaction, input.metadata(),
                                                          input.buffer(), state.output->metadata(), 0);
        else
            state.statement->execute(&state.status, state.transaction, input.metadata(), input.buffer(),
                                     singleRow_ ? state.output->metadata() : nullptr,
                                     singleRow_ ? state.output->buffer() : nullptr);
        done_ = !rows && !singleRow_;
        if (!done_)
            fields_ = uniqueFieldNames(state.output->names());
    } catch (const FbException& e) {
        fail(engine::error(e, sql));
    } catch (const DbError&) {
        state.failed = true;
        throw;
    }
}

Cursor::~Cursor() {
    // No stop request may reach the end of the statement's transaction.
    cancelWindow_.reset();
    state_.reset();
}

QMetaType Cursor::fieldType(int column) const {
    return state_ && state_->output ? state_->output->type(column) : QMetaType();
}

bool Cursor::next() {
    if (done_)
        return false;
    if (singleRow_) {
        done_ = true;
        return true;
    }
    try {
        if (state_->resultSet->fetchNext(&state_->status, state_->output->buffer()) ==
            Firebird::IStatus::RESULT_OK)
            return true;
        done_ = true;
        engine::close(state_->resultSet);
        return false;
    } catch (const FbException& e) {
        // A value longer than the column it is compared with fails only while fetching.
        done_ = true;
        fail(engine::error(e, sql_));
    }
}

QVariant Cursor::value(int column) const {
    try {
        return state_->output->value(column, state_->blobs());
    } catch (const FbException& e) {
        const_cast<Cursor*>(this)->fail(engine::error(e, sql_));
    }
}

ColumnStore Cursor::newStore() const {
    return ColumnStore(state_->output->emptyColumns());
}

void Cursor::appendRowTo(ColumnStore& store) const {
    try {
        const engine::BlobReader blobs = state_->blobs();
        store.appendRowInPlace(
            [&](std::vector<Column>& columns) { state_->output->appendRow(columns, blobs); });
    } catch (const FbException& e) {
        const_cast<Cursor*>(this)->fail(engine::error(e, sql_));
    }
}

void Cursor::finish() {
    cancelWindow_.reset();
    if (!state_)
        return;
    done_ = true;
    engine::close(state_->resultSet);
    engine::free(state_->statement);
    if (state_->ownTransaction && state_->transaction) {
        try {
            state_->transaction->commit(&state_->status);
            state_->transaction = nullptr;
        } catch (const FbException& e) {
            fail(engine::error(e, sql_));
        }
    }
    state_.reset();
}

void Cursor::fail(const DbError& error) {
    if (state_)
        state_->failed = true;
    // A statement that died with the link goes before the link is dropped.
    if (error.kind() == DbError::Kind::ConnectionLost) {
        cancelWindow_.reset();
        state_.reset();
    }
    throw connection_->failure(error, sql_);
}

} // namespace da
