#include "catalogue.h"

namespace tarvel::demo {

const std::vector<ItemCard> &demoItems()
{
    static const std::vector<ItemCard> items = {
        {1, "MLZ.001", "SİYAH ÇAY 1 KG", 0, 10, 250, "ST.001", "SİYAH ÇAY 1 KG", "AD", 0, "GIDA"},
        // Sold in boxes of 12 in LOGO, kept by the piece in ETA.
        {2, "MLZ.002", "TOZ ŞEKER 1 KG KOLİ 12 AD", 0, 1, 480, "ST.002", "TOZ ŞEKER 1 KG", "AD", 12, "GIDA"},
        {3, "MLZ.003", "ZEYTİNYAĞI 5 LT", 0, 10, 900, "ST.003", "ZEYTİNYAĞI 5 LT", "AD", 0, "GIDA"},
        // A 3 kg tin in LOGO, kilograms in ETA.
        {4, "MLZ.004", "BEYAZ PEYNİR 3 KG TENEKE", 0, 10, 1200, "ST.004", "BEYAZ PEYNİR", "KG", 3, "GIDA"},
        {5, "MLZ.005", "DETERJAN 4 KG", 0, 20, 120, "ST.005", "DETERJAN 4 KG", "AD", 0, "TEMİZLİK"},
        {6, "MLZ.006", "KAĞIT HAVLU 6 RULO", 0, 20, 85, "ST.006", "KAĞIT HAVLU 6 RULO", "PK", 0, "TEMİZLİK"},
        // Not in use any more: no mapping row, no ETA card, yet one March invoice sells it.
        {7, "MLZ.007", "ESKİ AMBALAJ ÜRÜNÜ", 1, 20, 40, "", "", "", 0, ""},
        {8, "MLZ.008", "İÇME SUYU 19 LT", 0, 1, 60, "ST.008", "DAMACANA SU 19 LT", "AD", 0, "GIDA"},
    };
    return items;
}

const std::vector<ServiceCard> &demoServices()
{
    static const std::vector<ServiceCard> services = {
        {1, "HZM.001", "NAKLİYE BEDELİ", 0, 20, 350, "HZ.001", "NAKLİYE", "AD"},
        {2, "HZM.002", "MONTAJ HİZMETİ", 0, 20, 750, "HZ.002", "MONTAJ İŞÇİLİĞİ", "SAAT"},
        {3, "HZM.003", "ESKİ BAKIM HİZMETİ", 1, 20, 500, "", "", ""},
    };
    return services;
}

const std::vector<Customer> &demoCustomers()
{
    static const std::vector<Customer> customers = [] {
        std::vector<Customer> c(6);
        // Found by its 10-digit tax number; two addresses, opening totals.
        c[0] = {1,
                "120.001",
                "ANADOLU GIDA SAN. VE TİC. A.Ş.",
                "ATATÜRK BULVARI NO:12",
                "KIZILAY",
                "ÇANKAYA",
                "ANKARA",
                "06420",
                "0312 555 10 10",
                "0312 555 10 11",
                "0680012345",
                "ULUS",
                "",
                "120.01.001",
                "0680012345",
                "",
                500,
                300,
                "OSTİM SANAYİ SİTESİ 5. CADDE NO:8"};
        // A person: 11-digit TAXNR, found through TCKNO and KIMLIKLER.
        c[1] = {2,
                "120.002",
                "MEHMET YILMAZ",
                "CUMHURİYET MAH. GÜL SOK. 7/3",
                "",
                "KONAK",
                "İZMİR",
                "35250",
                "0532 111 22 33",
                "",
                "12345678950",
                "KONAK",
                "12345678950",
                "120.01.002",
                "",
                "12345678950",
                0,
                0,
                ""};
        // 10-digit tax number that no ETA customer has.
        c[2] = {3,
                "120.003",
                "KARADENİZ TEKSTİL LTD. ŞTİ.",
                "SAHİL CAD. NO:44",
                "",
                "ORTAHİSAR",
                "TRABZON",
                "61030",
                "0462 321 00 00",
                "",
                "5550001112",
                "KARADENİZ",
                "",
                "",
                "",
                "",
                0,
                0,
                ""};
        c[3] = {4,
                "120.004",
                "EGE TURİZM İŞLETMELERİ A.Ş.",
                "LARA CAD. NO:101",
                "",
                "MURATPAŞA",
                "ANTALYA",
                "07230",
                "0242 444 55 66",
                "0242 444 55 67",
                "3210987654",
                "ANTALYA KURUMLAR",
                "",
                "120.01.004",
                "3210987654",
                "",
                12500,
                4250,
                ""};
        // Empty TAXNR: the identity number of the card finds her.
        c[4] = {5,
                "120.005",
                "AYŞE DEMİR",
                "ÇEKİRGE CAD. 15/2",
                "",
                "OSMANGAZİ",
                "BURSA",
                "16070",
                "0533 222 33 44",
                "",
                "",
                "",
                "23456789016",
                "120.01.005",
                "",
                "23456789016",
                150,
                150,
                ""};
        // 11-digit TAXNR whose identity number no ETA customer has.
        c[5] = {6,
                "120.006",
                "HASAN KAYA",
                "İSMET İNÖNÜ BULVARI 3/1",
                "",
                "TEPEBAŞI",
                "ESKİŞEHİR",
                "26010",
                "0535 333 44 55",
                "",
                "34567890122",
                "ESKİŞEHİR",
                "34567890122",
                "",
                "",
                "",
                0,
                0,
                ""};
        return c;
    }();
    return customers;
}

const std::vector<Customer> &demoEtaOnlyCustomers()
{
    static const std::vector<Customer> customers = [] {
        std::vector<Customer> c(2);
        c[0] = {0,
                "",
                "TRAKYA BAKKALİYE LTD. ŞTİ.",
                "SARAÇLAR CAD. NO:5",
                "",
                "MERKEZ",
                "EDİRNE",
                "22100",
                "0284 212 12 12",
                "",
                "",
                "",
                "",
                "120.01.007",
                "7770001234",
                "",
                2300,
                800,
                ""};
        c[1] = {0,
                "",
                "İLKNUR ŞAHİN",
                "YALI MAH. 1203 SOK. 4",
                "",
                "KARŞIYAKA",
                "İZMİR",
                "35550",
                "0536 444 55 66",
                "",
                "",
                "",
                "",
                "120.01.008",
                "",
                "45678901234",
                0,
                0,
                ""};
        return c;
    }();
    return customers;
}

const std::vector<ItemCard> &demoEtaOnlyStocks()
{
    static const std::vector<ItemCard> stocks = {
        {0, "", "", 0, 1, 45, "ST.009", "KIRMIZI MERCİMEK 1 KG", "AD", 0, "GIDA"},
        // No barcode: the stock list's join leaves it out.
        {0, "", "", 0, 1, 210, "ST.010", "PİRİNÇ 5 KG", "AD", 0, "GIDA"},
    };
    return stocks;
}

const std::vector<ServiceCard> &demoEtaOnlyServices()
{
    static const std::vector<ServiceCard> services = {
        {0, "", "", 0, 20, 1500, "HZ.003", "DANIŞMANLIK", "SAAT"},
    };
    return services;
}

namespace {

LineData item(int ref, double amount, double discPer = 0)
{
    const ItemCard &c = demoItems().at(size_t(ref - 1));
    return {0, ref, amount, c.price, c.vat, discPer};
}

LineData service(int ref, double amount)
{
    const ServiceCard &c = demoServices().at(size_t(ref - 1));
    return {4, ref, amount, c.price, c.vat, 0};
}

LineData discount(double percent)
{
    return {2, 0, 0, 0, 0, percent};
}

} // namespace

const std::vector<InvoiceData> &demoInvoices()
{
    static const std::vector<InvoiceData> invoices = {
        {"A", 1, 1, 8, 8, 1, "", 0, 0, {item(1, 10), item(3, 2)}, {}},
        {"B", 1, 1, 15, 9, 4, "", 0, 0, {item(5, 5), service(1, 1)}, {}},
        {"A", 2, 2, 6, 8, 2, "", 0, 0, {item(8, 10)}, {}},
        {"B", 2, 2, 20, 8, 1, "SEVK 299", 0, 0, {item(2, 1), item(6, 24)}, {}},
        // March: the month the settings file opens on.
        {"A", 3, 3, 4, 8, 4, "", 0, 0, {item(1, 4), service(2, 2)}, {}},
        // Item with a line discount, a box item (factor 12), a service, an invoice discount; group 299.
        {"B",
         101,
         3,
         5,
         8,
         1,
         "MERKEZ DEPO SEVKİYATI 299",
         0,
         0,
         {item(1, 10, 10), item(2, 2), service(1, 1), discount(5)},
         {}},
        // Person found by identity number; e-invoice type 4 (withholding).
        {"B", 102, 3, 7, 9, 2, "", 4, 0, {service(2, 4), item(6, 12)}, {}},
        // No ETA customer with this tax number.
        {"B", 103, 3, 11, 8, 3, "", 0, 0, {item(3, 3)}, {}},
        // Factor 3, a promotion line whose STOCKREF names an item, an item that is
        // no longer in use (no mapping), VAT 1; lines stored out of line order.
        {"B", 104, 3, 14, 8, 1, "", 0, 0, {item(4, 2), {1, 1, 1, 0, 0, 0}, item(7, 5), item(8, 20)}, {2, 0, 3, 1}},
        // Already transferred.
        {"B", 105, 3, 18, 8, 4, "", 0, 1, {item(5, 10)}, {}},
        // A purchase invoice: never listed.
        {"B", 106, 3, 19, 1, 4, "", 0, 0, {{0, 3, 10, 800, 10, 0}}, {}},
        // Empty TAXNR, found by identity number; line discount 15 %, an expense line; group 299.
        {"B", 107, 3, 21, 9, 5, "KAMPANYA 299", 0, 0, {item(8, 5, 15), {3, 1, 1, 150, 20, 0}}, {}},
        // 11-digit TAXNR that no ETA identity row has.
        {"B", 108, 3, 25, 8, 6, "", 0, 0, {item(1, 1)}, {}},
        // No lines at all; GENEXP1 NULL.
        {"B", 109, 3, 28, 8, 4, std::nullopt, 0, 0, {}, {}},
        // Second accounting group (export marker); line discount 5 %.
        {"B", 110, 3, 29, 8, 4, "İHR 2024/15", 0, 0, {item(3, 6, 5), service(1, 1)}, {}},
        {"A", 4, 4, 2, 8, 1, "", 0, 0, {item(5, 3)}, {}},
        {"B", 201, 4, 9, 8, 2, "", 1, 0, {service(2, 1)}, {}},
        {"B", 202, 4, 16, 9, 4, "299", 0, 0, {item(4, 1), discount(10)}, {}},
    };
    return invoices;
}

const std::vector<MuhGroup> &demoGroups()
{
    static const std::vector<MuhGroup> groups = {
        {"299", "600 01 699"},
        {"İHR", "601 01 001"},
    };
    return groups;
}

const std::vector<PriceType> &demoPriceTypes()
{
    static const std::vector<PriceType> types = {
        {1, "PERAKENDE"},
        {2, "TOPTAN"},
        {3, "BAYİ"},
        {4, "İHRACAT"},
    };
    return types;
}

} // namespace tarvel::demo
