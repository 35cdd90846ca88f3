#pragma once
// The demo firm: LOGO cards, their ETA counterparts and the hand-written
// invoices, each chosen to show one behaviour of the transfer (see
// docs/demo-data.md).

#include <optional>
#include <string>
#include <vector>

namespace tarvel::demo {

// A LOGO item card with the ETA stock card it maps to (etaCode empty: none).
struct ItemCard {
    int ref;
    std::string code;
    std::string name;
    int active; // LOGO: 0 in use, 1 not
    double vat;
    double price; // usual unit price on invoices
    std::string etaCode;
    std::string etaName;
    std::string unit;
    double carp;       // VRN_STKGRUP factor (0 = none)
    std::string group; // STKOZKOD1 of the ETA card
};

// A LOGO service card with the ETA service it maps to.
struct ServiceCard {
    int ref;
    std::string code;
    std::string name;
    int active;
    double vat;
    double price;
    std::string etaCode;
    std::string etaName;
    std::string unit;
};

// A LOGO client card and, when it has one, the matching ETA customer.
struct Customer {
    int ref;
    std::string code;
    std::string title;
    std::string addr1;
    std::string addr2;
    std::string district;
    std::string city;
    std::string postCode;
    std::string phone;
    std::string fax;
    std::string taxNr; // LOGO TAXNR: 10 digits firm, 11 digits person, or empty
    std::string taxOffice;
    std::string tckNo; // LOGO TCKNO
    // ETA side (etaCode empty: no ETA card).
    std::string etaCode;
    std::string etaTaxNr;      // CARVERHESNO
    std::string etaIdNr;       // KIMLIKLER.KIMMERNISNO (empty: no identity row)
    double debit = 0;          // CARBORCTOP
    double balance = 0;        // CARBAKIYE
    std::string secondAddress; // ADRITEMNO 2, when not empty
};

struct LineData {
    int type; // LINETYPE: 0 item, 1 promotion, 2 discount, 3 expense, 4 service
    int stockRef;
    double amount;
    double price;
    double vat;
    double discPer; // DISCPER
};

struct InvoiceData {
    std::string series;
    int number; // FICHENO = series + number, zero-padded to 6
    int month;
    int day;
    int trcode;
    int customer;                       // LOGICALREF of the client card
    std::optional<std::string> genexp1; // nullopt = NULL
    int einvoiceTyp;
    int sendcnt;
    std::vector<LineData> lines;
    std::vector<int> insertOrder; // line indexes in LOGICALREF order; empty = in line order
};

struct MuhGroup {
    std::string logoKod;
    std::string muhKod;
};

const std::vector<ItemCard> &demoItems();
const std::vector<ServiceCard> &demoServices();
const std::vector<Customer> &demoCustomers(); // LOGO customers (some also in ETA)
const std::vector<Customer> &demoEtaOnlyCustomers();
const std::vector<ItemCard> &demoEtaOnlyStocks();
const std::vector<ServiceCard> &demoEtaOnlyServices();
const std::vector<InvoiceData> &demoInvoices();
const std::vector<MuhGroup> &demoGroups();

struct PriceType {
    int no;
    std::string name;
};
const std::vector<PriceType> &demoPriceTypes();

} // namespace tarvel::demo
