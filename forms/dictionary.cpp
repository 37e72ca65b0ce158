// The word dictionary of the screen texts: frequent words are stored as one
// byte each (codes 127 to 175) and expanded when drawn.
#include "forms/forms.h"

const char* const dictionary_words[49] = {
    "==>",         "line",   "from",   "the",      "tax",    "Form",
    "you",         "able",   "Add",    "income",   "amount", "instruction",
    "tion",        "in",     "Subtract", "Total",  "nter",   "loss",
    "redit",       "pouse",  "employ", "child",    "Amount", "ent",
    "Schedule",    "heck",   "en",     "ed",       "Vexmoor Software",
    "are",         "all",    "total",  "er",       "on",     "or",
    "of",          "is",     "and",    "re",       "PART",   "es",
    "through",     nullptr,  nullptr,  "ate",      "age",    "to",
    "ecurity",     "with"};

const char* expand_word(uint8_t code)
{
    // The word buffer holds the longest word; a code without a word stands
    // for itself.
    static char word[20];
    const char* found = (code >= 127 && code <= 175) ? dictionary_words[code - 127] : nullptr;
    if (!found) {
        word[0] = static_cast<char>(code);
        word[1] = 0;
        return word;
    }
    return found;
}
