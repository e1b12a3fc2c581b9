// The texts the confirmation dialogs show for a transaction's inputs: the
// paying account with its bank, the amount in groups of three, and the
// server's date and time in the Gregorian and the Republic-era calendar.
// All are 8-bit texts in the ANSI code page, as the dialogs take them.
#pragma once

#include <cstdint>
#include <string>

#include "layers/Text.h"

namespace kova {

// The first three characters of the issuing bank, "/", the account:
// "005/0050123456789012".
std::string OutAccountText(const Text& issuerBankNo, const Text& accountNo);
// The same for the receiving side: "008/1234567890123456". Its last three
// characters are the digits the transfer confirmation asks for again.
std::string InAccountText(const Text& inBankNo, const Text& inAccountNo);

// The amount in decimal, digits grouped by three from the right with ",":
// 1234567 gives "1,234,567", 999 stays "999", -1500 gives "-1,500".
std::string GroupedAmountText(std::int32_t amount);

// From YYYYMMDDhhmmss (14 characters, as the input checks leave it):
// "YYYY/MM/DD hh:mm:ss".
std::string GregorianDateText(const Text& serverDateTime);
// The year less 1911 in decimal without leading zeros, then as above:
// 20240315093005 gives "113/03/15 09:30:05".
std::string RepublicDateText(const Text& serverDateTime);

}  // namespace kova
