// The drop-down list of the mapping grid: narrowing by typed text under
// Turkish upper-casing, widening again, display texts of keys, and which key
// a typed text stands for.

#include "mapping/lookup_list.h"

#include <QTest>

using tarvel::mapping::LookupList;

namespace {

// Five key/name pairs chosen for the filter cases: one key in lower case ("st-004"), names with İ,
// Ş and a capital dotless I ("Irmik"), and one name in lower case ("çay").
QList<QPair<QString, QString>> sampleRows()
{
    return {
        {QStringLiteral("ST-001"), QStringLiteral("ŞEKER 1 KG")},
        {QStringLiteral("ST-002"), QStringLiteral("İNCE BULGUR")},
        {QStringLiteral("ST-003"), QStringLiteral("Irmik 500 g")},
        {QStringLiteral("HZ-010"), QStringLiteral("NAKLİYE HİZMETİ")},
        {QStringLiteral("st-004"), QStringLiteral("çay 1000 g")},
    };
}

// Reads the keys of the rows left after filtering, in shown order; it is empty when nothing
// matches.
QStringList visibleKeys(const LookupList &l)
{
    QStringList keys;
    for (int i = 0; i < l.visibleCount(); ++i)
        keys << l.keyAt(i);
    return keys;
}

} // namespace

class TestLookupList : public QObject {
    Q_OBJECT
private slots:
    void narrowsByNameOrKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("keys");
        // An empty text filters nothing, so all five rows stay in their original order.
        QTest::newRow("empty shows all") << QString() << QStringList{"ST-001", "ST-002", "ST-003", "HZ-010", "st-004"};
        QTest::newRow("key part") << QStringLiteral("hz") << QStringList{"HZ-010"};
        // "ST-00" also finds the lower-case key "st-004", so key matching ignores case.
        QTest::newRow("key in other case")
            << QStringLiteral("ST-00") << QStringList{"ST-001", "ST-002", "ST-003", "st-004"};
        // Turkish upper-casing turns "ince" into "İNCE", which is found in "İNCE BULGUR".
        QTest::newRow("dotted i finds İ") << QStringLiteral("ince") << QStringList{"ST-002"};
        // "ırmik" upper-cases to "IRMIK", the same as the upper-cased "Irmik".
        QTest::newRow("dotless ı finds I") << QStringLiteral("ırmik") << QStringList{"ST-003"};
        // "irmik" becomes "İRMİK", and that does not match "IRMIK".
        QTest::newRow("plain i misses I") << QStringLiteral("irmik") << QStringList{};
        QTest::newRow("ş and Ş") << QStringLiteral("şeker") << QStringList{"ST-001"};
        // The text may match anywhere in the name, not only at its start.
        QTest::newRow("middle of name") << QStringLiteral("1000") << QStringList{"st-004"};
        QTest::newRow("nothing") << QStringLiteral("XYZ") << QStringList{};
    }
    void narrowsByNameOrKey()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, keys);
        LookupList list(QStringLiteral("CODE"), QStringLiteral("NAME"));
        list.setRows(sampleRows());
        list.setFilter(typed);
        QCOMPARE(visibleKeys(list), keys);
        // The model's row count follows the narrowed rows, not all rows.
        QCOMPARE(list.rowCount(), keys.size());
    }

    // Typing further narrows from the rows shown; deleting widens again from all rows.
    void narrowsAndWidensAsTheTextChanges()
    {
        LookupList list(QStringLiteral("CODE"), QStringLiteral("NAME"));
        list.setRows(sampleRows());
        list.setFilter(QStringLiteral("s"));
        QCOMPARE(visibleKeys(list), (QStringList{"ST-001", "ST-002", "ST-003", "st-004"}));
        // "st-00" is no narrower than "s" for these rows, so the same four rows remain.
        list.setFilter(QStringLiteral("st-00"));
        QCOMPARE(list.visibleCount(), 4);
        list.setFilter(QStringLiteral("st-002"));
        QCOMPARE(visibleKeys(list), QStringList{"ST-002"});
        // "z" does not extend "st-002", so the search starts again from all rows, and only HZ-010
        // contains a Z.
        list.setFilter(QStringLiteral("z"));
        QCOMPARE(visibleKeys(list), QStringList{"HZ-010"});
        list.setFilter(QString());
        QCOMPARE(list.visibleCount(), 5);
        // "kg" upper-cases to "KG", which only "ŞEKER 1 KG" contains.
        list.setFilter(QStringLiteral("kg"));
        QCOMPARE(visibleKeys(list), QStringList{"ST-001"});
        // New rows drop the filter.
        list.setRows(sampleRows().mid(0, 2));
        QCOMPARE(list.visibleCount(), 2);
        QVERIFY(list.filter().isEmpty());
    }

    void keysAndDisplayTexts()
    {
        LookupList list(QStringLiteral("CODE"), QStringLiteral("NAME"));
        list.setRows(sampleRows());
        QCOMPARE(list.displayFor(QStringLiteral("HZ-010")), QStringLiteral("NAKLİYE HİZMETİ"));
        // An unknown key gets an empty display text rather than an error.
        QCOMPARE(list.displayFor(QStringLiteral("NONE")), QString());
        QVERIFY(list.containsKey(QStringLiteral("st-004")));
        // containsKey is case-sensitive, unlike filtering, so "ST-004" is not found.
        QVERIFY(!list.containsKey(QStringLiteral("ST-004")));
        QCOMPARE(list.columnCount(), 2);
        // Row 0 is ST-001 because no filter is set; DisplayColumn holds the name and KeyColumn
        // holds the code.
        QCOMPARE(list.index(0, LookupList::DisplayColumn).data().toString(), QStringLiteral("ŞEKER 1 KG"));
        QCOMPARE(list.index(0, LookupList::KeyColumn).data().toString(), QStringLiteral("ST-001"));
        // The key column's header is the first caption passed to the constructor.
        QCOMPARE(list.headerData(LookupList::KeyColumn, Qt::Horizontal).toString(), QStringLiteral("CODE"));
    }

    void resolvesTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::newRow("exact key") << QStringLiteral("st-004") << QStringLiteral("st-004");
        // A key typed in another case resolves to the key as stored, "HZ-010".
        QTest::newRow("key in other case") << QStringLiteral("hz-010") << QStringLiteral("HZ-010");
        // If no key matches, the key of the first row left after narrowing is used; "bulgur"
        // leaves only ST-002.
        QTest::newRow("first narrowed row") << QStringLiteral("bulgur") << QStringLiteral("ST-002");
        // No match and empty text both give an empty key.
        QTest::newRow("no match") << QStringLiteral("xyz") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void resolvesTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        LookupList list(QStringLiteral("CODE"), QStringLiteral("NAME"));
        list.setRows(sampleRows());
        QCOMPARE(list.resolve(typed), key);
    }
};

QTEST_GUILESS_MAIN(TestLookupList)
#include "test_lookup_list.moc"
