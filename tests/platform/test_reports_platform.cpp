// The report side of running on another machine: the bundled fonts give the
// same layout whether or not the system has DejaVu installed, a family the
// machine lacks falls back to the bundled one (and the designer says so), and
// an Excel export reaches a folder named with Turkish letters.
//
// The layout is measured in a child process (this program with --measure),
// once as it is and once with fontconfig pointed at an empty folder, so that
// the second sees no system font at all.

#include "recording_prompter.h"
#include "reports/engine.h"
#include "reports/export.h"
#include "reports/fonts.h"
#include "reports/textlayout.h"
#include "reports/ui/designer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace tarvel::reports;

namespace {

// Texts and fonts of a label and an invoice line; the last family is missing
// everywhere and must measure as the default one.
QString measureAll()
{
    const QStringList texts{
        QStringLiteral("KAYA İNŞAAT SANAYİ VE TİCARET LİMİTED ŞİRKETİ"),
        QStringLiteral("Çiğ süt, ağır yük, şişe, ölçü, iğne, ıhlamur: 1.234,56 TL + %18 KDV"),
        QStringLiteral("WWWWWWWWWW iiiiiiiiii MMMMMMMMMM llllllllll 0123456789"),
    };
    struct Face {
        QString family;
        double size;
        bool bold, italic;
    };
    const QList<Face> faces{{defaultFontFamily(), 10, false, false},
                            {defaultFontFamily(), 9, true, false},
                            {defaultFontFamily(), 8, false, true},
                            {defaultFontFamily(), 12, true, true}};
    QString out;
    for (const QString &family : {defaultFontFamily(), QStringLiteral("Yok Böyle Bir Yazı Tipi")}) {
        for (const Face &f : faces) {
            FontSpec spec;
            spec.family = family;
            spec.pointSize = f.size;
            spec.bold = f.bold;
            spec.italic = f.italic;
            for (const QString &t : texts) {
                const TextBlock b = layoutText(t, spec, 45.0, true);
                out += QStringLiteral("%1pt%2%3 h=%4:")
                           .arg(f.size)
                           .arg(f.bold ? "b" : "")
                           .arg(f.italic ? "i" : "")
                           .arg(b.lineHeight, 0, 'f', 4);
                for (const TextLine &l : b.lines)
                    out += QStringLiteral(" [%1|%2]").arg(l.text).arg(l.width, 0, 'f', 4);
                out += u'\n';
            }
        }
        out += QStringLiteral("--\n");
    }
    return out;
}

// The child: which system DejaVu faces it sees, then the measurements.
int measureMain(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool systemSerif = QFontDatabase::families().contains(QStringLiteral("DejaVu Serif"));
    const QString text = QStringLiteral("system-dejavu=%1\n").arg(systemSerif ? "yes" : "no") + measureAll();
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}

struct Measured {
    bool ok = false;
    QString systemFonts;
    QString layout;
    QString error;
};

Measured measureInChild(const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure")});
    Measured m;
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        m.error = QString::fromUtf8(p.readAllStandardError());
        return m;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype nl = out.indexOf(u'\n');
    m.systemFonts = out.left(nl);
    m.layout = out.mid(nl + 1);
    m.ok = true;
    return m;
}

} // namespace

class TestReportsPlatform : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void sameLayoutWithoutSystemFonts();
    void missingFamilyFallsBackVisibly();
    void excelExportToTurkishFolder();
};

void TestReportsPlatform::sameLayoutWithoutSystemFonts()
{
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    plain.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Measured withSystem = measureInChild(plain);
    QVERIFY2(withSystem.ok, qPrintable(withSystem.error));
    QCOMPARE(withSystem.systemFonts, QStringLiteral("system-dejavu=yes"));

    // fontconfig with one empty font folder: no system font is found at all.
    const QString empty = m_dir.filePath(QStringLiteral("no-fonts"));
    QVERIFY(QDir().mkpath(empty));
    const QString conf = m_dir.filePath(QStringLiteral("fonts.conf"));
    QFile f(conf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                .arg(empty, m_dir.filePath(QStringLiteral("fc-cache")))
                .toUtf8());
    f.close();
    QProcessEnvironment bare = plain;
    bare.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
    bare.remove(QStringLiteral("FONTCONFIG_PATH"));
    bare.insert(QStringLiteral("QT_QPA_FONTDIR"), empty);
    const Measured withoutSystem = measureInChild(bare);
    QVERIFY2(withoutSystem.ok, qPrintable(withoutSystem.error));
    QCOMPARE(withoutSystem.systemFonts, QStringLiteral("system-dejavu=no"));

    QVERIFY(!withSystem.layout.isEmpty());
    QCOMPARE(withoutSystem.layout, withSystem.layout);
    // A missing family measures exactly as the default one.
    const QStringList halves = withSystem.layout.split(QStringLiteral("--\n"), Qt::SkipEmptyParts);
    QCOMPARE(halves.size(), 2);
    QCOMPARE(halves.at(1), halves.at(0));
}

void TestReportsPlatform::missingFamilyFallsBackVisibly()
{
    QCOMPARE(fontFamilyInUse(QStringLiteral("Yok Böyle Bir Yazı Tipi")), defaultFontFamily());
    QCOMPARE(fontFamilyInUse(defaultFontFamily()), defaultFontFamily());

    Report empty;
    empty.pages = {defaultPage()};
    DataSetRegistry reg;
    tarvel::test::RecordingPrompter prompter;
    ReportDesigner d(empty, QString(), reg, QStringLiteral("Menuler1"), QStringLiteral("Fiş Yaz"), prompter);
    d.resize(1000, 700);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.addBand(BandType::ReportTitle);
    QVERIFY(d.addItem(ItemKind::Text));
    QCOMPARE(d.propertyValue(QStringLiteral("Yazı tipi")).toString(), defaultFontFamily());
    QCOMPARE(d.propertyValue(QStringLiteral("Kullanılan yazı tipi")).toString(), defaultFontFamily());
    QVERIFY(d.setPropertyValue(QStringLiteral("Yazı tipi"), QStringLiteral("Yok Böyle Bir Yazı Tipi")));
    QCOMPARE(d.propertyValue(QStringLiteral("Kullanılan yazı tipi")).toString(),
             QStringLiteral("DejaVu Sans (Yok Böyle Bir Yazı Tipi bulunamadı)"));
}

void TestReportsPlatform::excelExportToTurkishFolder()
{
    Report design;
    design.pages = {defaultPage()};
    Band title;
    title.type = BandType::ReportTitle;
    title.height = 20;
    Item it;
    it.kind = ItemKind::Text;
    it.text = QStringLiteral("Şükrü Öğütçü");
    it.rect = QRectF(0, 0, 80, 10);
    title.items = {it};
    design.pages.first().bands = {title};
    DataSetRegistry reg;
    const PreparedReport prepared =
        prepareReport(design, reg, {QStringLiteral("FatList1"), QStringLiteral("Fatura"), {}});

    const QString folder = m_dir.filePath(QStringLiteral("Kullanıcılar/Şükrü Ağaoğlu/Çıktılar İĞÜŞÖÇ"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("fatura ğüşıöç.xlsx"));
    exportXlsx(prepared, file);
    QFile out(file);
    QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(file));
    QCOMPARE(out.read(2), QByteArray("PK")); // a zip container, as every .xlsx
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("fatura ğüşıöç.xlsx")});
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--measure") == 0)
        return measureMain(argc, argv);
    QApplication app(argc, argv);
    // The comparison needs the system's own DejaVu fonts on one side.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Serif"))) {
        const bool ci = qEnvironmentVariableIsSet("CI");
        std::fprintf(stderr, "%s: the system's DejaVu fonts (fonts-dejavu-core) are missing\n", ci ? "FAIL" : "SKIP");
        return ci ? 1 : 77;
    }
    TestReportsPlatform t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_reports_platform.moc"
