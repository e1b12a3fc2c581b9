# Build-time settings (CMake cache variables) that feed kova_settings.h.

# The site lock: the page origins (scheme://host[:port], separated by ';') from
# which a browser may script the control. Pages of any other origin get no
# safe-for-scripting answer. The default is a placeholder for the bank's web-ATM
# origin; set the real one for a release, a test build sets its own.
set(KOVA_SITE_ALLOW_LIST "https://webatm.bank.example" CACHE STRING
  "Origins (scheme://host[:port];...) whose pages may script the control")
