#pragma once
// Numbers read from outside text (the command line, tuning values) the strict
// way: plain decimal only ("12", "-0.5", "2.5e3"), no spaces, no hex, octal,
// "inf" or "nan", finite and within the range the caller declares. Anything
// else is refused with a message that names the allowed range, instead of
// being read as something the writer did not mean.
#include <cstdint>
#include <string>

namespace engine {

struct DecimalRange {
    double min, max;
};

// True with the value in `out`; false with a message ("expected a decimal
// number from 0 to 86400, got 'nan'") in `error`.
bool ParseDecimal(const std::string& text, DecimalRange range, double& out, std::string& error);

// Whole numbers: decimal digits only (a leading zero is still decimal), no sign.
bool ParseWhole(const std::string& text, uint64_t min, uint64_t max, uint64_t& out, std::string& error);

// "0.5" rather than "0.500000": how a range reads in a message.
std::string FormatNumber(double value);

}  // namespace engine
