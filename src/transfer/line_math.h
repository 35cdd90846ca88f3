#pragma once
// Arithmetic of one invoice line: quantity and price through the mapping
// factor, five chained line discounts, VAT base and amount. Amounts are
// rounded to IEEE single precision exactly where the written rows expect a
// single value; everything else is double.

#include <QtGlobal>

namespace tarvel::transfer {

// Rounds to the nearest whole number, halves to the even neighbour
// (8.5 -> 8, 9.5 -> 10, -2.5 -> -2), independent of the FPU rounding mode.
qint64 roundHalfEven(double x);

inline float toSingle(double x)
{
    return static_cast<float>(x);
}

struct LineInput {
    double amount = 0;   // A: line AMOUNT
    double price = 0;    // R: line PRICE
    double total = 0;    // T: line TOTAL
    double vatRate = 0;  // r: line VAT, percent
    double discount = 0; // p: line DISCPER, percent
    double factor = 0;   // K: mapping CARP, 0 without a mapping row
};

struct LineValues {
    // K > 0 and a non-zero converted quantity. A factor with a zero quantity
    // would divide by zero, so such a line keeps LOGO's quantity and price.
    bool factorPath = false;
    double quantity = 0;          // FATHARMIKTAR: K x A or A (double)
    float q = 0;                  // Q: STKHARMIKTAR (single)
    float p = 0;                  // P: unit price (single)
    bool priceIsSingle = false;   // FATHARFIYAT is P (single) on the factor path, else R (double)
    double invoicePrice = 0;      // FATHARFIYAT as a double (P widened, or R)
    bool hasDiscount = false;     // p > 0: discount amounts are single values, else integer 0
    float d[5] = {0, 0, 0, 0, 0}; // D1..D5
    double discountSum = 0;       // D
    float discountTotal = 0;      // single(D): TOPLAMIND
    double vatBase = 0;           // B = T - D
    double vatAmount = 0;         // V = (r x 0.01) x B
    float cost = 0;               // single(P - D): MALIYET
    qint64 vatPercent = 0;        // r rounded half to even: KDVYUZ
    float lineVat = 0;            // single(V): what LineVatAmount takes
};

LineValues computeLine(const LineInput &in);

} // namespace tarvel::transfer
