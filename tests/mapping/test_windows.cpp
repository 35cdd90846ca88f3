// The two mapping editors on the demo databases with their mapping tables
// removed: the whole set-up path through the windows ("Aktar", "Drop",
// "Yenile"), their messages and questions, the second "Aktar" and "Drop"
// failing cleanly, editing through the grids (typing and drop-downs in the
// stock grid, navigator-only editing in the group grid), and a transfer run
// that uses the edited accounting groups.

#include "demo_fixture.h"
#include "mapping/button_bar.h"
#include "mapping/lookup_delegate.h"
#include "mapping/muhgrup_window.h"
#include "mapping/stokset_window.h"
#include "recording_prompter.h"
#include "transfer/engine.h"
#include "transfer/invoice_list.h"
#include "widgets/guard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tarvel;
using ui::DbNavigator;

namespace {

const QString kMissingStock = QStringLiteral("VRN_STKGRUP Tablosu bulunamadı. ");
const QString kMissingGroups = QStringLiteral("VRN_MUHGRUP Tablosu bulunamadı. ");
const QString kDropQuestion = QStringLiteral("Tablo Transfer edilecek Emin misiniz?");

struct Env {
    test::RecordingPrompter prompter;
    test::DemoFixture fx;
    Session s;
    QStringList log;

    Env()
    {
        for (const char *t : {"VRN_STKGRUP", "VRN_MUHGRUP"}) {
            fx.logoExec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
            fx.etaExec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
        }
        fx.openSession(s);
        s.log = [this](const QString &line) { log << line; };
    }
    int logoCount(const QString &where = {}) const
    {
        return fx.logoValue(QStringLiteral("SELECT COUNT(*) FROM VRN_STKGRUP ") + where).toInt();
    }
    int etaCount(const QString &table, const QString &where = {}) const
    {
        return fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM ") + table + QLatin1Char(' ') + where).toInt();
    }
    int activeLogoCodes() const
    {
        return fx
            .logoValue(QStringLiteral("SELECT (SELECT COUNT(*) FROM LG_010_ITEMS WHERE ACTIVE=0)"
                                      " + (SELECT COUNT(*) FROM LG_010_SRVCARD WHERE ACTIVE=0)"))
            .toInt();
    }
    // Runs a button's handler as a click does: errors become error boxes.
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
};

int column(QAbstractItemModel *m, const QString &header)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == header)
            return c;
    return -1;
}

} // namespace

class TestMappingWindows : public QObject {
    Q_OBJECT
private slots:
    void stockWindowLayout()
    {
        Env env;
        ui::StokSet w(env.s, env.prompter);
        QCOMPARE(w.objectName(), QStringLiteral("StokSET1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Bağlantılar"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StaticText1"))->text(), QStringLiteral("Stok Kart Bağlantısı"));
        QCOMPARE(w.button1()->text(), QStringLiteral("Aktar"));
        QCOMPARE(w.button2()->text(), QStringLiteral("Drop"));
        QCOMPARE(w.button3()->text(), QStringLiteral("Yenile"));
        QCOMPARE(w.buttonBar()->okButton()->text(), QStringLiteral("Kaydet"));
        QCOMPARE(w.buttonBar()->cancelButton()->text(), QStringLiteral("Vazgeç"));
        QCOMPARE(w.buttonBar()->label()->text(), QStringLiteral("Vrn Yazılım "));
        QVERIFY(!w.buttonBar()->label()->isEnabled());

        QAbstractItemModel *m = w.grid()->model();
        QStringList shown;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!w.grid()->isColumnHidden(c))
                shown << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, (QStringList{"LOGO STOK", "ETA STOK", "Çarpan", "TIP"}));
        QVERIFY(w.grid()->isColumnHidden(column(m, QStringLiteral("Id"))));
        QVERIFY(w.grid()->isColumnHidden(column(m, QStringLiteral("ACIKLAMA"))));
        QVERIFY(!w.grid()->verticalHeader()->isHidden()); // row indicator
        QCOMPARE(ui::DbGrid::emptyText(), QStringLiteral("<Vrn Yazılım>"));
        // Navigator without bookmark and filter buttons.
        QCOMPARE(w.navigator()->findChildren<QToolButton *>().size(), 10);
    }

    // No table anywhere -> "Aktar" -> "Drop" -> "Yenile", through the window
    // opened modally from the menu.
    void stockSetUpPath()
    {
        Env env;
        ui::StokSet w(env.s, env.prompter);
        const int codes = env.activeLogoCodes();
        QVERIFY(codes > 3);
        // One code with trailing blanks: stored without them.
        env.fx.logoExec(QStringLiteral("UPDATE LG_010_ITEMS SET CODE=CODE||'   ', NAME=NAME||'  ' "
                                       "WHERE LOGICALREF=(SELECT MIN(LOGICALREF) FROM LG_010_ITEMS WHERE ACTIVE=0)"));
        const QString trimmedCode =
            env.fx
                .logoValue(QStringLiteral("SELECT rtrim(CODE) FROM LG_010_ITEMS WHERE LOGICALREF=(SELECT "
                                          "MIN(LOGICALREF) FROM LG_010_ITEMS WHERE ACTIVE=0)"))
                .toString();

        bool ran = false;
        env.prompter.whileModal = [&](QWidget *shown) {
            ran = true;
            QCOMPARE(shown, &w);
            // Opening: the missing table reported, the window open with an empty grid.
            QCOMPARE(env.prompter.informations(), QStringList{kMissingStock});
            QCOMPARE(w.grid()->model()->rowCount(), 0);
            QCOMPARE(env.s.qBXSTOK.recordCount(), codes);
            QCOMPARE(w.logoList()->size(), codes);
            QVERIFY(w.etaList()->size() > 0);

            // "Aktar": the LOGO copy filled; the reload fails while the ETA copy is missing.
            env.click(w.button1());
            QCOMPARE(env.prompter.errors().size(), 1);
            QCOMPARE(env.logoCount(), codes);
            QCOMPARE(env.logoCount(QStringLiteral("WHERE TIP='S' AND E_KOD='' AND Carp=0")), codes);
            QCOMPARE(env.logoCount(QStringLiteral("WHERE B_KOD='%1'").arg(trimmedCode)), 1);

            // "Drop": No runs nothing; Yes makes the ETA copy; the grid is not reloaded.
            env.prompter.answers = {false};
            env.click(w.button2());
            QCOMPARE(env.prompter.boxes.last().text, kDropQuestion);
            QCOMPARE(env.prompter.boxes.last().title, QStringLiteral("Dikkat"));
            QVERIFY(
                env.fx.etaValue(QStringLiteral("SELECT name FROM sqlite_master WHERE name='VRN_STKGRUP'")).isNull());
            env.prompter.answers = {true};
            env.click(w.button2());
            QCOMPARE(env.etaCount(QStringLiteral("VRN_STKGRUP")), codes);
            QCOMPARE(w.grid()->model()->rowCount(), 0);

            // "Yenile": the three lists again and its closing message.
            env.click(w.button3());
            QCOMPARE(env.prompter.informations().last(), QStringLiteral("Hizmet Kartları ekleme işlemi tamamlandı."));
            QCOMPARE(w.grid()->model()->rowCount(), codes);

            // A second "Aktar" and "Drop" fail and change nothing.
            const int errors = env.prompter.errors().size();
            env.click(w.button1());
            env.prompter.answers = {true};
            env.click(w.button2());
            QCOMPARE(env.prompter.errors().size(), errors + 2);
            QCOMPARE(env.logoCount(), codes);
            QCOMPARE(env.etaCount(QStringLiteral("VRN_STKGRUP")), codes);
            QCOMPARE(w.grid()->model()->rowCount(), codes);
        };
        w.openFromMenu();
        QVERIFY(ran);
        QCOMPARE(env.prompter.modalShown, QList<QWidget *>{&w});
        QVERIFY(env.log.contains(QStringLiteral("ETA SQL Stok Kartı Sorgulandı.")));
        QCOMPARE(env.prompter.busyDepth, 0);
    }

    // A failing ETA list load ends the opening: no window.
    void stockOpeningFailsWithoutTheEtaList()
    {
        Env env;
        env.fx.etaExec(QStringLiteral("DROP TABLE HIZMET"));
        ui::StokSet w(env.s, env.prompter);
        QVERIFY_THROWS_EXCEPTION(db::Error, w.openFromMenu());
        QVERIFY(env.prompter.modalShown.isEmpty());
        QCOMPARE(env.prompter.busyDepth, 0);
    }

    // Typing into a cell starts editing; the code columns take a code from
    // their drop-down; changed, new and deleted rows reach the ETA copy at once.
    void stockGridEditsReachTheEtaCopy()
    {
        Env env;
        mapping::StockMapping cmd(env.s);
        cmd.loadLogoList();
        QVERIFY_THROWS_EXCEPTION(db::Error, cmd.createAndFill());
        cmd.copyToTarget();
        ui::StokSet w(env.s, env.prompter);
        w.loadForOpening();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ui::EditGrid *g = w.grid();
        QAbstractItemModel *m = g->model();
        const int etaCol = column(m, QStringLiteral("ETA STOK"));
        const int rows = m->rowCount();

        // The ETA code of the second row: part of a stock card's name typed,
        // the first row it narrows the list to taken.
        const int id2 = env.s.qStokSet1.cell(1, env.s.qStokSet1.fieldIndex(QStringLiteral("Id"))).toInt();
        g->setFocus();
        g->setCurrentIndex(m->index(1, etaCol));
        QTest::keyClick(g, 'p');
        auto *ed = qobject_cast<ui::LookupEditor *>(g->indexWidget(m->index(1, etaCol)));
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("eyn"));
        QCOMPARE(ed->text(), QStringLiteral("peyn"));
        QCOMPARE(w.etaList()->visibleCount(), 1);
        const QString etaCode = w.etaList()->keyAt(0);
        const QString etaName = w.etaList()->displayAt(0);
        QVERIFY(etaName.contains(QStringLiteral("PEYN")));
        QTest::keyClick(ed, Qt::Key_Return); // the editor commits on the next turn of the event loop
        QTRY_VERIFY(!g->isEditing());
        QCOMPARE(env.prompter.errors(), QStringList());
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT E_KOD FROM VRN_STKGRUP WHERE Id=%1").arg(id2)).toString(),
                 etaCode);
        // The cell shows the card's name.
        QCOMPARE(qobject_cast<QStyledItemDelegate *>(g->itemDelegateForColumn(etaCol))
                     ->displayText(m->index(1, etaCol).data(), QLocale()),
                 etaName);

        // A code chosen in the drop-down with the arrow keys.
        g->setCurrentIndex(m->index(2, etaCol));
        g->edit(m->index(2, etaCol));
        ed = qobject_cast<ui::LookupEditor *>(g->indexWidget(m->index(2, etaCol)));
        QVERIFY(ed);
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("st."));
        QVERIFY(w.etaList()->visibleCount() > 2);
        QVERIFY(ed->popupView()->isVisible());
        QTest::keyClick(ed->popupView(), Qt::Key_Down);
        QTest::keyClick(ed->popupView(), Qt::Key_Return);
        const QString picked = w.etaList()->keyAt(1);
        QCOMPARE(ed->text(), picked);
        QTest::keyClick(ed, Qt::Key_Return);
        QTRY_VERIFY(!g->isEditing());
        const int id3 = env.s.qStokSet1.cell(2, env.s.qStokSet1.fieldIndex(QStringLiteral("Id"))).toInt();
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT E_KOD FROM VRN_STKGRUP WHERE Id=%1").arg(id3)).toString(),
                 picked);

        // Çarpan with a decimal comma.
        const int carpCol = column(m, QStringLiteral("Çarpan"));
        g->setCurrentIndex(m->index(1, carpCol));
        QTest::keyClick(g, '2');
        QWidget *numberEditor = g->indexWidget(m->index(1, carpCol));
        QVERIFY(numberEditor);
        QTest::keyClicks(numberEditor, QStringLiteral(",5"));
        QTest::keyClick(numberEditor, Qt::Key_Return);
        QTRY_VERIFY(!g->isEditing());
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT Carp FROM VRN_STKGRUP WHERE Id=%1").arg(id2)).toDouble(), 2.5);

        // A new row through the navigator: posted when complete, with its identity.
        w.navigator()->run(DbNavigator::Insert);
        QCOMPARE(m->rowCount(), rows + 1);
        const QString logoCode = w.logoList()->keyAt(0);
        m->setData(m->index(rows, column(m, QStringLiteral("LOGO STOK"))), logoCode);
        m->setData(m->index(rows, column(m, QStringLiteral("TIP"))), QStringLiteral("H"));
        QCOMPARE(env.etaCount(QStringLiteral("VRN_STKGRUP")), rows); // not yet written
        w.navigator()->run(DbNavigator::Post);
        QCOMPARE(env.etaCount(QStringLiteral("VRN_STKGRUP")), rows + 1);
        QCOMPARE(
            env.etaCount(QStringLiteral("VRN_STKGRUP"), QStringLiteral("WHERE B_KOD='%1' AND TIP='H'").arg(logoCode)),
            1);
        const int newId = env.s.qStokSet1.asInt(QStringLiteral("Id"));
        QVERIFY(newId > 0);
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT MAX(Id) FROM VRN_STKGRUP")).toInt(), newId);

        // Deleted without a question.
        const int boxes = env.prompter.boxes.size();
        env.s.qStokSet1.moveTo(1);
        w.navigator()->run(DbNavigator::Delete);
        QCOMPARE(env.prompter.boxes.size(), boxes);
        QCOMPARE(env.etaCount(QStringLiteral("VRN_STKGRUP"), QStringLiteral("WHERE Id=%1").arg(id2)), 0);
        QCOMPARE(m->rowCount(), rows);
    }

    void groupWindowLayoutAndSetUp()
    {
        Env env;
        ui::MuhGrup w(env.s, env.prompter);
        QCOMPARE(w.objectName(), QStringLiteral("MuhGrup1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Muhasebe Grup Tanımları"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StaticText1"))->text(), QStringLiteral("Muhasebe Grupları"));
        QCOMPARE(w.button1()->text(), QStringLiteral("Aktar"));
        QCOMPARE(w.button2()->text(), QStringLiteral("Drop"));
        QCOMPARE(w.buttonBar()->label()->text(), QStringLiteral("Vrn Yazılım "));
        QAbstractItemModel *m = w.grid()->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("LOGO_KOD"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("MUH_KOD"));
        QVERIFY(w.grid()->isColumnHidden(column(m, QStringLiteral("Id"))));

        env.prompter.whileModal = [&](QWidget *) {
            QCOMPARE(env.prompter.informations(), QStringList{kMissingGroups});
            QCOMPARE(m->rowCount(), 0);
            env.click(w.button1());
            QCOMPARE(env.prompter.errors().size(), 1); // the reload before the copy exists
            env.prompter.answers = {true};
            env.click(w.button2());
            QCOMPARE(env.prompter.boxes.at(env.prompter.boxes.size() - 1).text, kDropQuestion);
            QCOMPARE(m->rowCount(), 0); // not reloaded
            env.click(w.button1());
            env.prompter.answers = {true};
            env.click(w.button2());
            QCOMPARE(env.prompter.errors().size(), 3);
        };
        w.openFromMenu();
        QCOMPARE(env.etaCount(QStringLiteral("VRN_MUHGRUP")), 1);
        QCOMPARE(env.fx.logoValue(QStringLiteral("SELECT COUNT(*) FROM VRN_MUHGRUP")).toInt(), 1);

        env.prompter.boxes.clear();
        env.prompter.whileModal = [&](QWidget *) { QCOMPARE(m->rowCount(), 1); };
        w.openFromMenu();
        QVERIFY(env.prompter.informations().isEmpty());
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("299"));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("600 01 699"));
    }

    // The group grid edits only after the navigator's edit or insert; the
    // transfer then uses the edited rows.
    void editedGroupsDriveTheTransfer()
    {
        Env env;
        mapping::StockMapping stock(env.s);
        stock.loadLogoList();
        QVERIFY_THROWS_EXCEPTION(db::Error, stock.createAndFill());
        stock.copyToTarget();
        mapping::AccountingMapping groups(env.s);
        QVERIFY_THROWS_EXCEPTION(db::Error, groups.createWithStartRow());
        groups.copyToTarget();

        ui::MuhGrup w(env.s, env.prompter);
        w.loadForOpening();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ui::EditGrid *g = w.grid();
        QAbstractItemModel *m = g->model();
        g->setFocus();
        g->setCurrentIndex(m->index(0, 1));

        // Typing does nothing without the navigator.
        QTest::keyClicks(g, QStringLiteral("X"));
        QVERIFY(!g->isEditing());
        QCOMPARE(env.s.qMuhGrup.state(), db::Dataset::State::Browse);

        // Edit: the open cell takes the new code; post writes it.
        w.navigator()->run(DbNavigator::Edit);
        QVERIFY(g->isEditing());
        auto *ed = qobject_cast<QLineEdit *>(g->indexWidget(m->index(0, 1)));
        QVERIFY(ed);
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("600 09 999"));
        w.navigator()->run(DbNavigator::Post);
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT MUH_KOD FROM VRN_MUHGRUP WHERE LOGO_KOD='299'")).toString(),
                 QStringLiteral("600 09 999"));
        QCOMPARE(env.s.qMuhGrup.state(), db::Dataset::State::Browse);

        // Insert: both cells filled before the row is written (MUH_KOD may not be NULL).
        w.navigator()->run(DbNavigator::Insert);
        QCOMPARE(m->rowCount(), 2);
        ed = qobject_cast<QLineEdit *>(g->indexWidget(m->index(1, 0)));
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("NOMATCH"));
        QTest::keyClick(ed, Qt::Key_Tab);
        ed = qobject_cast<QLineEdit *>(g->indexWidget(m->index(1, 1)));
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("600 07 777"));
        QCOMPARE(env.etaCount(QStringLiteral("VRN_MUHGRUP")), 1);
        w.navigator()->run(DbNavigator::Post);
        QCOMPARE(env.etaCount(QStringLiteral("VRN_MUHGRUP")), 2);

        // Cancel drops an unposted edit.
        env.s.qMuhGrup.first();
        w.navigator()->run(DbNavigator::Edit);
        ed = qobject_cast<QLineEdit *>(g->indexWidget(g->currentIndex()));
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("ZZZ"));
        w.navigator()->run(DbNavigator::Cancel);
        QCOMPARE(env.etaCount(QStringLiteral("VRN_MUHGRUP"),
                              QStringLiteral("WHERE LOGO_KOD LIKE '%ZZZ%' OR MUH_KOD LIKE '%ZZZ%'")),
                 0);
        w.hide();

        // The transfer of March series B uses the edited code for invoices marked 299.
        const int marked = env.fx
                               .logoValue(QStringLiteral("SELECT COUNT(*) FROM LG_010_04_INVOICE WHERE GENEXP1 LIKE "
                                                         "'%299%' AND SENDCNT=0 AND TRCODE IN (8,9) "
                                                         "AND FICHENO LIKE 'B%' AND substr(DATE_,6,2)='03'"))
                               .toInt();
        QVERIFY(marked > 0);
        transfer::InvoiceList list(env.s);
        transfer::InvoiceList::Request rq;
        rq.series = QStringLiteral("B");
        rq.month = QStringLiteral(" 3-Mart");
        QVERIFY(list.load(rq) > 0);
        transfer::TransferEngine engine(env.s, list);
        const transfer::RunResult r = engine.run();
        QVERIFY(r.written > 0);
        QVERIFY(env.etaCount(QStringLiteral("FATHAR"), QStringLiteral("WHERE FATHARMUHKOD='600 09 999'")) > 0);
        QCOMPARE(env.etaCount(QStringLiteral("FATHAR"), QStringLiteral("WHERE FATHARMUHKOD='600 01 699'")), 0);
        // The window's dataset is the one the transfer walked: it holds the edited rows.
        QCOMPARE(env.s.qMuhGrup.recordCount(), 2);
    }
};

QTEST_MAIN(TestMappingWindows)
#include "test_windows.moc"
