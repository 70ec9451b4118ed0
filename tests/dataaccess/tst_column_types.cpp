// Every column type the schema, its procedures and the engine's own catalogue use, written
// through bound parameters and read back through a dataset (straight into its typed columns),
// a plain select and a procedure's outputs: each value comes back equal, typed as before, and
// nulls stay nulls of the column's type.
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "dataaccess/PlainArray.h"
#include "dataaccess/StoredProc.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cfloat>
#include <climits>
#include <cstring>

using namespace da;
using Kind = Column::Kind;
// Declaring the metatype lets Kind serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(da::Column::Kind)

namespace {

// Column name and SQL type of each column of the table V, each with a procedure ECHO_<name>
// that hands its parameter back as its output.
const QList<QPair<QString, QString>> kColumns = {
    {"I", "INTEGER"},
    {"S", "SMALLINT"},
    {"B", "BIGINT"},
    {"D", "DOUBLE PRECISION"},
    {"F", "FLOAT"},
    {"N", "NUMERIC(15,2)"},
    {"DT", "DATE"},
    {"TS", "TIMESTAMP"},
    {"TM", "TIME"},
    {"BO", "BOOLEAN"},
    {"V20", "VARCHAR(20)"},
    {"C5", "CHAR(5)"},
    {"NOTE", "BLOB SUB_TYPE TEXT"},
    {"PIC", "BLOB SUB_TYPE BINARY"},
};

// The script builds the table V with an ID key and one column per kColumns entry, plus one echo
// procedure per column. SET TERM makes "^" the terminator, so the ";" inside each procedure body
// does not end the statement early. For {"I", "INTEGER"} it gives "CREATE PROCEDURE ECHO_I (P
// INTEGER) RETURNS (R INTEGER) AS BEGIN R = P; END^".
QString script() {
    QStringList columns{"ID INTEGER NOT NULL PRIMARY KEY"};
    QString procedures = "SET TERM ^ ;\n";
    for (const auto& [name, type] : kColumns) {
        columns << name + ' ' + type;
        procedures +=
            QString("CREATE PROCEDURE ECHO_%1 (P %2) RETURNS (R %2) AS BEGIN R = P; END^\n").arg(name, type);
    }
    return "CREATE TABLE V (" + columns.join(", ") + ");\n" + procedures + "SET TERM ; ^\n";
}

// Equal, and of the same type; doubles to the bit (negative zero, the smallest subnormal).
bool same(const QVariant& read, const QVariant& expected) {
    // The type and the null flag are checked before the value, so an int read back where a
    // longlong was expected fails even when the two numbers compare equal.
    if (read.typeId() != expected.typeId() || read.isNull() != expected.isNull())
        return false;
    // Doubles are compared byte by byte because == treats -0.0 and 0.0 as equal, while memcmp sees
    // the sign bit.
    if (read.typeId() == QMetaType::Double) {
        const double a = read.toDouble();
        const double b = expected.toDouble();
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    return read == expected;
}

// The QDebug text is capped at 200 characters, so a failure on the 100000-byte blob or the long
// text does not flood the log.
QString shown(const QVariant& value) {
    QString text;
    QDebug(&text) << value;
    return text.left(200);
}

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The bytes cycle through 0 to 255, so every byte value, zero included, appears many times.
QByteArray everyByte(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 256);
    return bytes;
}

// One emoji is two UTF-16 units in a QString, so 20 of them fill VARCHAR(20) in characters while
// the QString's length is 40.
const QString kEmoji = QString::fromUtf8("😀");
const QString kArabic = QString::fromUtf8("صيانةالعتادبرنامجمتا"); // 20 letters

} // namespace

class TestColumnTypes : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // One connection serves every case, and nextId gives each case its own row, starting at 1.
    std::unique_ptr<Connection> db;
    int nextId = 0;

private slots:
    // The database file lives in the temporary folder, which goes away with the test object.
    void initTestCase() {
        const QString path = dir.filePath("types.fdb");
        DatabaseCreator::create(path, {script()});
        db = std::make_unique<Connection>();
        db->open(path);
    }

    void valuesReadBackEqual_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<Kind>("kind"); // how a dataset holds the column
        // When no read value is given, the value expected back is the one written. Only the CHAR
        // rows pass their own, because CHAR pads with spaces.
        const auto row = [](const char* name, const char* column, const QVariant& written, Kind kind,
                            const QVariant& read = {}) {
            QTest::newRow(name) << QString(column) << written << (read.isValid() ? read : written) << kind;
        };
        row("integer, lowest", "I", INT_MIN, Kind::Int);
        row("integer, highest", "I", INT_MAX, Kind::Int);
        row("smallint, lowest", "S", -32768, Kind::Int);
        row("smallint, highest", "S", 32767, Kind::Int);
        row("bigint, lowest", "B", qlonglong(LLONG_MIN), Kind::Int64);
        row("bigint, highest", "B", qlonglong(LLONG_MAX), Kind::Int64);
        row("double, highest", "D", DBL_MAX, Kind::Double);
        row("double, lowest", "D", -DBL_MAX, Kind::Double);
        row("double, smallest normal", "D", DBL_MIN, Kind::Double);
        row("double, smallest subnormal", "D", std::numeric_limits<double>::denorm_min(), Kind::Double);
        row("double, negative zero", "D", -0.0, Kind::Double);
        row("double, a tenth", "D", 0.1, Kind::Double);
        // 0.5, 12.5 and -0.25 are exact in binary and fit two decimals, so FLOAT and NUMERIC(15,2)
        // can hand them back unchanged as doubles.
        row("float", "F", 0.5, Kind::Double);
        row("numeric(15,2)", "N", 12.5, Kind::Double);
        row("numeric(15,2), negative", "N", -0.25, Kind::Double);
        row("date, first day", "DT", QDate(1, 1, 1), Kind::Date);
        // The day before day 0, day 0 itself and dates far on either side check date conversion on
        // both sides of the engine's origin.
        row("date, before the engine's day 0", "DT", QDate(1858, 11, 16), Kind::Date);
        row("date, the engine's day 0", "DT", QDate(1858, 11, 17), Kind::Date);
        row("date, before 1900", "DT", QDate(1899, 12, 31), Kind::Date);
        row("date, leap day", "DT", QDate(2024, 2, 29), Kind::Date);
        row("date, after 2100", "DT", QDate(2100, 3, 1), Kind::Date);
        row("date, last day", "DT", QDate(9999, 12, 31), Kind::Date);
        // Timestamps, times and booleans are held by a dataset as Variant columns, not as typed
        // ones.
        row("timestamp", "TS", QDateTime(QDate(1850, 1, 2), QTime(23, 59, 59, 999)), Kind::Variant);
        row("time", "TM", QTime(12, 34, 56, 789), Kind::Variant);
        row("boolean, true", "BO", true, Kind::Variant);
        row("boolean, false", "BO", false, Kind::Variant);
        row("varchar, empty text", "V20", QString(""), Kind::Text);
        row("varchar, emoji at the column limit", "V20", repeated(kEmoji, 20), Kind::Text);
        row("varchar, Arabic at the column limit", "V20", kArabic, Kind::Text);
        row("varchar, French accents", "V20", QString::fromUtf8("Révision à l'été ÉÇ"), Kind::Text);
        // CHAR(5) pads to five characters: "ab" comes back as "ab   ", the four Arabic letters
        // gain one space, and the empty text becomes five spaces.
        row("char, padded to its length", "C5", QString("ab"), Kind::Text, QString("ab   "));
        row("char, Arabic padded", "C5", QString::fromUtf8("سلام"), Kind::Text, QString::fromUtf8("سلام "));
        row("char, emoji at the column limit", "C5", repeated(kEmoji, 5), Kind::Text);
        row("char, empty text", "C5", QString(""), Kind::Text, QString("     "));
        row("text blob, empty", "NOTE", QString(""), Kind::Text);
        // Each piece is 20 two-byte Arabic letters, one four-byte emoji and one two-byte "é" in
        // UTF-8, so 46 bytes. Repeated 3000 times, that gives 138000 bytes.
        row("text blob, longer than a segment", "NOTE", repeated(kArabic + kEmoji + "é", 3000), Kind::Text);
        row("binary blob, every byte", "PIC", everyByte(100000), Kind::Variant);
        // Nulls keep the column's type.
        const QList<QPair<const char*, QMetaType::Type>> nullTypes = {
            {"I", QMetaType::Int},        {"S", QMetaType::Int},         {"B", QMetaType::LongLong},
            {"D", QMetaType::Double},     {"F", QMetaType::Double},      {"N", QMetaType::Double},
            {"DT", QMetaType::QDate},     {"TS", QMetaType::QDateTime},  {"TM", QMetaType::QTime},
            {"BO", QMetaType::Bool},      {"V20", QMetaType::QString},   {"C5", QMetaType::QString},
            {"NOTE", QMetaType::QString}, {"PIC", QMetaType::QByteArray}};
        // This map gives each null row the same dataset kind that the non-null rows of its column
        // expect above.
        const QHash<QString, Kind> kinds = {
            {"I", Kind::Int},      {"S", Kind::Int},      {"B", Kind::Int64},  {"D", Kind::Double},
            {"F", Kind::Double},   {"N", Kind::Double},   {"DT", Kind::Date},  {"TS", Kind::Variant},
            {"TM", Kind::Variant}, {"BO", Kind::Variant}, {"V20", Kind::Text}, {"C5", Kind::Text},
            {"NOTE", Kind::Text},  {"PIC", Kind::Variant}};
        // Each null row writes an invalid QVariant and expects back a null QVariant carrying the
        // column's metatype.
        for (const auto& [column, type] : nullTypes)
            QTest::newRow(qPrintable(QString("%1 null").arg(column)))
                << QString(column) << QVariant() << QVariant(QMetaType(type)) << kinds.value(column);
        // A null text goes as NULL, where an empty one goes as "".
        row("varchar, null text", "V20", QString(), Kind::Text, QVariant(QMetaType(QMetaType::QString)));
    }
    void valuesReadBackEqual() {
        QFETCH(QString, column);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        QFETCH(Kind, kind);
        const int id = ++nextId;
        db->execute(QString("insert into V (ID, %1) values (:ID, :VALUE)").arg(column),
                    {{"ID", id}, {"VALUE", written}});
        const QString select = QString("select %1 from V where ID = :ID").arg(column);

        // The same row is read three ways: through a Dataset into its typed column, through a
        // plain scalar select and through the column's echo procedure.
        Dataset set(db.get(), "V", select);
        set.setParam("ID", id);
        QVERIFY(set.open());
        QCOMPARE(set.count(), 1);
        QCOMPARE(set.column(0).kind(), kind);
        QVERIFY2(same(set.value(0, 0), read), qPrintable(shown(set.value(0, 0))));
        const QVariant selected = db->scalar(select, {{"ID", id}});
        QVERIFY2(same(selected, read), qPrintable(shown(selected)));

        // The procedure gets the value as written, not the row's stored value, so parameter
        // binding and output decoding are checked on their own.
        const QVariant echoed = StoredProc(*db, "ECHO_" + column).set("P", written).execute().value("R");
        QVERIFY2(same(echoed, read), qPrintable(shown(echoed)));

        // The value bound in a comparison finds its row again.
        if (!read.isNull() && !column.startsWith("NOTE") && !column.startsWith("PIC"))
            QCOMPARE(db->scalar(QString("select count(*) from V where ID = :ID and %1 = :VALUE").arg(column),
                                {{"ID", id}, {"VALUE", written}})
                         .toInt(),
                     1);
    }

    // A text longer than its column is refused whole, never cut, and the error says the
    // column's length in characters.
    void textsBeyondTheirColumnAreRefused_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        // The length expected in the error is the column's length in characters, not in bytes.
        QTest::addColumn<int>("length");
        // 21 emoji are 21 characters, one past VARCHAR(20), even though they are 42 UTF-16 units.
        QTest::newRow("varchar, one emoji too many") << "V20" << repeated(kEmoji, 21) << 20;
        QTest::newRow("varchar, one Arabic letter too many")
            << "V20" << kArabic + QString::fromUtf8("ة") << 20;
        QTest::newRow("char, one letter too many") << "C5"
                                                   << "abcdef" << 5;
    }
    void textsBeyondTheirColumnAreRefused() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, length);
        const int id = ++nextId;
        const auto insert = [&] {
            db->execute(QString("insert into V (ID, %1) values (:ID, :VALUE)").arg(column),
                        {{"ID", id}, {"VALUE", text}});
        };
        try {
            insert();
            QFAIL("a text longer than its column was taken");
        } catch (const DbError& error) {
            QCOMPARE(error.kind(), DbError::Kind::StringTruncation);
            QCOMPARE(error.expectedLength(), length);
        }
        // No row with this ID exists afterwards, so a refused insert stores nothing, not even a
        // cut-down text.
        QCOMPARE(db->scalar("select count(*) from V where ID = :ID", {{"ID", id}}).toInt(), 0);
    }

    // An array keeps its values whether its block is the allocator's or mapped on its own,
    // through growth past the mapping threshold, copies, moves and a shrink back below it, and
    // every mapped byte goes back when the arrays go.
    void arraysKeepTheirValuesAcrossTheirBlocks() {
        // The count of mapped bytes is taken before the arrays exist, so the final check shows
        // that every mapping made here was given back.
        const std::int64_t mappedBefore = mappedArrayBytes();
        // Far enough for the block to be remapped several times once its pages are huge ones.
        const std::size_t large = 20 * detail::kMappedBlockBytes / sizeof(std::int64_t) + 7;
        {
            PlainArray<std::int64_t> values;
            for (std::size_t i = 0; i < large; ++i)
                values.push_back(std::int64_t(i) * 3 - 5);
            // Once growth passes the threshold, at least as many bytes as the data fills must be
            // mapped.
            QVERIFY(mappedArrayBytes() - mappedBefore >= std::int64_t(large * sizeof(std::int64_t)));
            // The lambda checks the size and each value i * 3 - 5, so index 0 holds -5 and index 2
            // holds 1.
            const auto holds = [](const PlainArray<std::int64_t>& array, std::size_t count) {
                if (array.size() != count)
                    return false;
                for (std::size_t i = 0; i < count; ++i)
                    if (array[i] != std::int64_t(i) * 3 - 5)
                        return false;
                return true;
            };
            PlainArray<std::int64_t> copy(values);
            QVERIFY(holds(copy, large));
            PlainArray<std::int64_t> moved(std::move(copy));
            QVERIFY(holds(moved, large));
            values.shrink_to_fit();
            QVERIFY(holds(values, large));
            // 1000 int64 values are 8000 bytes.
            values.truncate(1000);
            values.shrink_to_fit(); // back into the allocator's heap
            QVERIFY(holds(values, 1000));
            // moved held the large mapped block until now, and move-assigning the small array over
            // it must keep its values. The final byte count then confirms that the old block was
            // released.
            moved = std::move(values);
            QVERIFY(holds(moved, 1000));
            // A char array of exactly one block, with its first element erased, must keep its size
            // and last byte in step: kMappedBlockBytes - 1 characters ending in 'x'.
            PlainArray<char> text;
            text.append(QByteArray(int(detail::kMappedBlockBytes), 'x').constData(),
                        detail::kMappedBlockBytes);
            text.erase(0);
            QCOMPARE(text.size(), detail::kMappedBlockBytes - 1);
            QCOMPARE(text[text.size() - 1], 'x');
        }
        QCOMPARE(mappedArrayBytes(), mappedBefore);
    }

    // A column's null marks follow their rows when rows before them go, across the 64-row
    // words the marks are kept in, and a row appended after removals starts without a mark.
    void nullMarksFollowTheirRowsThroughRemovals_data() {
        QTest::addColumn<Kind>("kind");
        // Each number is applied to the rows left after the earlier removals, just as
        // QList::removeAt is applied to the expected list.
        QTest::addColumn<QList<int>>("removed"); // row numbers, each in the rows left then
        QTest::newRow("first row of a long column") << Kind::Int << QList<int>{0, 0, 0};
        // Removing 63 twice takes the original rows 63 and 64, one on each side of the first
        // word's edge. 64 and 127 then take rows further along.
        QTest::newRow("last of a word, first of the next") << Kind::Text << QList<int>{63, 63, 64, 127};
        // 200 rows fill three 64-row words and put rows 192 to 199 in a fourth. Removing those
        // eight rows empties that word.
        QTest::newRow("the last rows, a word emptied")
            << Kind::Double << QList<int>{199, 198, 197, 196, 195, 194, 193, 192};
        QTest::newRow("here and there") << Kind::Date << QList<int>{5, 70, 130, 1, 64, 150};
    }
    void nullMarksFollowTheirRowsThroughRemovals() {
        QFETCH(Kind, kind);
        QFETCH(QList<int>, removed);
        // The lambda gives a non-null value of the case's kind, and any other kind gets an int.
        const auto valueOf = [kind](int i) -> QVariant {
            switch (kind) {
            case Kind::Text:
                return QString::number(i);
            case Kind::Double:
                return i + 0.5;
            case Kind::Date:
                return QDate(2020, 1, 1).addDays(i);
            default:
                return i;
            }
        };
        // The metatype comes from a sample value, so the nulls and the column share one type.
        const QMetaType type = valueOf(0).metaType();
        Column column(type, kind);
        QList<QVariant> expected;
        for (int i = 0; i < 200; ++i) {
            // Nulls in runs and alone, on both sides of each word's edge.
            const bool null = i % 7 == 0 || (i >= 60 && i < 66) || i == 127 || i == 128 || i >= 190;
            const QVariant value = null ? QVariant(type) : valueOf(i);
            column.append(value);
            expected << value;
        }
        // Each removal is applied to both the column and the expected list, so the two stay row
        // for row in step.
        for (const int row : removed) {
            column.remove(row);
            expected.removeAt(row);
        }
        // In the last case, rows 192 to 199 were nulls and were removed. The new row lands at 192
        // and must start without the mark that position once had.
        column.append(valueOf(1000));
        expected << valueOf(1000);
        QCOMPARE(column.size(), expected.size());
        // Each row is checked for both its null flag and its value, so a mark that drifted onto a
        // neighbouring row shows up either way.
        for (int row = 0; row < column.size(); ++row) {
            QCOMPARE(column.isNull(row), expected[row].isNull());
            QCOMPARE(column.at(row), expected[row]);
        }
    }
};

QTEST_GUILESS_MAIN(TestColumnTypes)
#include "tst_column_types.moc"
