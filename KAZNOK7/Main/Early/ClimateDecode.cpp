/*
 * Converts raw climate bytes into set points and outside temperatures by plain arithmetic, keeping
 * no state between calls.
 */
#include "KAZNOK7/Main/Early/ClimateDecode.h"

namespace early {

namespace {

double Celsius(BYTE raw)
{
    // Half degrees from 16: 0x02 gives 17.0 and 0x20 gives 32.0, the two ends still returned as
    // numbers.
    const double value = raw * 0.5 + 16.0;
    if (value < 17.0)
        return kSetPointLow;
    return value > 32.0 ? kSetPointHigh : value;
}

double Fahrenheit(BYTE raw)
{
    const double value = raw + 60.0;
    // Here the limits themselves are out of range: raw 2 (62) is LO, raw 30 (90) is HI.
    if (value <= 62.0)
        return kSetPointLow;
    return value >= 90.0 ? kSetPointHigh : value;
}

}

void DecodeSetPoints(const BYTE* data, double& left, double& right)
{
    struct Source {
        int at;
        double (*decode)(BYTE);
        double& side;
    };
    const Source sources[]
        = { { 0, &Celsius, left }, { 4, &Celsius, right }, { 2, &Fahrenheit, left }, { 6, &Fahrenheit, right } };
    for (const Source& source : sources) {
        if (data[source.at] != kNoValue)
            source.side = source.decode(data[source.at]);
    }
}

int DecodeOutsideTemp(BYTE raw)
{
    // Cast after the subtraction, so it cuts toward zero: 0x03 is -39.5 and gives -39.
    if (raw >= 0x02 && raw <= 0x50)
        return static_cast<int>(raw / 2.0 - 41.0);
    if (raw >= 0x54 && raw <= 0xFD)
        return static_cast<int>(raw / 2.0) - 41;
    return 0;
}

int DecodeHGGRDOutsideTemp(BYTE raw) { return static_cast<int>(raw / 2.0 - 41.0); }

void DecodeK7OutsideTemp(const BYTE* data, int& outside, int& flag)
{
    constexpr int kFallbackAt = 2;
    if (data[0] == kNoValue) {
        outside = static_cast<int>(data[kFallbackAt] - 42.0);
        flag = 1;
        return;
    }
    outside = DecodeOutsideTemp(data[0]);
    flag = 0;
}

}
