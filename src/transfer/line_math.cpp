/*
 * Computes the values one LOGO invoice line is written with. computeLine chooses the factor path
 * or LOGO's own quantity and price, then derives five chained discounts, the VAT base and amount
 * and the cost, narrowing to single precision at fixed points; roundHalfEven turns the VAT rate
 * into a whole percent.
 */
#include "line_math.h"

#include <cmath>

namespace tarvel::transfer {

qint64 roundHalfEven(double x)
{
    const double lower = std::floor(x);
    const double frac = x - lower; // exact for every double of this range
    double r = lower;
    if (frac > 0.5)
        r = lower + 1;
    else if (frac == 0.5)
        r = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    return static_cast<qint64>(r);
}

LineValues computeLine(const LineInput &in)
{
    LineValues v;
    const double A = in.amount, R = in.price, T = in.total, K = in.factor, pct = in.discount;

    if (K > 0) {
        v.q = toSingle(K * A);
        // For K 12 and A 2, Q is 24 and P becomes T / 24; a product that narrows to zero keeps the
        // plain path.
        v.factorPath = v.q != 0.0f;
    }
    if (v.factorPath) {
        v.p = toSingle(T / double(v.q));
        v.quantity = K * A;
        v.priceIsSingle = true;
        v.invoicePrice = v.p;
    } else {
        v.q = toSingle(A);
        v.p = toSingle(R);
        v.quantity = A;
        v.priceIsSingle = false;
        v.invoicePrice = R;
    }

    v.hasDiscount = pct > 0;
    if (v.hasDiscount) {
        // Each step takes the total less the amount of the step just before.
        v.d[0] = toSingle((pct * T) * 0.01);
        for (int k = 1; k < 5; ++k)
            v.d[k] = toSingle((pct * (T - double(v.d[k - 1]))) * 0.01);
    }
    v.discountSum = (((double(v.d[0]) + v.d[1]) + v.d[2]) + v.d[3]) + v.d[4];
    v.discountTotal = toSingle(v.discountSum);
    v.vatBase = T - v.discountSum;
    v.vatAmount = (in.vatRate * 0.01) * v.vatBase;
    v.cost = toSingle(double(v.p) - v.discountSum);
    v.vatPercent = roundHalfEven(in.vatRate);
    v.lineVat = toSingle(v.vatAmount);
    return v;
}

} // namespace tarvel::transfer
