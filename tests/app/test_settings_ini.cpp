// The INI file layer: code page, lookups, what a write changes and what it
// must leave alone, failed writes, and files that are not what they should be.

#include "db/types.h"
#include "settings/cp1254.h"
#include "settings/inifile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using tarvel::IniFile;

namespace {

// A byte string literal with its NUL bytes.
template <size_t N> QByteArray raw(const char (&s)[N])
{
    // N counts the NUL the compiler adds after the literal, so N - 1 keeps every byte written in
    // it, embedded NULs included. A const char* constructor would stop at the first NUL. For
    // example, raw("a\0b") has N = 4 and gives the three bytes a, NUL, b.
    return QByteArray(s, N - 1);
}

// A value that means "no file at all" in the data tables.
const QByteArray kNoFile = QByteArrayLiteral("<no file>");

// An unopenable file gives kNoFile, so a missing file compares equal to a row's "no file". An
// existing empty file gives an empty array.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return kNoFile;
    return f.readAll();
}

// This is the mirror of readBytes. kNoFile removes the file, so a row can start with no file at
// all; any other value, empty included, is written byte for byte. A failing QVERIFY or QCOMPARE
// here returns only from this helper, so the failure is recorded but the caller goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    if (bytes == kNoFile) {
        QFile::remove(path);
        return;
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A single write, used as one column of a data table.
struct Write {
    QString section;
    QString key;
    QString value;
};

} // namespace

// Registers Write with the meta-type system; without it QTest::addColumn<Write> and QFETCH(Write,
// ...) in write() do not compile.
Q_DECLARE_METATYPE(Write)

class TestSettingsIni : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init before every test function and before each data row, so each row starts in
    // a fresh, empty temporary folder.
    void init();

    void codePage();
    void turkishTextThroughTheFile();

    void lookup_data();
    void lookup();

    void write_data();
    void write();
    void batchEqualsSingleWrites();
    void sameKeyWrittenTwiceStaysOneLine();

    void failedWrite_data();
    void failedWrite();
#ifdef Q_OS_LINUX
    void diskFullLeavesOldFileWhole();
#endif

    void oddFiles_data();
    void oddFiles();
    void fileBeyondTheReadLimit();

    void fileNameRule_data();
    void fileNameRule();

private:
    // Every name resolves inside the current row's temporary folder. The default is the file name
    // most tests use.
    QString path(const QString &name = QStringLiteral("tarvel.INI")) const
    {
        return m_dir->filePath(name);
    }
    // Replaced in each init call. Destroying the previous QTemporaryDir removes its folder and
    // whatever the last row wrote there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsIni::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsIni::codePage()
{
    // Every Turkish letter and its byte.
    const QString letters = QStringLiteral("ğĞıİşŞçÇöÖüÜ");
    // These bytes pair one by one with the letters above, in the same order.
    const QByteArray bytes("\xF0\xD0\xFD\xDD\xFE\xDE\xE7\xC7\xF6\xD6\xFC\xDC");
    QCOMPARE(tarvel::toCp1254(letters), bytes);
    QCOMPARE(tarvel::fromCp1254(bytes), letters);

    // Every byte survives decode and encode, and no two bytes share a character.
    QByteArray all;
    // Every byte value 0 to 255 once, so the checks below cover the whole code page.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString decoded = tarvel::fromCp1254(all);
    // Size 256 means each byte decodes to exactly one UTF-16 unit. The set size of 256 below means
    // no two bytes decode to the same character, which is why encoding the decoded text must give
    // back the same bytes.
    QCOMPARE(decoded.size(), 256);
    QCOMPARE(tarvel::toCp1254(decoded), all);
    QCOMPARE(QSet<QChar>(decoded.begin(), decoded.end()).size(), 256);

    // The code page's own signs, and what it cannot hold.
    QCOMPARE(tarvel::toCp1254(QStringLiteral("€‰™")), QByteArray("\x80\x89\x99"));
    QCOMPARE(tarvel::toCp1254(QStringLiteral("aЖ😀b")), QByteArray("a??b"));
}

void TestSettingsIni::turkishTextThroughTheFile()
{
    // The file does not exist yet; the write creates it with the section line, then the key line,
    // each ending in CRLF.
    IniFile ini(path());
    const QString value = QStringLiteral("Çağrı İŞÖĞÜ şıkı ğüç");
    ini.writeText(QStringLiteral("Login"), QStringLiteral("Geliştirici"), value);
    QCOMPARE(readBytes(path()), QByteArray("[Login]\r\nGeli\xFEtirici=\xC7"
                                           "a\xF0r\xFD \xDD\xDE\xD6\xD0\xDC \xFE\xFDk\xFD \xF0\xFC\xE7\r\n"));
    QCOMPARE(ini.readText(QStringLiteral("login"), QStringLiteral("GELIşTIRICI"), QString()), value);
}

// Each row writes content, then asks for section and key. Where a row expects def, the lookup must
// fall back to the default that lookup() passes.
void TestSettingsIni::lookup_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString def = QStringLiteral("<default>");
    QTest::newRow("no file") << kNoFile << "ETA"
                             << "AY" << def;
    QTest::newRow("empty file") << QByteArray() << "ETA"
                                << "AY" << def;
    QTest::newRow("missing key") << QByteArray("[ETA]\r\nSMMM=x\r\n") << "ETA"
                                 << "AY" << def;
    QTest::newRow("missing section") << QByteArray("[LOGO]\r\nAY=x\r\n") << "ETA"
                                     << "AY" << def;
    // A key that is present with nothing after '=' returns an empty string, not the default, so a
    // cleared value can be told apart from one never set.
    QTest::newRow("empty value is not the default") << QByteArray("[LOGO]\r\nFirma=\r\n") << "LOGO"
                                                    << "Firma"
                                                    << "";
    QTest::newRow("leading blank kept") << QByteArray("[ETA]\r\nAY= 1-OCAK\r\n") << "ETA"
                                        << "AY"
                                        << " 1-OCAK";
    QTest::newRow("trailing blanks kept") << QByteArray("[ETA]\r\nAY=x  \r\n") << "ETA"
                                          << "AY"
                                          << "x  ";
    QTest::newRow("names ignore case") << QByteArray("[eta]\r\nay=x\r\n") << "ETA"
                                       << "Ay"
                                       << "x";
    // Blanks and tabs around section and key names are ignored on both sides, so the asked
    // "LastLogin " matches the line's "LastLogin  ". The value keeps the blank that follows '='.
    QTest::newRow("blanks around names") << QByteArray("  [ Login ]  \r\n\tLastLogin  = 05.03.2024\r\n") << "Login"
                                         << "LastLogin "
                                         << " 05.03.2024";
    QTest::newRow("LF line ends") << QByteArray("[A]\nK=1\n[ETA]\nAY=x\n") << "ETA"
                                  << "AY"
                                  << "x";
    QTest::newRow("no line end at the end") << QByteArray("[ETA]\r\nAY=x") << "ETA"
                                            << "AY"
                                            << "x";
    // With duplicates, only the first section of a name and the first key inside it count. The
    // later AY=2 and the second [ETA] with AY=3 are never read.
    QTest::newRow("first section and key win") << QByteArray("[ETA]\r\nAY=1\r\nAY=2\r\n[ETA]\r\nAY=3\r\n") << "ETA"
                                               << "AY"
                                               << "1";
    // A key belongs only to the section it follows, so AY under [LOGO] does not answer for [ETA].
    QTest::newRow("key of the next section not taken") << QByteArray("[ETA]\r\nSMMM=x\r\n[LOGO]\r\nAY=y\r\n") << "ETA"
                                                       << "AY" << def;
    QTest::newRow("key before any section not taken") << QByteArray("AY=x\r\n[ETA]\r\n") << "ETA"
                                                      << "AY" << def;
    QTest::newRow("'=' inside the value") << QByteArray("[ETA]\r\nAY=a=b\r\n") << "ETA"
                                          << "AY"
                                          << "a=b";
    // "[broken" has no closing bracket, so it is not a section header and the lookup in "broken"
    // falls back to the default.
    QTest::newRow("odd lines skipped") << QByteArray("[ETA]\r\n; note\r\njust text\r\n\r\n[broken\r\n") << "broken"
                                       << "x" << def;
    // Lines made of or holding NUL bytes are skipped: "[\0]" opens no usable section and "\0=\0"
    // does not match AY.
    QTest::newRow("NUL bytes around") << raw("\0\0[\0]\r\n[ETA]\r\n\0=\0\r\nAY=x\r\n") << "ETA"
                                      << "AY"
                                      << "x";
}

void TestSettingsIni::lookup()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The file is written (or removed) before IniFile is built, so the object sees the row's
    // content.
    writeBytes(path(), content);
    IniFile ini(path());
    QCOMPARE(ini.readText(section, key, QStringLiteral("<default>")), expected);
    // The same answer among other lookups made in the same pass.
    const QStringList many = ini.read().readTexts({{section, QStringLiteral("Başka"), QStringLiteral("b")},
                                                   {section, key, QStringLiteral("<default>")},
                                                   {QStringLiteral("Diğer"), key, QStringLiteral("d")}});
    // readTexts answers in the order of its requests. "Başka" and the section "Diğer" appear in no
    // row, so their own defaults b and d come back around the expected value.
    QCOMPARE(many, (QStringList{QStringLiteral("b"), expected, QStringLiteral("d")}));
}

// Each row gives the exact bytes before the write, one write, and the exact bytes the file must
// hold after it.
void TestSettingsIni::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Write>("op");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << kNoFile << Write{"MSSQL", "User", "sa"} << QByteArray("[MSSQL]\r\nUser=sa\r\n");
    // [mssql] and "  USER " are found despite case and blanks, and only the part after '=' is
    // replaced, its trailing blank included. Every other byte stays: LF-only lines, the odd line,
    // the 0x01 0x02 = 0xFF line and the unterminated last line.
    QTest::newRow("only the value changes, every other byte stays")
        << QByteArray("; own note\n[mssql]\nodd line\r\n  USER = old \r\n\x01\x02=\xFF\n[X]\r\nUnknown=1")
        << Write{"MSSQL", "User", "new"}
        << QByteArray("; own note\n[mssql]\nodd line\r\n  USER =new\r\n\x01\x02=\xFF\n[X]\r\nUnknown=1");
    // The new key goes after the last non-blank line of [A], here the comment "; c", so the blank
    // lines still separate [A] from [B].
    QTest::newRow("new key after the last line of its section")
        << QByteArray("[A]\r\nK1=1\r\n; c\r\n\r\n\r\n[B]\r\nK=2\r\n") << Write{"A", "K2", "x"}
        << QByteArray("[A]\r\nK1=1\r\n; c\r\nK2=x\r\n\r\n\r\n[B]\r\nK=2\r\n");
    // "a" finds "[A]". The inserted line ends in CRLF even though the file's own lines end in LF.
    QTest::newRow("new key in an empty section")
        << QByteArray("[A]\n[B]\n") << Write{"a", "K", "v"} << QByteArray("[A]\nK=v\r\n[B]\n");
    // A CRLF is first added to the unterminated last line so the new key starts a line of its own.
    QTest::newRow("new key when the section ends the file unterminated")
        << QByteArray("[A]\r\nK=1") << Write{"A", "L", "2"} << QByteArray("[A]\r\nK=1\r\nL=2\r\n");
    QTest::newRow("new section at the end")
        << QByteArray("[A]\r\nK=1") << Write{"B", "K", "2"} << QByteArray("[A]\r\nK=1\r\n[B]\r\nK=2\r\n");
    // The key's own trailing blank matches the line, and the line keeps its spelling "LastLogin ".
    QTest::newRow("key with a trailing blank matches its line")
        << QByteArray("[Login]\r\nLastLogin =01.01.2024\r\n") << Write{"Login", "LastLogin ", "05.03.2024"}
        << QByteArray("[Login]\r\nLastLogin =05.03.2024\r\n");
    QTest::newRow("empty value") << QByteArray("[ETA]\r\nAY=x\r\n") << Write{"ETA", "AY", ""}
                                 << QByteArray("[ETA]\r\nAY=\r\n");
    QTest::newRow("leading blank written")
        << QByteArray() << Write{"ETA", "AY", " 1-OCAK"} << QByteArray("[ETA]\r\nAY= 1-OCAK\r\n");
    // No section S exists in the garbage, so one is appended. The garbage already ends in CRLF, so
    // no line end is added before it.
    QTest::newRow("binary garbage kept") << raw("\0\xFF\xFEgarbage\n\x01[\x02\r\n") << Write{"S", "K", "v"}
                                         << raw("\0\xFF\xFEgarbage\n\x01[\x02\r\n[S]\r\nK=v\r\n");
}

void TestSettingsIni::write()
{
    QFETCH(QByteArray, before);
    QFETCH(Write, op);
    QFETCH(QByteArray, after);
    writeBytes(path(), before);
    IniFile ini(path());
    ini.writeText(op.section, op.key, op.value);
    QCOMPARE(readBytes(path()), after);
    // The same IniFile object returns the value just written, so reads after a write see the new
    // bytes.
    QCOMPARE(ini.readText(op.section, op.key, QStringLiteral("<default>")), op.value);
}

// The file must come out the same, byte for byte, whether the writes go one at a time or through
// IniFile::Batch followed by commit.
void TestSettingsIni::batchEqualsSingleWrites()
{
    const QByteArray start("[B]\r\nX=1\r\n");
    // [B]/X exists and is replaced in place. A/K is written twice and keeps one line with the last
    // value 5. The sections A and C are new and appended in the order of their first write.
    const QList<Write> ops = {{"A", "K", "1"}, {"B", "X", "2"}, {"A", "L", "3"}, {"C", "K", "4"}, {"A", "K", "5"}};
    const QDate date(2024, 3, 5);

    writeBytes(path(QStringLiteral("single.INI")), start);
    IniFile single(path(QStringLiteral("single.INI")));
    for (const Write &w : ops)
        single.writeText(w.section, w.key, w.value);
    // writeDate stores 5 March 2024 as 05.03.2024 under the key with its trailing blank, as the
    // expected bytes show.
    single.writeDate(QStringLiteral("Login"), QStringLiteral("LastLogin "), date);

    writeBytes(path(QStringLiteral("batch.INI")), start);
    IniFile batchFile(path(QStringLiteral("batch.INI")));
    IniFile::Batch batch(batchFile);
    for (const Write &w : ops)
        batch.writeText(w.section, w.key, w.value);
    batch.writeDate(QStringLiteral("Login"), QStringLiteral("LastLogin "), date);
    batch.commit();

    // [B] stays first because it was already in the file; [A], [C] and [Login] follow in the order
    // of first use.
    const QByteArray expected("[B]\r\nX=2\r\n[A]\r\nK=5\r\nL=3\r\n[C]\r\nK=4\r\n[Login]\r\nLastLogin =05.03.2024\r\n");
    QCOMPARE(readBytes(single.fileName()), expected);
    QCOMPARE(readBytes(batchFile.fileName()), expected);
}

void TestSettingsIni::sameKeyWrittenTwiceStaysOneLine()
{
    IniFile ini(path());
    ini.writeDate(QStringLiteral("Login"), QStringLiteral("LastLogin "), QDate(2024, 1, 2));
    ini.writeDate(QStringLiteral("Login"), QStringLiteral("LastLogin "), QDate(2024, 12, 31));
    // The second write replaces the value of the first line rather than adding another line.
    QCOMPARE(readBytes(path()), QByteArray("[Login]\r\nLastLogin =31.12.2024\r\n"));
}

// An empty reasonPart checks only that the path is named, since every text contains the empty
// string.
void TestSettingsIni::failedWrite_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("folder is a file") << "folder is a file"
                                      << "";
    QTest::newRow("name is a folder") << "name is a folder"
                                      << "";
    QTest::newRow("file over the size limit") << "too large"
                                              << "bayttan büyük";
    QTest::newRow("value with a line break") << "line break"
                                             << "satır sonu";
}

void TestSettingsIni::failedWrite()
{
    QFETCH(QString, situation);
    QFETCH(QString, reasonPart);

    // target is the file IniFile works on; keep is the file whose bytes must not change, by
    // default the same file.
    QString target = path();
    QString keep = target; // the file that must stay as it was
    QString value = QStringLiteral("v");
    QByteArray old("[ETA]\r\nAY= 1-OCAK\r\n");
    if (situation == QLatin1String("folder is a file")) {
        // "settings" is written below as a plain file, so target lies under a file and cannot be
        // created.
        keep = path(QStringLiteral("settings"));
        target = keep + QStringLiteral("/tarvel.INI");
    } else if (situation == QLatin1String("name is a folder")) {
        // A folder takes target's name; keep becomes an unrelated file beside it whose bytes must
        // survive.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tarvel.INI")));
        keep = path(QStringLiteral("other.INI"));
    } else if (situation == QLatin1String("too large")) {
        // The 19 bytes of the section and key line plus MaxBytes filler put the file 19 bytes over
        // the limit.
        old += QByteArray(IniFile::MaxBytes, 'x');
    } else {
        // Written as is, this value would add a [MSSQL] section with a Password line; the write
        // has to refuse it.
        value = QStringLiteral("a\r\n[MSSQL]\r\nPassword=b");
    }
    writeBytes(keep, old);
    // The SHA-1 of the old bytes is compared after the failed write to prove keep is unchanged.
    const QByteArray hash = QCryptographicHash::hash(old, QCryptographicHash::Sha1);

    IniFile ini(target);
    try {
        ini.writeText(QStringLiteral("ETA"), QStringLiteral("AY"), value);
        // Reached only when writeText returns instead of throwing tarvel::db::Error.
        QFAIL("the write did not fail");
    } catch (const tarvel::db::Error &e) {
        // The error text names the target in native separators, backslashes on Windows.
        QVERIFY2(e.text().contains(QDir::toNativeSeparators(target)), qPrintable(e.text()));
        QVERIFY2(e.text().contains(reasonPart), qPrintable(e.text()));
    }
    QCOMPARE(QCryptographicHash::hash(readBytes(keep), QCryptographicHash::Sha1), hash);
    // Reading the same name does not fail either.
    QCOMPARE(ini.readText(QStringLiteral("MSSQL"), QStringLiteral("Password"), QStringLiteral("d")),
             QStringLiteral("d"));
    // No temporary file left behind.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Only keep remains, plus the folder in the "name is a folder" case. Hidden entries are
    // counted too, so no temporary or partial file may stay behind.
    QCOMPARE(left.size(), 1 + (situation == QLatin1String("name is a folder") ? 1 : 0));
}

#ifdef Q_OS_LINUX
// A full disk: the new file cannot be written (file size limit, which also
// binds root), the old one must come through whole.
void TestSettingsIni::diskFullLeavesOldFileWhole()
{
    // These 37 bytes are written before the limit is set, so the old file is already larger than
    // the 16-byte limit.
    const QByteArray old("[MSSQL]\r\nUser=sa\r\n[ETA]\r\nAY= 1-OCAK\r\n");
    writeBytes(path(), old);

    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
    // ending the test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so setrlimit can raise it back to the saved value
    // afterwards.
    small.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);

    IniFile ini(path());
    QString message;
    try {
        ini.writeText(QStringLiteral("ETA"), QStringLiteral("AY"), QStringLiteral(" 2-ŞUBAT"));
    } catch (const tarvel::db::Error &e) {
        message = e.text();
    }
    // The limit and the handler are restored before any check. A failing QVERIFY returns at once
    // and would otherwise leave the limit on for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(message.contains(path()), qPrintable(message));
    QCOMPARE(readBytes(path()), old);
    // Only the settings file remains among files, hidden ones included, so the partly written new
    // file was removed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tarvel.INI")});
}
#endif

void TestSettingsIni::oddFiles_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("empty") << QByteArray();
    // The fixed seed 1254 gives the same 256 KiB of bytes on every run.
    QByteArray garbage(256 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(1254);
    for (char &c : garbage)
        c = char(rng.bounded(256));
    QTest::newRow("random bytes") << garbage;
    QTest::newRow("NUL bytes only") << QByteArray(64 * 1024, '\0');
    QTest::newRow("lines without '='") << QByteArray("a\r\nb\r\n[\r\n]\r\n\r\n\r\n").repeated(1000);
    // Half of MaxBytes keeps the file under the size limit, so here the write must succeed despite
    // the odd content.
    QTest::newRow("one long line") << QByteArray(IniFile::MaxBytes / 2, '[');
    QTest::newRow("long key name") << QByteArray(IniFile::MaxBytes / 2, 'K') + "=v";
    QTest::newRow("only line ends") << QByteArray(IniFile::MaxBytes / 2, '\n');
}

// Whatever stands in the file, reading gives the defaults and a write keeps
// those bytes and adds its own.
void TestSettingsIni::oddFiles()
{
    QFETCH(QByteArray, content);
    writeBytes(path(), content);
    IniFile ini(path());
    QCOMPARE(ini.readText(QStringLiteral("Tarvel"), QStringLiteral("Deneme"), QStringLiteral("d")),
             QStringLiteral("d"));

    ini.writeText(QStringLiteral("Tarvel"), QStringLiteral("Deneme"), QStringLiteral(" değer"));
    const QByteArray after = readBytes(path());
    // All old bytes stay as the file's start. When the old content ends without a line end, the
    // write adds bytes between it and the new section, so only start and end are checked.
    QVERIFY(after.startsWith(content));
    // The new section ends the file, and the value keeps its leading blank.
    QVERIFY(after.endsWith("[Tarvel]\r\nDeneme= de\xF0"
                           "er\r\n"));
    QCOMPARE(ini.readText(QStringLiteral("Tarvel"), QStringLiteral("Deneme"), QStringLiteral("d")),
             QStringLiteral(" değer"));
}

// A runaway file: what stands in the first part is read, the rest is not
// looked at, and no write cuts the file.
void TestSettingsIni::fileBeyondTheReadLimit()
{
    QByteArray content("[ETA]\r\nAY= 1-OCAK\r\n");
    const QByteArray filler = QByteArray(98, 'x') + "\r\n";
    // Lines of 100 bytes are added until the content reaches 20 MiB, so [LOGO] lies beyond the
    // part that is read.
    while (content.size() < 20 * 1024 * 1024)
        content += filler;
    content += "[LOGO]\r\nSeri=A\r\n";
    writeBytes(path(), content);

    IniFile ini(path());
    QCOMPARE(ini.readText(QStringLiteral("ETA"), QStringLiteral("AY"), QString()), QStringLiteral(" 1-OCAK"));
    // [LOGO] stands past the read limit, so its key is not found and the default B comes back.
    QCOMPARE(ini.readText(QStringLiteral("LOGO"), QStringLiteral("Seri"), QStringLiteral("B")), QStringLiteral("B"));
    // A write would have to rewrite a file it has read only in part, so it throws instead.
    QVERIFY_THROWS_EXCEPTION(tarvel::db::Error,
                             ini.writeText(QStringLiteral("ETA"), QStringLiteral("AY"), QStringLiteral(" 2-OCAK")));
    // The size is unchanged, so the refused write neither cut nor grew the file.
    QCOMPARE(QFileInfo(path()).size(), content.size());
}

// Each row names the program path, the files already in the folder, and the settings path expected
// from settingsFilePath.
void TestSettingsIni::fileNameRule_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("extension replaced") << "tarvel.exe" << QStringList() << "tarvel.INI";
    QTest::newRow("no extension") << "tarvel" << QStringList() << "tarvel.INI";
    QTest::newRow("last extension only") << "tarvel.v1.exe" << QStringList() << "tarvel.v1.INI";
    QTest::newRow("dot in the folder only") << "bin.d/tarvel" << QStringList() << "bin.d/tarvel.INI";
    // An existing file whose name differs only in the case of the extension is used as found.
    QTest::newRow("existing file in other case") << "tarvel" << QStringList{"tarvel.ini"} << "tarvel.ini";
    // When both spellings exist, the one with the capital extension is chosen.
    QTest::newRow("capitals preferred") << "tarvel" << QStringList{"tarvel.ini", "tarvel.INI"} << "tarvel.INI";
    // A file whose base name differs in case does not count, so the default name tarvel.INI comes
    // back.
    QTest::newRow("other base name not taken") << "tarvel" << QStringList{"Tarvel.ini"} << "tarvel.INI";
}

void TestSettingsIni::fileNameRule()
{
    QFETCH(QString, exe);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QDir dir(m_dir->path());
    // The folder bin.d is needed by the "dot in the folder only" row; the other rows ignore it.
    QVERIFY(dir.mkpath(QStringLiteral("bin.d")));
    // The existing files are created empty; only their names matter to the rule.
    for (const QString &name : existing)
        writeBytes(dir.filePath(name), QByteArray());
    QCOMPARE(tarvel::settingsFilePath(dir.filePath(exe)), dir.filePath(expected));
}

QTEST_GUILESS_MAIN(TestSettingsIni)
#include "test_settings_ini.moc"
