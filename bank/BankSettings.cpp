/*
 * Gathers two build-time constants into a new BankSettings on each call.
 */
#include "bank/BankSettings.h"

#include "kova_settings.h"

namespace kova::bank {

BankSettings BuiltSettings() { return {settings::kBankCode, settings::kKeyTable}; }

}  // namespace kova::bank
