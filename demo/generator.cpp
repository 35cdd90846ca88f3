/*
 * Builds the two SQLite demo databases, one LOGO and one ETA, plus an optional settings file, and
 * turns the built-in schemas into T-SQL scripts for a real SQL Server. generate() checks every
 * option, then buildWorld() assembles one World from the catalogue and generated cards. That World
 * feeds the LOGO writers (cards, and invoices through LogoWriter and computeAmounts) and the ETA
 * writers (cards, pre-entered invoices, counters), and the mapping tables are copied into both
 * files. One Rng is shared by all these steps in a fixed order, so that order decides which draws
 * each step gets. Each database is filled in one transaction with its indexes built after the
 * rows, and any failure deletes both database files before the error is passed on.
 */
#include "generator.h"

#include "catalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tarvel::demo {

namespace {

// splitmix64: small, fast and the same on every platform (the standard
// distributions are not), so a seed always gives the same files.
class Rng {
public:
    // The whole generator state is this one 64-bit word, started at the seed; each next() call
    // adds a fixed step to it and mixes the result.
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Draws an int in [0, n) as next() modulo n; for n of zero or less it returns 0 without
    // advancing the state. Example: below(5) == 0 holds about one time in five, the chance the
    // invoice generator uses for its one-in-five choices.
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    // Keeps the high bits of next() and scales them to a fraction, compared with the stock share
    // when picking line kinds; unlike below() it always consumes one draw.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t m_state;
};

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Formats one long long through a printf-style pattern that must hold exactly one %lld-style
// conversion; snprintf cuts anything past 63 characters. Example: fmt("MLZ.S%05lld", 7) gives
// MLZ.S00007.
std::string fmt(const char *format, long long n)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// Zero-padded year, month and day followed by a midnight time, the text both databases store in
// their date columns; nothing checks that the day exists in that month.
std::string dateText(int year, int month, int day)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d 00:00:00", year, month, day);
    return buf;
}

// EAN-13 from a 12-digit body.
std::string ean13(const std::string &body)
{
    // Weights the body digits 1, 3, 1, 3 … from the left and appends the digit that brings the sum
    // up to a multiple of ten. Example: body 869000100000 sums to 8 + 18 + 9 + 1 = 36, so the
    // check digit is (10 - 6) % 10 = 4.
    int sum = 0;
    for (size_t k = 0; k < body.size(); ++k)
        sum += (body[k] - '0') * (k % 2 ? 3 : 1);
    return body + char('0' + (10 - sum % 10) % 10);
}

std::string u8(const QString &s)
{
    // Qt's toStdString yields UTF-8 bytes; table names, paths and scripts handed to SqliteFile and
    // Inserter pass through here.
    return s.toStdString();
}

QString readSchema(const QString &name)
{
    // Schemas are compiled in as Qt resources under :/schema/, so the Failure means the resource
    // list lacks that name, not that a file on disk is missing; the text is read as UTF-8.
    QFile f(QStringLiteral(":/schema/") + name + QStringLiteral(".sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw Failure("schema " + name.toStdString() + ".sql is not built in");
    return QString::fromUtf8(f.readAll());
}

bool isDigits(const QString &s)
{
    // Anchored at both ends and needing at least one digit, so an empty value, a sign or a space
    // is refused. Being static, the expression is compiled once.
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(s).hasMatch();
}

void checkFirmPeriod(const QString &firm, const QString &period)
{
    // Both numbers end up inside table names such as LG_<firm>_<period>_INVOICE, so only digits
    // get through before any SQL text is built from them.
    if (!isDigits(firm))
        throw Failure("the LOGO firm number must be digits only (got \"" + firm.toStdString() + "\")");
    if (!isDigits(period))
        throw Failure("the LOGO period number must be digits only (got \"" + period.toStdString() + "\")");
}

QString logoSchemaFor(const QString &firm, const QString &period)
{
    // The logo schema is written for firm 010 and period 04. The longer prefix must be replaced
    // first: replacing LG_010_ first would turn LG_010_04_INVOICE into LG_<firm>_04_INVOICE, and
    // the period would never be applied. Example: firm 125, period 01 turns LG_010_04_STLINE into
    // LG_125_01_STLINE and LG_010_CLCARD into LG_125_CLCARD.
    QString text = readSchema(QStringLiteral("logo"));
    text.replace(QStringLiteral("LG_010_04_"), QStringLiteral("LG_%1_%2_").arg(firm, period));
    text.replace(QStringLiteral("LG_010_"), QStringLiteral("LG_%1_").arg(firm));
    return text;
}

struct EtaName {
    QString firm;
    QString period;
};

EtaName splitEtaName(const QString &name)
{
    // The firm part may itself hold underscores, and because it is greedy the period is whatever
    // follows the last underscore: ETA_DEMO_2024 splits into DEMO and 2024, and ETA_A_B_7 into A_B
    // and 7. A period can therefore never contain an underscore.
    static const QRegularExpression re(QStringLiteral("^ETA_([A-Za-z0-9_]+)_([A-Za-z0-9]+)$"));
    const auto m = re.match(name);
    if (!m.hasMatch())
        throw Failure("the ETA database name must read ETA_<firm>_<period>, letters and digits (got \"" +
                      name.toStdString() + "\")");
    return {m.captured(1), m.captured(2)};
}

// ---------------------------------------------------------------------------
// Everything both databases are made from.

struct MapRow {
    // One VRN_STKGRUP row: bKod is the LOGO item or service code, eKod the ETA code it maps to,
    // tip S for a stock card or H for a service, and carp the item's unit factor (buildWorld gives
    // services 0).
    std::string bKod;
    std::string eKod;
    std::string aciklama;
    std::string tip;
    double carp;
};

struct World {
    std::vector<ItemCard> items;        // LOGO item cards (demo + generated)
    std::vector<ServiceCard> services;  // LOGO service cards
    std::vector<Customer> customers;    // LOGO client cards
    std::vector<Customer> etaCustomers; // every ETA customer (matching and ETA-only)
    std::vector<ItemCard> etaStocks;    // every ETA stock card
    std::vector<ServiceCard> etaServices;
    // Sorted by LOGO code and cut to the wanted count; written unchanged into both databases.
    std::vector<MapRow> stockMap;
    // The demoGroups() rows come first and generated markers after; writeGeneratedInvoices relies
    // on that order to find the generated ones by index.
    std::vector<MuhGroup> groups;
    std::vector<int> activeItems; // indexes into items usable on generated lines
    std::vector<int> activeServices;
};

World buildWorld(const Options &o, Rng &rng)
{
    // Draws from rng in a fixed order: generated item prices, then LOGO customer balances, then
    // ETA-only customer balances, then ETA-only stock prices. Changing that order changes every
    // later value for a given seed.
    World w;
    w.items = demoItems();
    w.services = demoServices();
    w.customers = demoCustomers();

    // Stock mappings: every active LOGO code, in code order (as the LOGO list
    // the program fills them from); extra generated items when more are asked.
    int activeCodes = 0;
    // For the catalogue data this counts seven items and two services, and each of them has an ETA
    // code, so the default of nine mappings covers them exactly.
    for (const auto &i : w.items)
        activeCodes += i.active == 0;
    for (const auto &s : w.services)
        activeCodes += s.active == 0;
    const int wantedMappings = o.mappings.value_or(activeCodes);
    // Only a request above activeCodes adds items. Each added item is active and mapped, with VAT
    // cycling 20, 10, 1, a factor of 12 when k % 10 is 0 and 6 when it is 5. Example: a mapping
    // count of 14 adds five items, MLZ.S00001 with factor 12, then MLZ.S00002 to MLZ.S00005 with
    // none.
    for (int k = 0; k < wantedMappings - activeCodes; ++k) {
        ItemCard c;
        // Refs continue from the catalogue's, so each item's ref stays its position plus one.
        c.ref = int(w.items.size()) + 1;
        c.code = fmt("MLZ.S%05lld", k + 1);
        c.name = fmt("ÜRÜN %05lld", k + 1);
        c.active = 0;
        static const double vats[] = {20, 10, 1};
        c.vat = vats[k % 3];
        c.price = double(10 + rng.below(990));
        c.etaCode = fmt("ST.S%05lld", k + 1);
        c.etaName = c.name;
        c.unit = "AD";
        c.carp = k % 10 == 0 ? 12 : (k % 10 == 5 ? 6 : 0);
        c.group = "GENEL";
        w.items.push_back(c);
    }
    // Inactive cards and cards without an ETA code get no mapping row, so MLZ.007 and HZM.003 stay
    // unmapped.
    for (const auto &i : w.items)
        if (i.active == 0 && !i.etaCode.empty())
            w.stockMap.push_back({i.code, i.etaCode, i.name, "S", i.carp});
    for (const auto &s : w.services)
        if (s.active == 0 && !s.etaCode.empty())
            w.stockMap.push_back({s.code, s.etaCode, s.name, "H", 0});
    // Byte order puts HZM services before MLZ items, and the catalogue's MLZ.00n before generated
    // MLZ.S codes because digits sort before S. A smaller mapping count therefore keeps the
    // services and the lowest item codes: 5 keeps HZM.001, HZM.002 and MLZ.001 to MLZ.003.
    std::sort(w.stockMap.begin(), w.stockMap.end(), [](const MapRow &a, const MapRow &b) { return a.bKod < b.bKod; });
    if (int(w.stockMap.size()) > wantedMappings)
        w.stockMap.resize(size_t(std::max(0, wantedMappings)));

    // Only active cards can appear on generated lines; inactive ones reach invoices only through
    // the hand-written demo list.
    for (size_t k = 0; k < w.items.size(); ++k)
        if (w.items[k].active == 0)
            w.activeItems.push_back(int(k));
    for (size_t k = 0; k < w.services.size(); ++k)
        if (w.services[k].active == 0)
            w.activeServices.push_back(int(k));

    // Accounting groups: the starting row, the demo's second one, then
    // generated markers.
    const int wantedGroups = o.groups.value_or(int(demoGroups().size()));
    // A count below the demo's two keeps just its first rows. Above it, generated markers follow,
    // numbered from their position: with 4 groups the extra rows are G00003 with 600 02 003 and
    // G00004 with 600 02 004.
    for (int k = 0; k < wantedGroups; ++k) {
        if (k < int(demoGroups().size()))
            w.groups.push_back(demoGroups()[size_t(k)]);
        else
            w.groups.push_back({fmt("G%05lld", k + 1), fmt("600 02 %03lld", k + 1)});
    }

    // LOGO customers: seven in ten found by tax number, two by identity
    // number, one not found (alternately by either path).
    const int wantedCustomers = std::max(o.customers.value_or(0), int(w.customers.size()));
    // The catalogue's six customers are never dropped, so a count below six adds none. k counts
    // only generated customers. Kind 9, the one with no ETA card, is a firm when k / 10 is even (k
    // = 9, tax number 9000000009) and a person when it is odd (k = 19, 30000000019).
    for (int k = 0; int(w.customers.size()) < wantedCustomers; ++k) {
        Customer c;
        c.ref = int(w.customers.size()) + 1;
        c.code = fmt("120.S%06lld", k + 1);
        c.addr1 = fmt("SANAYİ CAD. NO:%lld", k % 300 + 1);
        c.district = "MERKEZ";
        static const char *cities[] = {"ANKARA", "İSTANBUL", "İZMİR", "BURSA", "KONYA", "ADANA", "ŞANLIURFA"};
        c.city = cities[k % 7];
        c.postCode = "06000";
        c.phone = fmt("0312 400 %04lld", k % 10000);
        const int kind = k % 10;
        if (kind <= 6) {
            c.title = fmt("MÜŞTERİ %06lld TİC. LTD. ŞTİ.", k + 1);
            // Adding k to a fixed base gives each generated customer its own number with the
            // length its kind needs: ten digits for firms, eleven for people.
            c.taxNr = std::to_string(1000000000LL + k);
            c.taxOffice = "MERKEZ";
            c.etaCode = fmt("120.02.%06lld", k + 1);
            c.etaTaxNr = c.taxNr;
        } else if (kind <= 8) {
            c.title = fmt("ŞAHIS MÜŞTERİ %06lld", k + 1);
            c.taxNr = std::to_string(20000000000LL + k);
            c.tckNo = c.taxNr;
            c.etaCode = fmt("120.02.%06lld", k + 1);
            c.etaIdNr = c.tckNo;
        } else if ((k / 10) % 2 == 0) {
            c.title = fmt("YENİ MÜŞTERİ %06lld A.Ş.", k + 1);
            c.taxNr = std::to_string(9000000000LL + k);
            c.taxOffice = "MERKEZ";
        } else {
            c.title = fmt("YENİ ŞAHIS %06lld", k + 1);
            c.taxNr = std::to_string(30000000000LL + k);
            c.tckNo = c.taxNr;
        }
        // Only customers with an ETA card get opening totals. The balance is drawn from 0 up to
        // the debit inclusive, so the credit column later written as debit minus balance never
        // goes negative.
        if (!c.etaCode.empty()) {
            c.debit = double(rng.below(100000));
            c.balance = double(rng.below(int(c.debit) + 1));
        }
        w.customers.push_back(c);
    }

    // ETA customers are the matched LOGO ones first, then the catalogue's ETA-only ones, then
    // fillers. The filler loop runs only while the list is shorter than the requested count, so a
    // smaller count adds none and removes nothing.
    for (const auto &c : w.customers)
        if (!c.etaCode.empty())
            w.etaCustomers.push_back(c);
    for (const auto &c : demoEtaOnlyCustomers())
        w.etaCustomers.push_back(c);
    for (int k = 0; int(w.etaCustomers.size()) < o.etaCustomers; ++k) {
        Customer c{};
        c.etaCode = fmt("120.03.%06lld", k + 1);
        c.addr1 = fmt("ÇARŞI MAH. %lld. SOK.", k % 500 + 1);
        c.district = "MERKEZ";
        c.city = k % 2 ? "KAYSERİ" : "ÇORUM";
        c.phone = fmt("0352 500 %04lld", k % 10000);
        // Every fifth filler (k = 4, 9, …) is a person known only by an identity number; the rest
        // are firms with only a tax number. No filler has a LOGO ref or code.
        if (k % 5 == 4) {
            c.title = fmt("ETA ŞAHIS %06lld", k + 1);
            c.etaIdNr = std::to_string(40000000000LL + k);
        } else {
            c.title = fmt("ETA CARİ %06lld LTD. ŞTİ.", k + 1);
            c.etaTaxNr = std::to_string(5000000000LL + k);
            c.taxOffice = "MERKEZ";
        }
        c.debit = double(rng.below(50000));
        c.balance = double(rng.below(int(c.debit) + 1));
        w.etaCustomers.push_back(c);
    }

    // ETA stock cards are every item that has an ETA code, active or not, then the catalogue's
    // ETA-only cards, then fillers up to the requested count. Fillers keep carp at 0 from
    // value-initialisation, so they get no box barcode.
    for (const auto &i : w.items)
        if (!i.etaCode.empty())
            w.etaStocks.push_back(i);
    for (const auto &s : demoEtaOnlyStocks())
        w.etaStocks.push_back(s);
    for (int k = 0; int(w.etaStocks.size()) < o.etaStocks; ++k) {
        ItemCard c{};
        c.etaCode = fmt("ST.X%06lld", k + 1);
        c.etaName = fmt("STOK KARTI %06lld", k + 1);
        c.unit = k % 4 == 3 ? "KG" : "AD";
        c.vat = k % 3 == 0 ? 20 : 10;
        c.price = double(5 + rng.below(2000));
        static const char *groups[] = {"GIDA", "TEMİZLİK", "KIRTASİYE", "HIRDAVAT", "İÇECEK"};
        c.group = groups[k % 5];
        w.etaStocks.push_back(c);
    }

    // Services follow the same pattern without fillers, so the ETA service list depends only on
    // the catalogue.
    for (const auto &s : w.services)
        if (!s.etaCode.empty())
            w.etaServices.push_back(s);
    for (const auto &s : demoEtaOnlyServices())
        w.etaServices.push_back(s);
    return w;
}

// ---------------------------------------------------------------------------
// LOGO database

struct LineValues {
    // Per-line amounts as computeAmounts derives them: total is amount times price, distDisc the
    // line's own discount plus its share of any discount lines below it, vatMatrah the taxed base,
    // lineNet the value written to LINENET.
    double total = 0;
    double distDisc = 0;
    double vatMatrah = 0;
    double vatAmount = 0;
    double lineNet = 0;
};

struct Totals {
    // Invoice totals: discounted is gross less discounts, and net adds expenses and VAT to it.
    double gross = 0;
    double discounts = 0;
    double expenses = 0;
    double discounted = 0;
    double vat = 0;
    double net = 0;
};

// Line and invoice amounts the way LOGO keeps them: DISCPER of an item or
// service line is its own discount; a discount line takes its percentage of
// the lines above it and spreads the amount over them (DISTDISC); VAT is
// charged on what remains.
void computeAmounts(const std::vector<LineData> &lines, std::vector<LineValues> &values, Totals &totals)
{
    // values and totals are rebuilt from scratch, so LogoWriter can reuse the same objects call
    // after call.
    values.assign(lines.size(), LineValues{});
    totals = Totals{};
    // The first pass runs in line order because a discount line reads the values of the lines
    // above it and adds to their distDisc.
    for (size_t k = 0; k < lines.size(); ++k) {
        const LineData &l = lines[k];
        LineValues &v = values[k];
        switch (l.type) {
        case 0:
        case 4:
            // Example: 10 × 250 with DISCPER 10 gives total 2500 and distDisc 250; without DISCPER
            // distDisc stays 0.
            v.total = round2(l.amount * l.price);
            v.distDisc = l.discPer > 0 ? round2(v.total * l.discPer / 100.0) : 0;
            break;
        case 3:
            v.total = round2(l.amount * l.price);
            break;
        case 2: {
            // The base is what the item and service lines above still carry after earlier
            // discounts, so two discount lines stack: 5 % and then 10 % leave 0.95 × 0.9 of the
            // value. Lines below a discount line are never touched by it, and with nothing above
            // it the base and the discount are both 0.
            double base = 0;
            for (size_t j = 0; j < k; ++j)
                if (lines[j].type == 0 || lines[j].type == 4)
                    base += values[j].total - values[j].distDisc;
            v.total = round2(base * l.discPer / 100.0);
            double left = v.total;
            // The last item or service line above takes whatever is left instead of its
            // proportional share, so the shares add up to the discount line's total despite
            // rounding.
            size_t last = k;
            for (size_t j = 0; j < k; ++j)
                if (lines[j].type == 0 || lines[j].type == 4)
                    last = j;
            for (size_t j = 0; j < k && base > 0; ++j) {
                if (lines[j].type != 0 && lines[j].type != 4)
                    continue;
                // Invoice 101: the 5 % line has base 2250 + 960 + 350 = 3560 and total 178. The
                // first line gets 178 × 2250 / 3560 = 112.5 and the second 48, and the service,
                // being last, takes the remaining 17.5.
                const double share = j == last ? left : round2(v.total * (values[j].total - values[j].distDisc) / base);
                values[j].distDisc = round2(values[j].distDisc + share);
                left = round2(left - share);
            }
            break;
        }
        default:
            break; // promotion: no amount
        }
    }
    // The second pass charges VAT on what is left. Discount and promotion lines add nothing; an
    // expense line is taxed on its full total and counted in expenses, not in gross.
    for (size_t k = 0; k < lines.size(); ++k) {
        const LineData &l = lines[k];
        LineValues &v = values[k];
        if (l.type == 0 || l.type == 4) {
            v.vatMatrah = round2(v.total - v.distDisc);
            v.vatAmount = round2(v.vatMatrah * l.vat / 100.0);
            v.lineNet = v.vatMatrah;
            totals.gross += v.total;
            totals.discounts += v.distDisc;
        } else if (l.type == 3) {
            v.vatMatrah = v.total;
            v.vatAmount = round2(v.total * l.vat / 100.0);
            v.lineNet = v.total;
            totals.expenses += v.total;
        }
        totals.vat += v.vatAmount;
    }
    // Each total is summed unrounded and rounded once, and discounted and net are built from the
    // rounded parts. For invoice 101 this gives gross 3810, discounts 362.5 + 48 + 17.5 = 428 and
    // discounted 3382.
    totals.gross = round2(totals.gross);
    totals.discounts = round2(totals.discounts);
    totals.expenses = round2(totals.expenses);
    totals.vat = round2(totals.vat);
    totals.discounted = round2(totals.gross - totals.discounts);
    totals.net = round2(totals.discounted + totals.expenses + totals.vat);
}

// Each write() call adds one invoice header and its STLINE rows. Each chain of i/t/d/null calls
// fills the columns in the order they are listed here, so a column added to a list needs a value
// at the same place in its chain.
class LogoWriter {
public:
    LogoWriter(SqliteFile &db, const QString &firm, const QString &period, int year)
        : m_year(year), m_invoice(db, u8(QStringLiteral("LG_%1_%2_INVOICE").arg(firm, period)),
                                  {"LOGICALREF", "GRPCODE", "TRCODE", "FICHENO", "DATE_", "TIME_", "CLIENTREF",
                                   "TOTALDISCOUNTS", "TOTALDISCOUNTED", "TOTALEXPENSES", "TOTALVAT", "GROSSTOTAL",
                                   "NETTOTAL", "GENEXP1", "SENDCNT", "EINVOICE", "EINVOICETYP"}),
          m_line(db, u8(QStringLiteral("LG_%1_%2_STLINE").arg(firm, period)),
                 {"LOGICALREF", "STOCKREF",    "LINETYPE",  "TRCODE",    "DATE_",   "GLOBTRANS", "IOCODE",
                  "INVOICEREF", "INVOICELNNO", "CLIENTREF", "AMOUNT",    "PRICE",   "TOTAL",     "DISCPER",
                  "DISTDISC",   "VAT",         "VATAMNT",   "VATMATRAH", "LINENET", "UOMREF",    "USREF",
                  "UINFO1",     "UINFO2",      "BILLED",    "MONTH_",    "YEAR_"})
    {
    }

    void write(const InvoiceData &inv, const std::string &ficheno, const std::string &date, int invoiceRef)
    {
        // Amounts are computed before anything is written, because discount lines change the
        // distDisc of earlier lines.
        computeAmounts(inv.lines, m_values, m_totals);
        // TRCODE 8 and 9 count as sales and get GRPCODE 2 and IOCODE 4; anything else, such as
        // purchase invoice 106 with TRCODE 1, gets 1 for both.
        const bool sale = inv.trcode == 8 || inv.trcode == 9;
        m_invoice.i(invoiceRef).i(sale ? 2 : 1).i(inv.trcode).t(ficheno).t(date).i(0).i(inv.customer);
        m_invoice.d(m_totals.discounts).d(m_totals.discounted).d(m_totals.expenses).d(m_totals.vat);
        m_invoice.d(m_totals.gross).d(m_totals.net);
        // A nullopt GENEXP1 is stored as SQL NULL, unlike an empty string; invoice 109 has one.
        if (inv.genexp1)
            m_invoice.t(*inv.genexp1);
        else
            m_invoice.null();
        // EINVOICE is 1 whenever an e-invoice type is set and 0 when EINVOICETYP is 0.
        m_invoice.i(inv.sendcnt).i(inv.einvoiceTyp != 0 ? 1 : 0).i(inv.einvoiceTyp);
        m_invoice.exec();

        const size_t n = inv.lines.size();
        for (size_t pos = 0; pos < n; ++pos) {
            // insertOrder only decides which line takes the next LOGICALREF; INVOICELNNO stays k +
            // 1 and the amounts stay those of line k. For invoice 104 with order {2, 0, 3, 1}, the
            // first row written is the unmapped MLZ.007 line, with INVOICELNNO 3.
            const size_t k = inv.insertOrder.empty() ? pos : size_t(inv.insertOrder[pos]);
            const LineData &l = inv.lines[k];
            const LineValues &v = m_values[k];
            const bool counted = l.type == 0 || l.type == 4 || l.type == 1;
            m_line.i(m_nextLineRef++).i(l.stockRef).i(l.type).i(inv.trcode).t(date).i(l.type == 2 ? 1 : 0);
            m_line.i(sale ? 4 : 1).i(invoiceRef).i(int64_t(k) + 1).i(inv.customer);
            m_line.d(l.amount).d(l.price).d(v.total).d(l.discPer).d(v.distDisc).d(l.vat).d(v.vatAmount);
            m_line.d(v.vatMatrah).d(v.lineNet).i(counted ? 1 : 0).i(counted ? 1 : 0);
            m_line.d(counted ? 1 : 0).d(counted ? 1 : 0).i(1).i(inv.month).i(m_year);
            m_line.exec();
        }
    }

    // Row counts as the two Inserters report them; generate() copies them into the summary.
    int64_t invoices() const { return m_invoice.rows(); }
    int64_t lines() const { return m_line.rows(); }

private:
    int m_year;
    Inserter m_invoice;
    Inserter m_line;
    // Starts at 1 and is never reset, so line references keep counting across invoices and stay
    // unique in the file.
    int64_t m_nextLineRef = 1;
    std::vector<LineValues> m_values;
    Totals m_totals;
};

void writeLogoCards(SqliteFile &db, const QString &firm, const World &w)
{
    // Client cards are all written as in use (ACTIVE 0), with card type 3 and country TÜRKİYE.
    // Item and service cards keep their own ACTIVE flag, so MLZ.007 and HZM.003 appear as not in
    // use.
    Inserter client(db, u8(QStringLiteral("LG_%1_CLCARD").arg(firm)),
                    {"LOGICALREF", "ACTIVE", "CARDTYPE", "CODE", "DEFINITION_", "ADDR1", "ADDR2", "CITY", "COUNTRY",
                     "POSTCODE", "TELNRS1", "FAXNR", "TAXNR", "TAXOFFICE", "TCKNO"});
    for (const auto &c : w.customers) {
        client.i(c.ref).i(0).i(3).t(c.code).t(c.title).t(c.addr1).t(c.addr2).t(c.city).t("TÜRKİYE").t(c.postCode);
        client.t(c.phone).t(c.fax).t(c.taxNr).t(c.taxOffice).t(c.tckNo);
        client.exec();
    }
    Inserter item(db, u8(QStringLiteral("LG_%1_ITEMS").arg(firm)),
                  {"LOGICALREF", "ACTIVE", "CARDTYPE", "CODE", "NAME", "UNITSETREF", "VAT"});
    for (const auto &i : w.items)
        item.i(i.ref).i(i.active).i(1).t(i.code).t(i.name).i(1).d(i.vat).exec();
    Inserter service(db, u8(QStringLiteral("LG_%1_SRVCARD").arg(firm)),
                     {"LOGICALREF", "ACTIVE", "CARDTYPE", "CODE", "DEFINITION_", "UNITSETREF", "VAT"});
    for (const auto &s : w.services)
        service.i(s.ref).i(s.active).i(2).t(s.code).t(s.name).i(1).d(s.vat).exec();
}

// Months of generated invoices: always including March, the month the
// settings file opens on.
std::vector<int> invoiceMonths(int months)
{
    // With three or more months the list starts in January, so 1..count covers March; with fewer
    // it starts in March. Examples: 1 gives {3}, 2 gives {3, 4}, 5 gives {1, …, 5}.
    std::vector<int> list;
    const int count = std::clamp(months, 1, 12);
    const int first = count >= 3 ? 1 : 3;
    for (int m = first; m < first + count; ++m)
        list.push_back(m);
    return list;
}

void writeGeneratedInvoices(LogoWriter &writer, const Options &o, const World &w, Rng &rng, int year)
{
    // Dereferences o.invoices: generate() calls this only when it is set.
    const int count = *o.invoices;
    const std::vector<int> months = invoiceMonths(o.months);
    // Each invoice takes the next letter of the series in turn; an empty series falls back to B.
    const std::string series = o.series.isEmpty() ? std::string("B") : u8(o.series);
    // Generated group markers sit after the demo rows in w.groups. With the default count there
    // are none, and the GRUP branch below is skipped.
    const int groupMarkers = int(w.groups.size()) - int(demoGroups().size());
    InvoiceData inv;
    inv.lines.reserve(size_t(std::max(0, o.lines)));
    for (int k = 0; k < count; ++k) {
        // The invoices are cut into one contiguous block per month, as evenly as integer division
        // allows, then spread over days 1–28 inside their block. Example: 10 invoices over months
        // 1–3 give blocks k 0–3, 4–6 and 7–9. k = 5 is second in block 1 (start 4, end 7), so its
        // day is 1 + 1 × 28 / 3 = 10. A count of 0 skips the loop, so nothing is divided by zero.
        const size_t block = size_t(int64_t(k) * int64_t(months.size()) / count);
        const int64_t blockStart = (int64_t(block) * count + int64_t(months.size()) - 1) / int64_t(months.size());
        const int64_t blockEnd = (int64_t(block + 1) * count + int64_t(months.size()) - 1) / int64_t(months.size());
        inv.month = months[block];
        inv.day = 1 + int((k - blockStart) * 28 / std::max<int64_t>(1, blockEnd - blockStart));
        // TRCODE alternates between the two sale codes. Customers are drawn from all LOGO cards,
        // including those that no ETA customer matches.
        inv.trcode = k % 2 ? 9 : 8;
        inv.customer = w.customers[size_t(rng.below(int(w.customers.size())))].ref;
        // Every third invoice names the demo group 299, the next one cycles through the generated
        // markers when there are any, and the rest get an empty GENEXP1 rather than NULL.
        if (k % 3 == 0)
            inv.genexp1 = "SEVKİYAT 299";
        else if (k % 3 == 1 && groupMarkers > 0)
            inv.genexp1 = "GRUP " + w.groups[demoGroups().size() + size_t(k / 3 % groupMarkers)].logoKod;
        else
            inv.genexp1 = "";
        // Every seventh invoice is e-invoice type 4 and the others type 1, so every generated
        // invoice gets EINVOICE 1.
        inv.einvoiceTyp = k % 7 == 0 ? 4 : 1;
        inv.sendcnt = 0;
        inv.lines.clear();
        // Each line draws a fraction first: below stockShare it becomes an item line; otherwise
        // four in five become service lines and one in five a 5 % discount line. An empty active
        // list sends the draw to the next branch, so with no active services those lines become
        // discount lines.
        for (int l = 0; l < o.lines; ++l) {
            const double r = rng.unit();
            if (r < o.stockShare && !w.activeItems.empty()) {
                const ItemCard &c = w.items[size_t(w.activeItems[size_t(rng.below(int(w.activeItems.size())))])];
                // Amount 1–20 at the card's price, with a 10 % line discount about one time in
                // five; braced initialisers are evaluated left to right, so the draw order is
                // fixed.
                inv.lines.push_back(
                    {0, c.ref, double(1 + rng.below(20)), c.price, c.vat, rng.below(5) == 0 ? 10.0 : 0.0});
            } else if (rng.below(5) != 0 && !w.activeServices.empty()) {
                const ServiceCard &s =
                    w.services[size_t(w.activeServices[size_t(rng.below(int(w.activeServices.size())))])];
                inv.lines.push_back({4, s.ref, double(1 + rng.below(3)), s.price, s.vat, 0});
            } else {
                inv.lines.push_back({2, 0, 0, 0, 0, 5});
            }
        }
        // FICHENO is the series letter plus the number padded to eight digits: with series AB, k =
        // 0 gives A00000001 and k = 1 gives B00000002. The invoice LOGICALREF is k + 1.
        const std::string ficheno = std::string(1, series[size_t(k) % series.size()]) + fmt("%08lld", k + 1);
        writer.write(inv, ficheno, dateText(year, inv.month, inv.day), k + 1);
    }
}

// ---------------------------------------------------------------------------
// ETA database

void writeEtaCards(SqliteFile &db, const World &w)
{
    // Each ETA customer gets one CARKART row, one or two ADRESLER rows and, with an identity
    // number, a KIMLIKLER row, all keyed by the ETA code. The credit total is debit minus balance:
    // 500 and 300 on the first demo customer give 200.
    Inserter card(db, "CARKART",
                  {"CARKOD", "CARUNVAN", "CARKARTTIP", "CARVERDAIRE", "CARVERHESNO", "CARMUHKOD", "CARBORCTOP",
                   "CARALACAKTOP", "CARBAKIYE"});
    Inserter address(db, "ADRESLER",
                     {"ADRKOD1", "ADRITEMNO", "ADRADRES1", "ADRADRES2", "ADRADRES3", "ADRPOSTAKOD", "ADRULKE", "ADRIL",
                      "ADRILCE", "ADRTEL1", "ADRTEL2", "ADRFAX"});
    Inserter identity(db, "KIMLIKLER", {"KIMKOD", "KIMMERNISNO", "KIMADI", "KIMSOYADI"});
    for (const auto &c : w.etaCustomers) {
        card.t(c.etaCode).t(c.title).i(1).t(c.taxOffice).t(c.etaTaxNr).t("120");
        card.d(c.debit).d(c.debit - c.balance).d(c.balance).exec();
        address.t(c.etaCode).i(1).t(c.addr1).t(c.addr2).t("").t(c.postCode).t("TÜRKİYE").t(c.city).t(c.district);
        address.t(c.phone).t("").t(c.fax).exec();
        // Only customers with a second address get ADRITEMNO 2, with a fixed second line and
        // district.
        if (!c.secondAddress.empty()) {
            address.t(c.etaCode).i(2).t(c.secondAddress).t("SEVKİYAT DEPOSU").t("").t(c.postCode).t("TÜRKİYE");
            address.t(c.city).t("YENİMAHALLE").t("").t("").t("").exec();
        }
        if (!c.etaIdNr.empty()) {
            // The title is split at its last space into first and last name: MEHMET YILMAZ gives
            // MEHMET and YILMAZ. A title with no space becomes the first name, with an empty last
            // name.
            const auto blank = c.title.rfind(' ');
            const std::string first = blank == std::string::npos ? c.title : c.title.substr(0, blank);
            const std::string last = blank == std::string::npos ? std::string() : c.title.substr(blank + 1);
            identity.t(c.etaCode).t(c.etaIdNr).t(first).t(last).exec();
        }
    }

    Inserter stock(db, "STKKART",
                   {"STKKOD", "STKCINSI", "STKBIRIM", "STKKARTTIP1", "STKKDVORAN", "STKBAKIYE", "STKOZKOD1"});
    Inserter price(
        db, "STKFIYAT",
        {"STKFIYSTKKOD", "STKFIYNO", "STKFIYDEPKOD", "STKFIYTUTAR", "STKFIYDOVKOD", "STKFIYDOVTUR", "STKFIYISKYUZ1"});
    Inserter barcode(db, "STKBARKOD", {"STKBARSTKKOD", "STKBARITEMNO", "STKBARKOD", "STKBARBIRIM"});
    // One counter serves every card, so piece and box barcodes never repeat within the file.
    int64_t barcodeNo = 100000;
    for (size_t k = 0; k < w.etaStocks.size(); ++k) {
        const ItemCard &c = w.etaStocks[k];
        // Mapped item prices are the LOGO price for the whole pack, and dividing by the factor
        // gives the ETA piece price: 480 / 12 = 40 for MLZ.002, 1200 / 3 = 400 for MLZ.004.
        const double unitPrice = c.carp > 0 ? round2(c.price / c.carp) : c.price;
        // STKBAKIYE is a filler figure, (k × 37) mod 500, so it varies from card to card without
        // using the random stream.
        stock.t(c.etaCode).t(c.etaName).t(c.unit).i(1).d(c.vat).d(double((k * 37) % 500)).t(c.group).exec();
        // Price numbers 1–3 match the first price types written to STKFIYTIP below; number 3 also
        // carries 5 in STKFIYISKYUZ1.
        price.t(c.etaCode).i(1).t("").d(unitPrice).t("TL").t("").d(0).exec();
        price.t(c.etaCode).i(2).t("").d(round2(unitPrice * 0.85)).t("TL").t("").d(0).exec();
        price.t(c.etaCode).i(3).t("").d(round2(unitPrice * 0.9)).t("TL").t("").d(5).exec();
        // The first ETA stock card, ST.001 from the catalogue, is the only one with a fourth
        // price.
        if (k == 0) // one export price in a foreign currency
            price.t(c.etaCode).i(4).t("").d(round2(unitPrice / 35.0)).t("EUR").t("DÖVİZ SATIŞ").d(0).exec();
        // Skipping before both barcode rows keeps ST.010 out of STKBARKOD entirely.
        if (c.etaCode == "ST.010")
            continue; // the card without a barcode
        barcode.t(c.etaCode).i(1).t(ean13("869" + fmt("%09lld", barcodeNo++))).t(c.unit).exec();
        if (c.carp > 0) // box barcode beside the piece barcode
            barcode.t(c.etaCode).i(2).t(ean13("869" + fmt("%09lld", barcodeNo++))).t("KL").exec();
    }

    Inserter service(db, "HIZMET", {"HIZKOD", "HIZADI", "HIZBIRIM", "HIZKDVORAN", "HIZMUHKOD"});
    // Every ETA service is posted to the same accounting code.
    for (const auto &s : w.etaServices)
        service.t(s.etaCode).t(s.etaName).t(s.unit).d(s.vat).t("600 01 001").exec();

    // Price type numbers 1–4 come from the catalogue, matching the STKFIYNO values above.
    Inserter priceType(db, "STKFIYTIP", {"STKFTFIYNO", "STKFTFIYADI"});
    for (const auto &t : demoPriceTypes())
        priceType.i(t.no).t(t.name).exec();
}

// Invoices entered in ETA before any transfer: header, lines, stock voucher
// and customer posting, numbered 1..count; the counters follow them.
int64_t writeEtaInvoices(SqliteFile &db, const World &w, int count, int year, Rng &rng)
{
    Inserter fatfis(db, "FATFIS",
                    {"FATFISTAR",       "FATFISREFNO",     "FATFISTIPI",      "FATFISGCFLAG",     "FATFISKAYONC",
                     "FATFISKAYNAK",    "FATFISSTKREFNO",  "FATFISCARREFNO",  "FATFISANADEPO",    "FATFISCARKOD",
                     "FATFISCARUNVAN",  "FATFISADRESNO",   "FATFISADRES1",    "FATFISADRES2",     "FATFISIL",
                     "FATFISILCE",      "FATFISULKE",      "FATFISVERDAIRE",  "FATFISVERHESNO",   "FATFISEVRAKNO1",
                     "FATFISHAZKOD",    "FATFISKDVORANI",  "FATFISMALTOP",    "FATFISBRUTTOPLAM", "FATFISKDVMATRAHI",
                     "FATFISKDVTUTARI", "FATFISARATOPLAM", "FATFISGENTOPLAM", "FATFISDOVTAR",     "FATFISVADETAR",
                     "FATFISSEVNO",     "FATFISISYKOD"});
    Inserter fathar(db, "FATHAR",
                    {"FATHARTAR",      "FATHARREFNO",    "FATHARTIPI",      "FATHARGCFLAG",   "FATHARKAYONC",
                     "FATHARKAYNAK",   "FATHARCARKOD",   "FATHARSIRANO",    "FATHARKODTIP",   "FATHARSTKKOD",
                     "FATHARSTKCINS",  "FATHARSTKBRM",   "FATHARDEPOKOD",   "FATHARMIKTAR",   "FATHARFIYAT",
                     "FATHARTUTAR",    "FATHARKDVYUZ",   "FATHARKDVMATRAH", "FATHARKDVTUTAR", "FATHARTOPLAMTUT",
                     "FATHARNETTUTAR", "FATHARNETFIYAT", "FATHARVADETAR"});
    Inserter stkfis(db, "STKFIS",
                    {"STKFISTAR", "STKFISREFNO", "STKFISTIPI", "STKFISGCFLAG", "STKFISKAYONC", "STKFISKAYNAK",
                     "STKFISCARKOD", "STKFISANADEPO", "STKFISEVRAKNO1", "STKFISEVRAKNO2", "STKFISEVRAKNO3",
                     "STKFISDOVTAR", "STKFISTOPBTUT", "STKFISTOPNTUT", "STKFISTOPKDV", "STKFISTOPKTUT", "STKFISSEVNO",
                     "STKFISISYKOD"});
    Inserter stkhar(db, "STKHAR",
                    {"STKHARTAR",       "STKHARREFNO",    "STKHARTIPI",      "STKHARGCFLAG", "STKHARKAYONC",
                     "STKHARKAYNAK",    "STKHARCARKOD",   "STKHARANADEPO",   "STKHARSTKKOD", "STKHARSTKCINS",
                     "STKHARSTKBRM",    "STKHARMIKTAR",   "STKHARFIYAT",     "STKHARTUTAR",  "STKHARKDVYUZ",
                     "STKHARKDVMATRAH", "STKHARKDVTUTAR", "STKHARTOPLAMTUT", "STKHARSIRANO", "STKHARNETTUTAR",
                     "STKHARNETFIYAT"});
    Inserter carfis(db, "CARFIS",
                    {"CARFISTAR", "CARFISREFNO", "CARFISTIPI", "CARFISKAYONC", "CARFISKAYNAK", "CARFISCARKOD",
                     "CARFISCARUNVAN", "CARFISEVRAKNO1", "CARFISEVRAKNO2", "CARFISEVRAKNO3", "CARFISDOVTAR",
                     "CARFISBORCTOP", "CARFISSEVNO", "CARFISISYKOD"});
    Inserter carhar(db, "CARHAR",
                    {"CARHARTAR", "CARHARREFNO", "CARHARTIPI", "CARHARKAYONC", "CARHARKAYNAK", "CARHARCARKOD",
                     "CARHARCARUNVAN", "CARHARSIRANO", "CARHARISTIPNO", "CARHARISTIPKOD", "CARHAREVRAKNO",
                     "CARHARACIKLAMA", "CARHARGCFLAG", "CARHARTUTAR", "CARHARVADETAR", "CARHARKDVTUTAR", "CARHARODENDI",
                     "CARHARKALAN"});
    // With no ETA customer or no stock card, no invoice is written and 0 is returned, so
    // generate() writes counters of 0.
    if (w.etaCustomers.empty() || w.etaStocks.empty())
        return 0;
    for (int k = 1; k <= count; ++k) {
        const Customer &c = w.etaCustomers[size_t(rng.below(int(w.etaCustomers.size())))];
        // The invoices fill January to March in equal thirds: with count 3, k = 1, 2, 3 fall in
        // months 1, 2 and 3. Days cycle through 1–28, and a count of 0 skips the loop.
        const int month = 1 + int(int64_t(k - 1) * 3 / count);
        const std::string date = dateText(year, month, 1 + (k - 1) % 28);
        const std::string evrak = fmt("E%06lld", k);
        struct Line {
            const ItemCard *card;
            double amount, total, vat;
        } lines[3];
        double total = 0, vat = 0;
        // Each invoice has three lines of random stock cards at the card's stored price, not
        // divided by its factor, with VAT at the card's own rate.
        for (auto &l : lines) {
            l.card = &w.etaStocks[size_t(rng.below(int(w.etaStocks.size())))];
            l.amount = double(1 + rng.below(10));
            l.total = round2(l.amount * l.card->price);
            l.vat = round2(l.total * l.card->vat / 100.0);
            total += l.total;
            vat += l.vat;
        }
        total = round2(total);
        vat = round2(vat);
        const double grand = round2(total + vat);

        // The number k fills FATFISREFNO, FATFISSTKREFNO and FATFISCARREFNO and is also the REFNO
        // of the lines, the stock voucher and the customer posting, so all five tables share it.
        // FATFISKDVORANI is fixed at 20 whatever the lines' rates.
        fatfis.t(date).i(k).i(3).i(2).i(1).i(1).i(k).i(k).t("D-01").t(c.etaCode).t(c.title).i(1);
        fatfis.t(c.addr1).t(c.addr2).t(c.city).t(c.district).t("TÜRKİYE").t(c.taxOffice).t(c.etaTaxNr);
        // FATFISHAZKOD gets SMMM., the same text as the SMMM key settingsText writes.
        fatfis.t(evrak).t("SMMM.").d(20).d(total).d(total).d(total).d(vat).d(total).d(grand).t(date).t(date);
        fatfis.i(1).t("MERKEZ").exec();
        int lineNo = 0;
        for (const auto &l : lines) {
            ++lineNo;
            fathar.t(date).i(k).i(3).i(2).i(1).i(1).t(c.etaCode).i(lineNo).i(1).t(l.card->etaCode);
            fathar.t(l.card->etaName).t(l.card->unit).t("D-01").d(l.amount).d(l.card->price).d(l.total);
            fathar.d(l.card->vat).d(l.total).d(l.vat).d(l.total).d(l.total).d(l.card->price).t(date).exec();
            stkhar.t(date).i(k).i(3).i(2).i(2).i(1).t(c.etaCode).t("D-01").t(l.card->etaCode).t(l.card->etaName);
            stkhar.t(l.card->unit).d(l.amount).d(l.card->price).d(l.total).d(l.card->vat).d(l.total).d(l.vat);
            stkhar.d(l.total).i(lineNo).d(l.total).d(l.card->price).exec();
        }
        stkfis.t(date).i(k).i(3).i(2).i(2).i(1).t(c.etaCode).t("D-01").t(evrak).t(evrak).t(evrak).t(date);
        stkfis.d(total).d(total).d(vat).d(grand).i(1).t("MERKEZ").exec();
        carfis.t(date).i(k).i(4).i(2).i(1).t(c.etaCode).t(c.title).t(evrak).t(evrak).t(evrak).t(date).d(grand);
        carfis.i(1).t("MERKEZ").exec();
        // One customer posting per invoice for the grand total, with CARHARKALAN also set to the
        // full grand total.
        carhar.t(date).i(k).i(4).i(2).i(1).t(c.etaCode).t(c.title).i(1).i(1).t("FATURA").t(evrak);
        carhar.t(evrak + " NO LU FATURA").i(1).d(grand).t(date).d(vat).i(2).d(grand).exec();
    }
    // Equals count whenever customers and stock cards exist; generate() writes it into each
    // HARREFNO counter.
    return fatfis.rows();
}

void writeMappingTables(SqliteFile &db, const World &w, const QString &mappingScript)
{
    // Both databases receive the same VRN_STKGRUP and VRN_MUHGRUP rows from the World.
    db.runScriptDeferIndexes(u8(mappingScript));
    Inserter stk(db, "VRN_STKGRUP", {"E_KOD", "B_KOD", "ACIKLAMA", "TIP", "Carp"});
    for (const auto &r : w.stockMap)
        stk.t(r.eKod).t(r.bKod).t(r.aciklama).t(r.tip).d(r.carp).exec();
    Inserter muh(db, "VRN_MUHGRUP", {"LOGO_KOD", "MUH_KOD"});
    for (const auto &g : w.groups)
        muh.t(g.logoKod).t(g.muhKod).exec();
}

// Runs the index statements held back by runScriptDeferIndexes, after the bulk inserts and before
// COMMIT.
void runAll(SqliteFile &db, const std::vector<std::string> &statements)
{
    for (const auto &s : statements)
        db.exec(s);
}

void removeDatabase(const QString &path)
{
    // Deletes the database and the journal, WAL and shared-memory files SQLite may leave beside
    // it; QFile::remove just returns false for files that are not there.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

QString serverDirFor(const QString &absDir, const QString &settingsPath)
{
    // The settings file names the database folder relative to its own folder when that folder lies
    // inside it. Settings in /w/cfg with databases in /w/cfg/data give data, and the same folder
    // gives a dot. /w/data, which would read ../data, and a path on another drive both fall back
    // to the absolute path. Separators are always forward slashes.
    const QDir settingsDir = QFileInfo(settingsPath).absoluteDir();
    const QString rel = settingsDir.relativeFilePath(absDir);
    if (rel.isEmpty())
        return QStringLiteral(".");
    if (rel.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(rel))
        return QDir::fromNativeSeparators(absDir);
    return QDir::fromNativeSeparators(rel);
}

} // namespace

QString Summary::line() const
{
    // A single console line: the LOGO file's counts, the ETA file's counts, both mapping tables
    // and the run time to two decimals, with paths cut to file names.
    return QStringLiteral("%1: %2 invoices, %3 lines, %4 customers, %5 items, %6 services; "
                          "%7: %8 customers, %9 stock cards, %10 services, %11 invoices; "
                          "VRN_STKGRUP %12 rows, VRN_MUHGRUP %13 rows; %14 s")
        .arg(QFileInfo(logoPath).fileName())
        .arg(logoInvoices)
        .arg(logoLines)
        .arg(logoCustomers)
        .arg(logoItems)
        .arg(logoServices)
        .arg(QFileInfo(etaPath).fileName())
        .arg(etaCustomers)
        .arg(etaStocks)
        .arg(etaServices)
        .arg(etaInvoices)
        .arg(stockMappings)
        .arg(groupMappings)
        .arg(seconds, 0, 'f', 2);
}

QByteArray toWindows1254(const QString &text)
{
    // ASCII passes through unchanged and the twelve Turkish letters listed get their single-byte
    // form. Every other character, each half of a surrogate pair included, throws with its code
    // point instead of writing a wrong byte. One byte per UTF-16 unit, hence the reserve.
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        unsigned char b = 0;
        switch (u) {
        case u'ğ':
            b = 0xF0;
            break;
        case u'Ğ':
            b = 0xD0;
            break;
        case u'ı':
            b = 0xFD;
            break;
        case u'İ':
            b = 0xDD;
            break;
        case u'ş':
            b = 0xFE;
            break;
        case u'Ş':
            b = 0xDE;
            break;
        case u'ç':
            b = 0xE7;
            break;
        case u'Ç':
            b = 0xC7;
            break;
        case u'ö':
            b = 0xF6;
            break;
        case u'Ö':
            b = 0xD6;
            break;
        case u'ü':
            b = 0xFC;
            break;
        case u'Ü':
            b = 0xDC;
            break;
        default:
            throw Failure("character U+" + QString::number(u, 16).toUpper().toStdString() +
                          " has no Windows-1254 form here");
        }
        out.append(char(b));
    }
    return out;
}

QString settingsText(const QString &serverDir, const Options &o)
{
    // The [ETASQL] firm and period are taken from the ETA database name.
    const EtaName eta = splitEtaName(o.etaDb);
    // Both server entries point at the database folder as serverDirFor gives it, prefixed with
    // sqlite:.
    const QString server = QStringLiteral("sqlite:") + serverDir;
    // Only the first series letter is written, and only when invoices are generated; otherwise B.
    const QString series = o.invoices && !o.series.isEmpty() ? o.series.left(1) : QStringLiteral("B");
    // The [LOGO] keys Firma, Donem and DonemYil receive the LOGO database name, the firm number
    // and the period number, in that order, and AY opens on March.
    const QStringList lines = {
        QStringLiteral("[Login]"),
        QStringLiteral("Geliştirici=Tarvel örnek verileri"),
        QStringLiteral("[MSSQL]"),
        QStringLiteral("Sunucu=") + server,
        QStringLiteral("User=sa"),
        QStringLiteral("Password="),
        QStringLiteral("Firma=VRN_KARGO"),
        QStringLiteral("[ETASQL]"),
        QStringLiteral("Kullanici=ETA"),
        QStringLiteral("Parola="),
        QStringLiteral("Firma=") + eta.firm,
        QStringLiteral("Donem=") + eta.period,
        QStringLiteral("[LOGO]"),
        QStringLiteral("Sunucu=") + server,
        QStringLiteral("Kullanici=sa"),
        QStringLiteral("Parola="),
        QStringLiteral("Firma=") + o.logoDb,
        QStringLiteral("Donem=") + o.firm,
        QStringLiteral("DonemYil=") + o.period,
        QStringLiteral("Seri=") + series,
        QStringLiteral("[ETA]"),
        QStringLiteral("SMMM=SMMM."),
        QStringLiteral("AY= 3-MART"),
    };
    // Lines end in CR LF, the last one included.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString sqlServerSchema(const QString &which, const QString &firm, const QString &period)
{
    // Checked first because both numbers are pasted into table names.
    checkFirmPeriod(firm, period);
    QString text;
    QString header;
    if (which == QLatin1String("logo")) {
        text = logoSchemaFor(firm, period);
        header = QStringLiteral("-- LOGO tables that Tarvel reads and writes, in T-SQL for a real SQL Server;\n"
                                "-- run it in the LOGO database. Produced by \"tarvel-demo --sqlserver-schema DIR\"\n"
                                "-- from schema/logo.sql: change that file, then produce this one again.\n"
                                "--\n"
                                "-- Written for firm %1, period %2. For firm F and period P replace LG_%1_%2_ by\n"
                                "-- LG_F_P_ and then LG_%1_ by LG_F_, or run\n"
                                "-- tarvel-demo --sqlserver-schema DIR --firm F --period P.\n"
                                "-- LOGICALREF is an identity column; to load rows with their own LOGICALREF\n"
                                "-- use SET IDENTITY_INSERT.\n\n")
                     .arg(firm, period);
    } else if (which == QLatin1String("eta")) {
        text = readSchema(QStringLiteral("eta"));
        header = QStringLiteral("-- ETA SQL company database tables that Tarvel reads and writes, in T-SQL for a\n"
                                "-- real SQL Server; run it in the company database (e.g. ETA_DEMO_2024).\n"
                                "-- Produced by \"tarvel-demo --sqlserver-schema DIR\" from schema/eta.sql:\n"
                                "-- change that file, then produce this one again.\n"
                                "--\n"
                                "-- Money and quantity columns are decimal(28,9). CARKART, ADRESLER and\n"
                                "-- KIMLIKLER are read together with \"SELECT *\", so their column names must\n"
                                "-- stay distinct. The voucher tables have no key: a voucher is found by its\n"
                                "-- reference number. Tarvel creates VRN_STKGRUP and VRN_MUHGRUP itself.\n\n");
    } else {
        throw Failure("unknown schema " + which.toStdString() + " (logo or eta)");
    }
    // Drop the embedded engine's header comment (up to the first blank line).
    const int cut = text.indexOf(QStringLiteral("\n\n"));
    // Text with no blank line is kept whole.
    QString body = cut >= 0 ? text.mid(cut + 2) : text;
    // Column lines made of leading whitespace, LOGICALREF and int NOT NULL PRIMARY KEY keep their
    // captured indentation and become identity columns; AUTOINCREMENT keys are turned into the
    // same form.
    static const QRegularExpression logicalRef(QStringLiteral("^(\\s+LOGICALREF\\s+)int NOT NULL PRIMARY KEY"),
                                               QRegularExpression::MultilineOption);
    body.replace(logicalRef, QStringLiteral("\\1int IDENTITY(1,1) NOT NULL PRIMARY KEY"));
    body.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
                 QStringLiteral("int IDENTITY(1,1) NOT NULL PRIMARY KEY"));
    return header + body;
}

Summary generate(const Options &o)
{
    QElapsedTimer timer;
    timer.start();

    // Every option is checked before any file is touched, so a bad option leaves the folder as it
    // was.
    if (o.dir.isEmpty())
        throw Failure("no folder given (--dir)");
    checkFirmPeriod(o.firm, o.period);
    static const QRegularExpression dbName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!dbName.match(o.logoDb).hasMatch())
        throw Failure("the LOGO database name must be letters, digits or _ (got \"" + u8(o.logoDb) + "\")");
    // Called only for its check; the parts are not needed here.
    const EtaName etaName = splitEtaName(o.etaDb);
    // Compared without regard to case, since both names become .sqlite files in one folder.
    if (o.logoDb.compare(o.etaDb, Qt::CaseInsensitive) == 0)
        throw Failure("the LOGO and ETA databases need different names");
    if (o.invoices && *o.invoices < 0)
        throw Failure("--invoices must not be negative");
    if (o.lines < 0)
        throw Failure("--lines must not be negative");
    if (!(o.stockShare >= 0 && o.stockShare <= 1))
        throw Failure("--stock-share must lie between 0 and 1");
    if (o.months < 1 || o.months > 12)
        throw Failure("--months must lie between 1 and 12");
    if (o.year < 1900 || o.year > 9999)
        throw Failure("--year must be a calendar year");
    // Each series letter becomes the first character of a generated FICHENO; non-ASCII letters are
    // refused.
    for (const QChar ch : o.series)
        if (!ch.isLetter() || ch.unicode() >= 0x80)
            throw Failure("--series takes ASCII letters, one per series");
    if ((o.groups && *o.groups < 0) || (o.mappings && *o.mappings < 0) || (o.customers && *o.customers < 0) ||
        o.etaCustomers < 0 || o.etaStocks < 0 || (o.etaInvoices && *o.etaInvoices < 0))
        throw Failure("counts must not be negative");
    Q_UNUSED(etaName);

    const QString dir = QDir(o.dir).absolutePath();
    Summary s;
    s.logoPath = dir + QLatin1Char('/') + o.logoDb + QStringLiteral(".sqlite");
    s.etaPath = dir + QLatin1Char('/') + o.etaDb + QStringLiteral(".sqlite");
    if (!o.settingsFile.isEmpty())
        s.settingsPath = QFileInfo(o.settingsFile).absoluteFilePath();

    // Refuse before writing anything.
    for (const QString &p : {s.logoPath, s.etaPath, s.settingsPath}) {
        // An empty settings path means no settings file was asked for. With force, existing files
        // pass this check and are replaced: the databases are deleted below, and the settings file
        // is truncated when written.
        if (p.isEmpty() || !QFileInfo::exists(p))
            continue;
        if (!o.force)
            throw ExistsError(u8(p) + " already exists (use --force to overwrite it)");
    }
    if (!QDir().mkpath(dir))
        throw Failure("cannot create the folder " + u8(dir));
    // Old databases and their side files are removed before writing, so the schema scripts start
    // on empty files.
    removeDatabase(s.logoPath);
    removeDatabase(s.etaPath);

    const QString mappingScript = readSchema(QStringLiteral("mapping"));
    // One generator for the whole run: buildWorld draws first, then the generated LOGO invoices,
    // then the ETA invoices.
    Rng rng(o.seed);
    try {
        const World w = buildWorld(o, rng);

        {
            SqliteFile logo(u8(s.logoPath));
            // Indexes are held back until the rows are in, and are built inside the same
            // transaction before COMMIT.
            const auto indexes = logo.runScriptDeferIndexes(u8(logoSchemaFor(o.firm, o.period)));
            logo.exec("BEGIN");
            writeLogoCards(logo, o.firm, w);
            LogoWriter writer(logo, o.firm, o.period, o.year);
            // With an invoice count, generated invoices replace the demo list. Without one, the 18
            // hand-written invoices get LOGICALREF 1 to 18 in list order and FICHENO as series
            // plus six digits, B000101 for invoice 101.
            if (o.invoices) {
                writeGeneratedInvoices(writer, o, w, rng, o.year);
            } else {
                int ref = 0;
                for (const auto &inv : demoInvoices())
                    writer.write(inv, inv.series + fmt("%06lld", inv.number), dateText(o.year, inv.month, inv.day),
                                 ++ref);
            }
            writeMappingTables(logo, w, mappingScript);
            runAll(logo, indexes);
            logo.exec("COMMIT");
            logo.finish();
            s.logoInvoices = writer.invoices();
            s.logoLines = writer.lines();
            s.logoCustomers = int64_t(w.customers.size());
            s.logoItems = int64_t(w.items.size());
            s.logoServices = int64_t(w.services.size());
        }
        {
            SqliteFile eta(u8(s.etaPath));
            const auto indexes = eta.runScriptDeferIndexes(u8(readSchema(QStringLiteral("eta"))));
            eta.exec("BEGIN");
            writeEtaCards(eta, w);
            // Three pre-entered ETA invoices unless a count is given.
            const int64_t invoices = writeEtaInvoices(eta, w, o.etaInvoices.value_or(3), o.year, rng);
            Inserter counter(eta, "HARREFNO", {"HARREFMODUL", "HARREFDEGER"});
            // All three counters get the same value, the number of ETA invoices written.
            for (const char *module : {"1", "2", "3"})
                counter.t(module).i(invoices).exec();
            writeMappingTables(eta, w, mappingScript);
            runAll(eta, indexes);
            eta.exec("COMMIT");
            eta.finish();
            s.etaCustomers = int64_t(w.etaCustomers.size());
            s.etaStocks = int64_t(w.etaStocks.size());
            s.etaServices = int64_t(w.etaServices.size());
            s.etaInvoices = invoices;
        }
        s.stockMappings = int64_t(w.stockMap.size());
        s.groupMappings = int64_t(w.groups.size());

        // Written only when asked for, after both databases are complete, encoded as Windows-1254.
        if (!s.settingsPath.isEmpty()) {
            QDir().mkpath(QFileInfo(s.settingsPath).absolutePath());
            const QByteArray bytes = toWindows1254(settingsText(serverDirFor(dir, s.settingsPath), o));
            QFile f(s.settingsPath);
            // A failed open and a short write both count as failure.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                throw Failure("cannot write " + u8(s.settingsPath) + ": " + u8(f.errorString()));
        }
    } catch (...) {
        // Unwinding has already destroyed the SqliteFile of the failing block when this runs. Both
        // databases are removed whichever step failed; a settings file is not removed.
        removeDatabase(s.logoPath);
        removeDatabase(s.etaPath);
        throw;
    }
    // The time covers checking, both databases and the settings file.
    s.seconds = double(timer.nsecsElapsed()) / 1e9;
    return s;
}

} // namespace tarvel::demo
