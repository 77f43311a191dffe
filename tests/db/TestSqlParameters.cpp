/*
 * Checks db::SqlParameters::toPositional, which rewrites each :name parameter to a ? placeholder
 * and appends the name to a list in order of appearance, so values can be bound by position. The
 * rows cover repeats and case. They also cover every place where a colon must stay as it is:
 * string literals, quoted identifiers, line and block comments, and a colon not followed by a
 * name.
 */
#include "db/SqlParameters.h"

#include <QTest>

class TestSqlParameters : public QObject
{
    Q_OBJECT
private slots:
    void rewrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");

        QTest::addRow("plain") << "select * from t where PROJECT_ID = :ID"
                               << "select * from t where PROJECT_ID = ?" << QStringList{"ID"};
        // Names come back upper-cased, one per occurrence, so :a and :A both yield A, at positions
        // 1 and 3.
        QTest::addRow("repeated and case")
            << "update t set a = :a where id = :OLD_id and b = :A"
            << "update t set a = ? where id = ? and b = ?" << QStringList{"A", "OLD_ID", "A"};
        QTest::addRow("colon in literal") << "select ':X' from t where c = :Y"
                                          << "select ':X' from t where c = ?" << QStringList{"Y"};
        // A doubled quote escapes inside the literal, so the literal does not end there and :X
        // stays text.
        QTest::addRow("doubled quote") << "select 'it''s :X' from t"
                                       << "select 'it''s :X' from t" << QStringList{};
        QTest::addRow("quoted identifier") << "select \":X\" from t"
                                           << "select \":X\" from t" << QStringList{};
        QTest::addRow("line comment") << "select a -- :X\nfrom t where b = :B"
                                      << "select a -- :X\nfrom t where b = ?" << QStringList{"B"};
        QTest::addRow("block comment") << "select /* :X */ a from t"
                                       << "select /* :X */ a from t" << QStringList{};
        // A colon followed by a digit is not a parameter.
        QTest::addRow("not a name") << "select a from t where b = :1"
                                    << "select a from t where b = :1" << QStringList{};
        // A literal left open runs to the end of the text, so :A inside it is left untouched.
        QTest::addRow("unterminated literal") << "select ':A"
                                              << "select ':A" << QStringList{};
    }

    void rewrite()
    {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        QStringList found;
        QCOMPARE(db::SqlParameters::toPositional(sql, found), positional);
        QCOMPARE(found, names);
    }
};

QTEST_GUILESS_MAIN(TestSqlParameters)
#include "TestSqlParameters.moc"
