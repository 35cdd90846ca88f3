// The pre-flight check and the last run's report from the main window, with
// the windows they lead to (the form set decides what opens): "Ön Kontrol"
// enabled with a loaded list, its grid with the filter and the count per
// kind, a double-click on a mapping problem opening the stock mapping editor
// at its LOGO code and on a customer problem the customer browser at the
// first likely customer, the exports, and "Son Aktarım Raporu".

#include "browser/menuler.h"
#include "browser/onkontrol_window.h"
#include "demo_fixture.h"
#include "lookup/cariform_window.h"
#include "mapping/stokset_window.h"
#include "recording_prompter.h"
#include "settings/secretstore.h"
#include "shell/form_set.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace tarvel;
using transfer::ProblemKind;

namespace {

struct Env {
    test::DemoFixture fx;
    app::FormSet forms{fx.settingsFile(), std::make_unique<NoSecretStore>(),
                       std::make_unique<test::RecordingPrompter>()};
    test::RecordingPrompter &prompter = static_cast<test::RecordingPrompter &>(forms.prompter());
    browser::Menuler &main = *forms.Menuler1;
    browser::OnKontrol &check = *forms.OnKontrol1;
    QList<QUrl> opened;

    Env()
    {
        fx.openSession(forms.session());
        main.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        main.show();
    }
    void load()
    {
        main.Edit2->setText(QStringLiteral("B"));
        main.ComboBox1->setEditText(QStringLiteral(" 3-MART"));
        QTest::mouseClick(main.RzToolButton3, Qt::LeftButton);
    }
    QStringList log() const { return main.Memo1->toPlainText().split(QLatin1Char('\n')); }
};

} // namespace

class TestCheckWindow : public QObject {
    Q_OBJECT

private slots:
    void checkFromTheMenu();
    void doubleClickOpensTheEditors();
    void exports();
    void lastReport();
};

void TestCheckWindow::checkFromTheMenu()
{
    Env e;
    QVERIFY(!e.main.OnKontrol1->isEnabled());
    QVERIFY(e.main.SonRapor1->isEnabled());
    e.load();
    QVERIFY(e.main.OnKontrol1->isEnabled());
    const quint64 before = e.fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM FATFIS")).toULongLong();

    e.main.OnKontrol1->trigger();
    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    QVERIFY(e.check.isVisible());
    // The demo's March invoices of series B: two whose customer is not in ETA SQL.
    const transfer::KindCounts counts = transfer::countByKind(e.check.problems());
    QCOMPARE(counts[size_t(ProblemKind::CustomerNotFound)], 2);
    QCOMPARE(e.check.visibleRows(), int(e.check.problems().size()));
    QCOMPARE(e.check.kindFilter()->count(), 1 + transfer::ProblemKindCount);
    QCOMPARE(e.check.kindFilter()->itemText(1), QStringLiteral("Cari bulunamadı (2)"));
    QVERIFY(e.check.countsLabel()->text().contains(QStringLiteral("Cari bulunamadı: 2")));

    e.check.setKindFilter(ProblemKind::CustomerNotFound);
    QCOMPARE(e.check.visibleRows(), 2);
    for (int r = 0; r < 2; ++r)
        QCOMPARE(e.check.problemAt(r).kind, ProblemKind::CustomerNotFound);
    e.check.setKindFilter(std::nullopt);
    QCOMPARE(e.check.visibleRows(), int(e.check.problems().size()));
    QCOMPARE(e.fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM FATFIS")).toULongLong(), before);
}

void TestCheckWindow::doubleClickOpensTheEditors()
{
    Env e;
    // Every mapping row of the LOGO copy with a type the run does not know.
    e.fx.logoExec(QStringLiteral("UPDATE VRN_STKGRUP SET TIP='X'"));
    e.load();
    e.main.OnKontrol1->trigger();

    e.check.setKindFilter(ProblemKind::BadMappingType);
    QVERIFY(e.check.visibleRows() > 0);
    const QString code = e.check.problemAt(0).logoCode;
    QVERIFY(!code.isEmpty());
    QString atRow;
    e.prompter.whileModal = [&](QWidget *) {
        atRow = e.forms.session().qStokSet1.asText(QStringLiteral("B_KOD")).trimmed();
    };
    const QModelIndex index = e.check.grid()->model()->index(0, 0);
    // The view takes a double-click on the row it saw pressed.
    const QPoint at = e.check.grid()->visualRect(index).center();
    QTest::mousePress(e.check.grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(e.check.grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(e.check.grid()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    QCOMPARE(e.prompter.modalShown, QList<QWidget *>{e.forms.StokSET1});
    QCOMPARE(atRow, code);

    // An ETA customer with the missing one's title and its number written
    // with a leading zero: the likely customer, though the run would not find it.
    e.check.setKindFilter(ProblemKind::CustomerNotFound);
    const transfer::Problem missing = e.check.problemAt(0);
    e.fx.etaExec(QStringLiteral("INSERT INTO CARKART (CARKOD,CARUNVAN,CARVERHESNO) VALUES ('120.99','%1','0%2')")
                     .arg(missing.customer.toLower(), missing.code));
    e.main.OnKontrol1->trigger();
    e.check.setKindFilter(ProblemKind::CustomerNotFound);
    QCOMPARE(e.check.problemAt(0).ficheNo, missing.ficheNo);
    QCOMPARE(e.check.problemAt(0).candidates.value(0).code, QStringLiteral("120.99"));
    QVERIFY(!e.forms.CariForm1->isVisible());
    e.check.activateRow(0);
    QVERIFY(e.forms.CariForm1->isVisible());
    QCOMPARE(e.forms.CariForm1->codeBox()->text(), QStringLiteral("120.99"));
    QCOMPARE(e.forms.session().qCarKart.asText(QStringLiteral("CARKOD")), QStringLiteral("120.99"));
    QCOMPARE(e.prompter.modalShown.size(), 1); // the customer browser is not modal
}

void TestCheckWindow::exports()
{
    Env e;
    e.load();
    e.main.OnKontrol1->trigger();
    e.check.setKindFilter(ProblemKind::CustomerNotFound);
    e.prompter.files = {e.fx.folder() + QStringLiteral("/sorunlar"), e.fx.folder() + QStringLiteral("/sorunlar.CSV")};
    e.check.exportXlsxClick();
    e.check.exportCsvClick();
    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    QCOMPARE(e.prompter.fileTitles, (QStringList{"Excel'e Aktar", "CSV'ye Aktar"}));

    QFile x(e.fx.folder() + QStringLiteral("/sorunlar.xlsx"));
    QVERIFY(x.open(QIODevice::ReadOnly));
    QVERIFY(x.read(2) == "PK"); // a workbook is a zip archive
    QFile c(e.fx.folder() + QStringLiteral("/sorunlar.CSV"));
    QVERIFY(c.open(QIODevice::ReadOnly));
    const QStringList records = QString::fromUtf8(c.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 3); // the titles and the two shown rows
    QVERIFY(records.at(1).contains(QStringLiteral(";Cari bulunamadı;")));
    QVERIFY(records.at(2).contains(QStringLiteral(";Cari bulunamadı;")));
}

void TestCheckWindow::lastReport()
{
    Env e;
    e.main.SonRapor1->trigger();
    QCOMPARE(e.prompter.informations(), QStringList{"Henüz aktarım raporu yok."});
    QVERIFY(e.opened.isEmpty());

    e.load();
    e.main.RzToolButton2Click();
    QTRY_VERIFY_WITH_TIMEOUT(!e.main.running(), 60000);
    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    const QString report = e.main.lastReport();
    QVERIFY(report.startsWith(e.fx.folder() + QStringLiteral("/Raporlar/Aktarim_")));
    QCOMPARE(e.log().last(), QStringLiteral("Aktarım raporu: ") + QDir::toNativeSeparators(report));

    e.main.SonRapor1->trigger();
    QCOMPARE(e.opened, QList<QUrl>{QUrl::fromLocalFile(report)});
}

QTEST_MAIN(TestCheckWindow)
#include "test_check_window.moc"
