/*
 * Runs SQL text on a shared connection and hands its rows out as Qt values, as borrowed bytes or
 * as packed copies in a SqliteStoredValues. Control runs from prepare() through binding to exec(),
 * which already takes the first step, and next(), which delivers that step's result before it
 * takes more. m_state records how far a query has come, and the methods check it before they touch
 * the statement. The SQL text and bound values are also kept on the Qt side, so that a statement
 * finalised at a close can be rebuilt. Column reads hold the connection's mutex, and a reader that
 * walks a packed row must take the values in the order they were stored.
 */
#include "SqliteQuery.h"

#include <sqlite3.h>

#include <cstring>

SqliteQuery::SqliteQuery(SqliteDatabase::Pointer database)
    : m_database(std::move(database))
{
    // The connection is handed a bare pointer to this object, so the destructor has to take it
    // back with releaseQuery().
    m_database->registerQuery(this);
}

SqliteQuery::~SqliteQuery()
{
    if (m_statement)
        finalizeStatement();
    m_database->releaseQuery(this);
}

// With closing set, m_boundValues is left alone and m_finalizedAtClose is raised, which is what
// prepareAgainAfterClose() needs to rebuild the statement. Without it the values go with the
// statement. Either way the query ends in NoStatement with no step result waiting.
void SqliteQuery::finalizeStatement(bool closing)
{
    m_lastResult = sqlite3_finalize(m_statement);
    if (!closing) {
        m_database->checkResult("finalize query", m_lastResult, -1, m_sql);
        m_boundValues.clear();
    }
    m_finalizedAtClose = closing;
    m_statement = nullptr;
    m_state = NoStatement;
    m_pendingStepResult = -1;
}

// A query kept across its connection's close and reopening (a member of a
// service, a cached statement) goes on as if the close had not been: its
// statement is prepared again on the reopened connection, and the values
// bound before stay bound, as they would across a reset.
bool SqliteQuery::prepareAgainAfterClose()
{
    if (!m_finalizedAtClose)
        return true;
    // A copy is needed because prepare() clears m_boundValues when it finds m_finalizedAtClose
    // set.
    const QVector<QVariant> bound = m_boundValues;
    if (!SqliteQuery::prepare(m_sql)) {
        // The failed prepare() has dropped both the flag and the values. Putting them back lets a
        // later call, perhaps once the connection is open, try again.
        m_finalizedAtClose = true;
        m_boundValues = bound;
        return false;
    }
    // Positions count from 0 and SQLite's parameters from 1. A placeholder that was never bound
    // holds an invalid QVariant, which bindAt() binds as NULL, the value SQLite gives an unbound
    // parameter anyway.
    for (int position = 0; position < bound.size() && position < m_boundValues.size(); ++position) {
        if (!bindAt(position + 1, bound.at(position)))
            return false;
    }
    return true;
}

// Replaces whatever the query held before, values included, even when the new text then fails to
// prepare. m_sql changes only on success, so after a failure it still holds the earlier text.
bool SqliteQuery::prepare(const QString &sql)
{
    if (m_statement) {
        finalizeStatement();
    } else if (m_finalizedAtClose) {
        m_finalizedAtClose = false;
        m_boundValues.clear();
    }
    if (!m_database->isOpen()) {
        m_lastResult = SQLITE_MISUSE;
        m_database->logError("prepare query", QStringLiteral("database closed"), sql);
        return false;
    }
    m_lastResult = m_database->prepareQuery(sql, &m_statement);
    m_database->checkResult("prepare query", m_lastResult, -1, sql);
    m_autoTransaction = isAutoTransactionQuery(sql);
    if (m_lastResult != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return false;
    }
    // Must come before boundVariableCount(), which logs an error and returns 0 while the state is
    // NoStatement.
    m_state = Prepared;
    m_sql = sql;
    // The list was emptied above, so each entry starts as an invalid QVariant, meaning not bound
    // yet.
    m_boundValues.resize(boundVariableCount());
    return true;
}

bool SqliteQuery::finish()
{
    // The close has already finalised the statement. What is left is to forget the values, so that
    // the query is not prepared again on its next use.
    if (m_finalizedAtClose) {
        m_finalizedAtClose = false;
        m_boundValues.clear();
        return true;
    }
    if (!m_statement)
        return false;
    finalizeStatement();
    return m_lastResult == SQLITE_OK;
}

// Looks only at the first characters of the text: "insert into t" matches, while a statement that
// starts with a space, a comment, WITH or REPLACE does not.
bool SqliteQuery::isAutoTransactionQuery(const QString &sql)
{
    return sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)
           || sql.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)
           || sql.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive);
}

// Brings the query to the one state in which SQLite accepts a binding: prepared and not stepped.
// Binding after exec() therefore ends the current result, but the other parameters keep their
// values, since a reset does not clear them.
bool SqliteQuery::makeBindable()
{
    if (!prepareAgainAfterClose())
        return false;
    if (m_state == NoStatement) {
        m_database->logError("bind value", QStringLiteral("no statement prepared"), QString());
        return false;
    }
    if (m_state == Executed || m_state == Positioned)
        reset();
    return true;
}

bool SqliteQuery::bindValue(const QString &name, const QVariant &value)
{
    // The temporary UTF-8 array lives until the end of the full expression, so the pointer stays
    // good throughout the call.
    return bindValue(name.toUtf8().constData(), value);
}

bool SqliteQuery::bindValue(const char *name, const QVariant &value)
{
    if (!makeBindable())
        return false;
    // SQLite compares the whole placeholder, prefix included: for ":id" the name has to be ":id",
    // not "id". Index 0 means no match, as real indexes start at 1.
    const int index = sqlite3_bind_parameter_index(m_statement, name);
    if (index == 0) {
        m_database->logError("bind value", QStringLiteral("no such placeholder"),
                             QStringLiteral("placeholder '%1' in query '%2'")
                                 .arg(QString::fromUtf8(name), m_sql));
        return false;
    }
    return bindAt(index, value);
}

bool SqliteQuery::bindValue(int position, const QVariant &value)
{
    if (!makeBindable())
        return false;
    // Callers count from 0: position 0 is SQLite's parameter 1.
    return bindAt(position + 1, value);
}

// Takes SQLite's index, counted from 1, and expects a statement that is not in the middle of a
// result. A value that binds is also remembered, for boundValue() and for binding again after a
// close.
bool SqliteQuery::bindAt(int index, const QVariant &value)
{
    // A type the switch does not know leaves this error in place and so reaches the failure path
    // below.
    m_lastResult = SQLITE_ERROR;
    bool supported = true;
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Void:
        m_lastResult = sqlite3_bind_null(m_statement, index);
        break;
    case QMetaType::Bool:
        // Booleans are stored as the words, which readers accept alongside 1.
        m_lastResult = value.toBool() ? sqlite3_bind_text(m_statement, index, "true", 4, SQLITE_STATIC)
                                      : sqlite3_bind_text(m_statement, index, "false", 5, SQLITE_STATIC);
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        m_lastResult = sqlite3_bind_int(m_statement, index, value.toInt());
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // 64 bits, so unsigned 32-bit values keep their value past 2^31.
        m_lastResult = sqlite3_bind_int64(m_statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        m_lastResult = sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
    case QMetaType::QString:
    case QMetaType::QDateTime: {
        const QString text = value.toString();
        // The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the
        // text, which is gone at the end of this block. A null QString still gives a non-null
        // pointer and is stored as empty text, not as NULL.
        m_lastResult = sqlite3_bind_text16(m_statement, index, text.utf16(), text.size() * 2,
                                           SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        m_lastResult = sqlite3_bind_blob(m_statement, index, bytes.constData(), bytes.size(),
                                         SQLITE_TRANSIENT);
        break;
    }
    default:
        supported = false;
        break;
    }

    if (m_lastResult == SQLITE_OK) {
        if (index - 1 < m_boundValues.size())
            m_boundValues[index - 1] = value;
        return true;
    }
    // A bare "?" has no name; SQLite returns null for it, and the reported name is then empty.
    const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(m_statement, index));
    if (!supported) {
        m_database->logError("bind value", QStringLiteral("unsupported value type %1")
                                               .arg(QString::fromLatin1(value.typeName())),
                             name);
    } else {
        m_database->checkResult("bind value", m_lastResult, -1, name);
    }
    return false;
}

bool SqliteQuery::reset()
{
    // A statement finalised at the close is prepared again unstepped.
    if (m_finalizedAtClose)
        return true;
    if (m_state == NoStatement) {
        m_database->logError("reset query", QStringLiteral("no statement prepared"), QString());
        return false;
    }
    // SQLite answers with the error of the statement's last step, if it had one. Overwriting
    // m_lastResult also turns hasActiveQuery() false.
    m_lastResult = sqlite3_reset(m_statement);
    m_database->checkResult("reset query", m_lastResult, 0, m_sql);
    m_state = Prepared;
    m_pendingStepResult = -1;
    return m_lastResult == SQLITE_OK;
}

// Takes the first step at once, so that errors show here rather than in next(), and parks the
// result. For a SELECT with two rows, exec() steps to the first, the first next() only hands it
// over, the second steps to the other row and the third meets the end.
bool SqliteQuery::exec()
{
    if (!prepareAgainAfterClose())
        return false;
    // Text of only white space or comments prepares to no statement at all.
    if (m_state == NoStatement || !m_statement) {
        m_database->logError("execute query", QStringLiteral("query not prepared"), m_sql);
        return false;
    }
    // Running a query again starts it from its beginning with the same bound values.
    if (m_state == Executed || m_state == Positioned)
        reset();
    if (m_autoTransaction)
        m_database->startAutoTransaction();
    m_database->beforeStatement(m_statement, m_sql);
    m_state = Executed;
    m_database->setLastExecutedQuery(this);
    m_lastResult = sqlite3_step(m_statement);
    if (m_lastResult == SQLITE_ROW || m_lastResult == SQLITE_DONE) {
        m_pendingStepResult = m_lastResult;
        return true;
    }
    // Only statements that can change the database count: a SELECT that meets a locked file loses
    // nothing.
    if (sqlite3_stmt_readonly(m_statement) == 0 && isWriteRefused(m_lastResult))
        m_database->countRefusedWrite();
    resetAfterFailedStep();
    m_database->checkResult("execute query", m_lastResult, -1, m_sql);
    return false;
}

// The file, not the statement, stood in the way: a constraint a caller
// expects to meet is no lost write.
bool SqliteQuery::isWriteRefused(int result)
{
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY.
    switch (result & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

// A step refused for another connection's lock leaves its statement in
// progress until it is reset, and while a write statement is in progress
// every COMMIT of the connection fails: one refused write would take later,
// unrelated changes down with it. The statement is reset at once, keeping
// the bound values; the step's result code stays the query's. The reset
// gives the step's error again and leaves it as the connection's, which the
// caller reports.
void SqliteQuery::resetAfterFailedStep()
{
    // The return value is dropped on purpose, as m_lastResult must keep the code of the step
    // itself.
    sqlite3_reset(m_statement);
    m_state = Prepared;
    m_pendingStepResult = -1;
}

bool SqliteQuery::exec(const QString &sql)
{
    return prepare(sql) && exec();
}

// Moves to the next row and returns false both at the end and on an error; m_lastResult is
// SQLITE_OK after a clean end and the step's code after a failure. Either way the state falls back
// to Prepared, so one more call logs "query not active" instead of starting over.
bool SqliteQuery::next()
{
    if (m_state != Executed && m_state != Positioned) {
        m_database->logError("step query", QStringLiteral("query not active"), m_sql);
        return false;
    }
    // The step codes kept here are positive, so -1 can stand for none waiting.
    if (m_pendingStepResult >= 0) {
        m_lastResult = m_pendingStepResult;
        m_pendingStepResult = -1;
    } else {
        m_lastResult = sqlite3_step(m_statement);
    }
    if (m_lastResult == SQLITE_ROW) {
        m_state = Positioned;
        return true;
    }
    if (m_lastResult == SQLITE_DONE) {
        // Resetting at the end, rather than at the next use, lets go of the read lock the
        // statement may hold on the file.
        reset();
        return false;
    }
    resetAfterFailedStep();
    m_database->checkResult("step query", m_lastResult, SQLITE_ROW, m_sql);
    return false;
}

// True for bytes from 0x01 to 0x7f only, which read the same as Latin-1 and as UTF-8. An empty
// text passes as well.
bool SqliteQuery::isPlainAscii(const unsigned char *bytes, int size)
{
    // Eight bytes at a time: none may have its high bit set or be zero.
    const quint64 highBits = 0x8080808080808080ULL;
    const quint64 lowBits = 0x0101010101010101ULL;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        // Copied rather than read through a cast pointer, since the text need not be aligned to
        // eight bytes.
        memcpy(&word, bytes + i, sizeof(word));
        // The second test finds zero bytes. For 0x00, 0x00 - 0x01 gives 0xff and ~0x00 is 0xff, so
        // the high bit survives; for 0x41, 0x40 & 0xbe & 0x80 is 0. A borrow into a higher byte
        // can start only at a zero byte, so it cannot make a word fail wrongly.
        if ((word & highBits) || ((word - lowBits) & ~word & highBits))
            return false;
    }
    // The last bytes, fewer than eight: a size of 11 leaves three.
    for (; i < size; ++i) {
        if (bytes[i] >= 0x80 || bytes[i] == 0)
            return false;
    }
    return true;
}

SqliteQuery::RowLock::RowLock(const SqliteQuery &query)
    : m_query(query)
    , m_mutex(query.m_statement ? sqlite3_db_mutex(sqlite3_db_handle(query.m_statement)) : nullptr)
{
    // A connection opened without a lock of its own has none to take.
    sqlite3_mutex_enter(m_mutex);
    // Counts nesting, so copyValues() can be called while a caller holds its own RowLock. SQLite's
    // connection mutex is recursive and allows that. The count changes only while the mutex is
    // held, hence the reversed order in the destructor.
    ++m_query.m_heldRowLocks;
}

SqliteQuery::RowLock::~RowLock()
{
    --m_query.m_heldRowLocks;
    sqlite3_mutex_leave(m_mutex);
}

// Fills only the outputs that belong to the returned kind. The bytes belong to SQLite: they last
// until the statement is stepped, reset or finalised, or the same column is converted to another
// form, so a caller must use or copy them before that.
SqliteStoredValues::Kind SqliteQuery::readColumn(int column, const char **bytes, int *size,
                                                  qint64 *integer, double *real) const
{
    // The loops of a load read a few columns of each row under one lock:
    // taking it again for each column cost as much as the read.
    if (m_heldRowLocks > 0)
        return readLockedColumn(column, bytes, size, integer, real);
    const RowLock lock(*this);
    return readLockedColumn(column, bytes, size, integer, real);
}

SqliteStoredValues::Kind SqliteQuery::readLockedColumn(int column, const char **bytes, int *size,
                                                        qint64 *integer, double *real) const
{
    // Each sqlite3_column_*() call takes the connection's lock: with the
    // lock held, the column's value is read through once, and a caller
    // holding it for the whole row takes it once.
    sqlite3_value *value = sqlite3_column_value(m_statement, column);
    // The type is taken before any read, because a conversion, such as the one to UTF-16 below,
    // can leave it undefined.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        *integer = sqlite3_value_int64(value);
        return SqliteStoredValues::Integer;
    case SQLITE_FLOAT:
        *real = sqlite3_value_double(value);
        return SqliteStoredValues::Real;
    case SQLITE_TEXT: {
        // Most stored texts are plain ASCII: those are read straight from
        // the file's UTF-8, without the UTF-16 copy SQLite would make first.
        // Anything else (and a NUL, where the UTF-16 read stops) takes the
        // UTF-16 read.
        const auto *text = sqlite3_value_text(value);
        // Asked after the text read, so it is the length of the UTF-8 form.
        const int length = sqlite3_value_bytes(value);
        if (text && isPlainAscii(text, length)) {
            *bytes = reinterpret_cast<const char *>(text);
            *size = length;
            return SqliteStoredValues::Latin1Text;
        }
        // Converts the value in place, after which the pointer in text must not be used.
        const auto *utf16 = static_cast<const ushort *>(sqlite3_value_text16(value));
        // Counts units up to the terminating zero; the size handed out is in bytes, so three units
        // give 6.
        int units = 0;
        while (utf16 && utf16[units])
            ++units;
        *bytes = reinterpret_cast<const char *>(utf16);
        *size = units * int(sizeof(ushort));
        return SqliteStoredValues::Utf16Text;
    }
    case SQLITE_BLOB: {
        *bytes = static_cast<const char *>(sqlite3_value_blob(value));
        *size = sqlite3_value_bytes(value);
        // SQLite returns a null pointer for a blob of no bytes, which still has to be told apart
        // from NULL.
        return *bytes ? SqliteStoredValues::Blob : SqliteStoredValues::NullBlob;
    }
    default:
        return SqliteStoredValues::Null;
    }
}

QVariant SqliteQuery::value(int column) const
{
    if (m_state != Positioned) {
        m_database->logError("read result value", QStringLiteral("no result available"), m_sql);
        return QVariant();
    }
    return readColumn(column).variant();
}

void SqliteQuery::copyValue(int column, SqliteStoredValues *values) const
{
    const RowLock lock(*this);
    copyLockedValue(column, values);
}

// Expects the caller to hold a RowLock. It appends exactly one kind in each case, even without a
// row, so that the values stay in step with the columns asked for.
void SqliteQuery::copyLockedValue(int column, SqliteStoredValues *values) const
{
    if (m_state != Positioned) {
        m_database->logError("read result value", QStringLiteral("no result available"), m_sql);
        values->m_kinds.push_back(SqliteStoredValues::Null);
        return;
    }
    SqliteStoredValues::Entry entry;
    entry.integer = 0;
    entry.size = 0;
    const char *bytes = nullptr;
    double real = 0;
    const SqliteStoredValues::Kind kind
            = readLockedColumn(column, &bytes, &entry.size, &entry.integer, &real);
    values->m_kinds.push_back(kind);
    switch (kind) {
    case SqliteStoredValues::Real:
        entry.real = real;
        break;
    case SqliteStoredValues::Latin1Text:
    case SqliteStoredValues::Utf16Text:
    case SqliteStoredValues::Blob:
        // An offset and not a pointer, since appending may move the buffer. Storing "abc" and then
        // "de" in an empty buffer gives offsets 0 and 3.
        entry.offset = values->m_bytes.size();
        values->m_bytes.append(bytes, entry.size);
        break;
    default:
        break;
    }
    // Kinds that carry no data take no entry. NULL, 7, NULL, "x" leave four kinds but two entries,
    // and Reader::next() repeats this test to keep the two lists matched.
    if (SqliteStoredValues::hasEntry(kind))
        values->m_entries.push_back(entry);
}

// Columns first to first + count - 1 under one lock: 2 and 3 read columns 2, 3 and 4. A count of
// zero adds nothing.
void SqliteQuery::copyValues(int first, int count, SqliteStoredValues *values) const
{
    const RowLock lock(*this);
    for (int column = first; column < first + count; ++column)
        copyLockedValue(column, values);
}

// Builds a byte string that can be compared or hashed in place of the value. Integer 5 and real
// 5.0 both give "i5", real 2.5 gives "r2.5" and text "5" gives "t5". An empty result means NULL or
// no current row; an empty text still has its letter, "t".
QByteArray SqliteQuery::equalityKey(int column) const
{
    if (m_state != Positioned)
        return QByteArray();
    const RowLock lock(*this);
    sqlite3_value *value = sqlite3_column_value(m_statement, column);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return QByteArray();
    // A number equals the number of the same value, integer or real; a text
    // (as the file stores it) or a blob equals one of its own kind with the
    // same bytes.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double real = sqlite3_value_double(value);
        const qint64 integer = sqlite3_value_int64(value);
        // A real takes the integer form when it survives the trip to 64 bits and back: 5.0 does,
        // while 2.5 becomes 2 and differs.
        if (type == SQLITE_INTEGER || double(integer) == real)
            return 'i' + QByteArray::number(integer);
        // Seventeen significant digits are enough to keep any two different doubles apart.
        return 'r' + QByteArray::number(real, 'g', 17);
    }
    // Texts as the file holds them: the UTF-8 read makes no copy there.
    const char *bytes = type == SQLITE_TEXT
            ? reinterpret_cast<const char *>(sqlite3_value_text(value))
            : static_cast<const char *>(sqlite3_value_blob(value));
    const int size = sqlite3_value_bytes(value);
    QByteArray key(size + 1, Qt::Uninitialized);
    key[0] = type == SQLITE_TEXT ? 't' : 'b';
    // The pointer may be null for an empty blob, and memcpy must not be given one.
    if (size > 0)
        std::memcpy(key.data() + 1, bytes, size_t(size));
    return key;
}

// Gathers the outputs in one struct without copying text or blob; variant() makes the copy.
SqliteQuery::ColumnValue SqliteQuery::readColumn(int column) const
{
    ColumnValue read;
    read.kind = readColumn(column, &read.bytes, &read.size, &read.integer, &read.real);
    return read;
}

QVariant SqliteQuery::ColumnValue::variant() const
{
    return SqliteStoredValues::variant(kind, bytes, size, integer, real);
}

int SqliteQuery::intValue(int column) const
{
    // Goes through value() for its log entry, and the invalid QVariant it returns converts to 0.
    // boolValue() and stringValue() do the same and give false and an empty string.
    if (m_state != Positioned)
        return value(column).toInt();
    const ColumnValue read = readColumn(column);
    // The common case, without building a QVariant. The 64-bit value is narrowed to int, so it has
    // to fit. Other kinds are converted by QVariant: text "12" gives 12.
    if (read.kind == SqliteStoredValues::Integer)
        return int(read.integer);
    return read.variant().toInt();
}

// Reads back the words bindAt() writes for a bool, and numbers as well, where anything but 0 is
// true.
bool SqliteQuery::boolValue(int column) const
{
    if (m_state != Positioned)
        return value(column).toBool();
    const ColumnValue read = readColumn(column);
    switch (read.kind) {
    case SqliteStoredValues::Null:
        return false;
    case SqliteStoredValues::Integer:
        return read.integer != 0;
    case SqliteStoredValues::Latin1Text:
        if (QLatin1String(read.bytes, read.size) == QLatin1String("true"))
            return true;
        if (QLatin1String(read.bytes, read.size) == QLatin1String("false"))
            return false;
        break;
    default:
        break;
    }
    // Other texts follow QVariant's rule: empty, "0" and "false" in any case are false, the rest
    // true. So "FALSE" gives false and "1" gives true.
    return read.variant().toBool();
}

// Builds text straight from SQLite's bytes. Numbers go through QVariant, so integer 42 gives "42",
// and NULL gives a null string.
QString SqliteQuery::stringValue(int column) const
{
    if (m_state != Positioned)
        return value(column).toString();
    const ColumnValue read = readColumn(column);
    switch (read.kind) {
    case SqliteStoredValues::Latin1Text:
        return QString::fromLatin1(read.bytes, read.size);
    case SqliteStoredValues::Utf16Text:
        return QString::fromUtf16(reinterpret_cast<const ushort *>(read.bytes),
                                  read.size / int(sizeof(ushort)));
    default:
        return read.variant().toString();
    }
}

// Lends the text without a copy, under the lifetime readColumn() gives its bytes. On false the
// outputs may be untouched or describe another kind of value, so the result has to be checked
// before they are used.
bool SqliteQuery::asciiText(int column, const char **bytes, int *size) const
{
    if (m_state != Positioned)
        return false;
    const ColumnValue read = readColumn(column);
    *bytes = read.bytes;
    *size = read.size;
    return read.kind == SqliteStoredValues::Latin1Text;
}

// Shared by live reads and by Reader, so a copied value becomes the same QVariant as one read from
// the row. Text and blobs are copied here. A bool that was bound comes back as the string "true"
// or "false", for the file keeps no boolean type.
QVariant SqliteStoredValues::variant(Kind kind, const char *bytes, int size, qint64 integer,
                                     double real)
{
    switch (kind) {
    case Integer:
        return QVariant(qlonglong(integer));
    case Real:
        return QVariant(real);
    case Latin1Text:
        return QVariant(QString::fromLatin1(bytes, size));
    case Utf16Text:
        return QVariant(QString::fromUtf16(reinterpret_cast<const ushort *>(bytes),
                                           size / int(sizeof(ushort))));
    case Blob:
        return QVariant(QByteArray(bytes, size));
    case NullBlob:
        // What QByteArray makes of SQLite's null pointer for an empty blob.
        return QVariant(QByteArray(nullptr, 0));
    default:
        return QVariant();
    }
}

// Does not move the reader, so it can be called repeatedly between calls of next(). There is no
// bounds check: the caller must know how many values were stored.
QVariant SqliteStoredValues::Reader::value() const
{
    const Kind kind = m_values.m_kinds[m_at];
    if (!hasEntry(kind))
        return variant(kind, nullptr, 0, 0, 0);
    const Entry &entry = m_values.m_entries[m_entry];
    switch (kind) {
    case Integer:
        return variant(kind, nullptr, 0, entry.integer, 0);
    case Real:
        return variant(kind, nullptr, 0, 0, entry.real);
    default:
        return variant(kind, m_values.m_bytes.constData() + entry.offset, entry.size, 0, 0);
    }
}

void SqliteStoredValues::Reader::next()
{
    // The kind being left decides whether an entry is left too, so the test comes before m_at
    // moves. Entries have no index of their own, which is why values cannot be skipped without
    // passing through here.
    if (hasEntry(m_values.m_kinds[m_at]))
        ++m_entry;
    ++m_at;
}

void SqliteStoredValues::reserve(int values, int bytes)
{
    m_kinds.reserve(size_t(values));
    // Most values of a wide row are NULL: the entries grow as they need to.
    m_entries.reserve(size_t(values) / 4);
    m_bytes.reserve(bytes);
}

// Goes by the last result code, not by m_state: it is already true after an exec() that found a
// row, before next() is called, and false after one that found none.
bool SqliteQuery::hasActiveQuery() const
{
    return m_lastResult == SQLITE_ROW;
}

int SqliteQuery::columnCount() const
{
    if (m_state == NoStatement) {
        m_database->logError("column count", QStringLiteral("no statement prepared"), QString());
        return 0;
    }
    return sqlite3_column_count(m_statement);
}

QString SqliteQuery::columnName(int column) const
{
    if (m_state == NoStatement) {
        m_database->logError("column name", QStringLiteral("no statement prepared"), QString());
        return QString();
    }
    // SQLite returns null for a column out of range, which becomes a null string.
    return QString::fromUtf16(static_cast<const ushort *>(sqlite3_column_name16(m_statement, column)));
}

int SqliteQuery::boundVariableCount() const
{
    if (m_state == NoStatement) {
        m_database->logError("bound variable count", QStringLiteral("no statement prepared"), QString());
        return 0;
    }
    // This is the largest parameter index, not the number of placeholders written: a lone "?3"
    // gives 3.
    return sqlite3_bind_parameter_count(m_statement);
}

QString SqliteQuery::boundVariableName(int position) const
{
    if (m_state == NoStatement) {
        m_database->logError("bound variable name", QStringLiteral("no statement prepared"), QString());
        return QString();
    }
    // The name comes with its prefix, as bindValue() expects it, and is empty for a bare "?".
    return QString::fromUtf8(sqlite3_bind_parameter_name(m_statement, position + 1));
}

// Returns the value as the caller passed it, not as stored: a bool stays a bool. Positions count
// from 0, and a placeholder not yet bound gives an invalid QVariant. Between a close and the next
// preparation this logs an error, although the values are still kept.
QVariant SqliteQuery::boundValue(int position) const
{
    if (m_state == NoStatement) {
        m_database->logError("get bound value", QStringLiteral("no statement prepared"), QString());
        return QVariant();
    }
    if (position < 0 || position >= m_boundValues.size()) {
        m_database->logError("get bound value", QStringLiteral("variable index out of range"), m_sql);
        return QVariant();
    }
    return m_boundValues.at(position);
}
