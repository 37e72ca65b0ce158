// The three priming tables, compiled from their readable source
// (data/federal/mapping.tab) at build time, and the lookup of a federal line.
#include "import/import.h"

namespace {

#include "federal_mapping.inc"

}  // namespace

const FederalMapping* mapping_table(int main_form)
{
    switch (main_form) {
    case 1: return federal_mapping_1;
    case 11: return federal_mapping_11;
    case 15: return federal_mapping_15;
    default: return nullptr;
    }
}

int mapping_size(int main_form)
{
    const FederalMapping* table = mapping_table(main_form);
    int n = 0;
    if (table)
        while (table[n].federal_form < mapping_end_form) ++n;
    return n;
}

const FederalMapping* find_mapping(const FederalMapping* table, int federal_form, int federal_line)
{
    if (!table) return nullptr;
    for (const FederalMapping* e = table; e->federal_form < mapping_end_form; ++e) {
        if (e->federal_form > federal_form) break;
        if (e->federal_form == federal_form && e->federal_line == federal_line) return e;
    }
    return nullptr;
}
