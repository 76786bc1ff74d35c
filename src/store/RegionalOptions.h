#pragma once

#include "format/RegionalSettings.h"

// Fills the settings from the "Options" record in settings.optionsLocation.
// On the first start ("Init" absent or 0) it first seeds the record from the C
// library locale: decimal, thousands and currency symbols, currency digits,
// "PaperSize" (Legal in the US and Canada, else A4) and "Init" = "1", and sets
// settings.firstStart.
void LoadRegionalSettings(RegionalSettings& settings);
// The first-start regional values of the "Options" record, from the C library
// locale (the seeding LoadRegionalSettings does; "Init" is left to the caller).
class Record;
void SeedRegionalDefaults(Record& options);
