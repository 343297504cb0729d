#pragma once
// The one-time move of an earlier edition's data. No earlier edition ran on Linux, so its folder and
// settings cannot exist here: the migration only records, once, that it has run.
namespace rirazovar {

// Sets "migratedFromPlenmoor" to true unless it already is. Never fails.
void migrateEarlierAppData();

}  // namespace rirazovar
