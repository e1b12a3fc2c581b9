# Settings that must agree with the bank's server. Each is a cache variable
# (set another value with -D at configure time); the only copy of each value
# is the generated kova_settings.h. The defaults are development values.

# The bank's four-letter code: a deciphered server token must begin with it.
set(KOVA_BANK_CODE "KOVA" CACHE STRING "Bank's four-letter code at the start of a deciphered server token")

# The 1000-letter table from which nono / lulu pick the token key.
string(CONCAT _kova_default_key_table
  "YAkRRCyScqdsJQYfawMiBISTLTZQdxzlUNIhmJCZmkZuuXuUmMyYDWIwhHkBsJcuslBtRgmnGzwsKoluQpueEyQAIXrnkDydtVpQ"
  "scVPodAmxshWcClgwPhHDZFEAmCTzGEeLzaUotNWZmuBzFNuaYEDIsFZlVenQsFwbaOTxzmHNGHVSdqvdbKHTJDBzGdEqdnzdNgc"
  "vSkHiyNOcfgxlZuaqEZZkmImxzmvCnmKuRmWsGjpYkRCcSjlErZyBhUeIYLcrjJXQRfrAVeVzZLMUfgxfBErSyTZxBzZCJzvSzyo"
  "AlsizsEQvrUWXsKxzNUYyuRIafKLSxxmunFfoTaJUKKzoQdgKcQTJjMmnozcidKtXVZCaeVjksOzdYtaKbMZOAlPHbwhIfIMRoeh"
  "fxbIiUuRCRfwAnyjCJSuKvineCEqOuaoKhFjAlAtaYMLHcZRwpVpcfbTbkmMsPiDYgEDuhXQpbGRnbXPntMNhpfaMyOzkRHacfcb"
  "DzBsdbycLSFBMWxYpKgESyULuHbToPaaWbvtiGvHFGBMTlnLBVJImHaGdqzBhKKuPynOmbpyWPoybizEeKwkBneKEwIwuuZDSnbA"
  "ikRMEchycEONBmfZzdEkDzytAwqbqxaKtYEmjCAvWPjHFSFaxRTxKiBSFQwbFnBSagpqvgPiuFXxXnnaiANvHqKKyUepaEvtVKsp"
  "BYkbkuqzQlKeFThEGysPdkzNJdnEvhmvOoijWhGgeQIKyMGpjPrOWjKfwDxWItrzkmzvAillxFqXKsHZxjzirtEuKwzAdWJDhLeJ"
  "cwBFmYEQrrbfSQfehZylqHOwQUAylTFknERVNNaMmZYjhfgGfIUXborVVvopjRXKeOsYigDRJuWuplbxmUeAIzXJxsJDBVhZsoqG"
  "lroperPdDliTcXpiqewayQcQuJjpHnfWKpzFytETASlbHScTJlOwZAcnERjUHByuDqbbJguCoBwBpHpOosmrzUOZScfwVFWCnNyH")
set(KOVA_KEY_TABLE "${_kova_default_key_table}" CACHE STRING "The 1000 ASCII letters from which nono / lulu build the token key")
unset(_kova_default_key_table)

# The 16-character chain handed to every keying of the engine's cipher (the
# engine uses ECB only, so it changes no result).
set(KOVA_CHAIN_TEXT "KOVA0CHAIN0TEXT0" CACHE STRING "The 16 printable ASCII characters of the cipher's chain")

# ---- Checks: a wrong value stops the configure step ----
if(NOT KOVA_BANK_CODE MATCHES "^[A-Za-z][A-Za-z][A-Za-z][A-Za-z]$")
  message(FATAL_ERROR "KOVA_BANK_CODE must be four ASCII letters, not '${KOVA_BANK_CODE}'")
endif()
string(LENGTH "${KOVA_KEY_TABLE}" _kova_length)
if(NOT _kova_length EQUAL 1000 OR NOT KOVA_KEY_TABLE MATCHES "^[A-Za-z]+$")
  message(FATAL_ERROR "KOVA_KEY_TABLE must be exactly 1000 ASCII letters (it has ${_kova_length} characters)")
endif()
string(LENGTH "${KOVA_CHAIN_TEXT}" _kova_length)
if(NOT _kova_length EQUAL 16 OR NOT KOVA_CHAIN_TEXT MATCHES "^[ -~]+$")
  message(FATAL_ERROR "KOVA_CHAIN_TEXT must be exactly 16 printable ASCII characters (it has ${_kova_length})")
endif()
unset(_kova_length)

# The chain as the body of a C string literal.
string(REPLACE "\\" "\\\\" KOVA_CHAIN_TEXT_LITERAL "${KOVA_CHAIN_TEXT}")
string(REPLACE "\"" "\\\"" KOVA_CHAIN_TEXT_LITERAL "${KOVA_CHAIN_TEXT_LITERAL}")

# The site lock: the page origins (scheme://host[:port], separated by ';') from
# which a browser may script the control. Pages of any other origin get no
# safe-for-scripting answer. The default is a placeholder for the bank's web-ATM
# origin: set the bank's real origin for a release; the Wine test build
# (preset mingw-test) sets its own.
set(KOVA_SITE_ALLOW_LIST "https://webatm.bank.example" CACHE STRING
  "Origins (scheme://host[:port];...) whose pages may script the control")
if(NOT KOVA_SITE_ALLOW_LIST MATCHES "^[!#-\\[-~ ]+$")
  message(FATAL_ERROR "KOVA_SITE_ALLOW_LIST must be printable ASCII without quotes or backslashes")
endif()
