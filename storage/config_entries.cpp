// The entries that read and write a rule set. No exception crosses an entry.

#include "plugin/condition_list.h"
#include "plugin/quenlow.h"

QUENLOW_API ConditionList* QUENLOW_CALL acLoadConfig(const char* profilePath) {
    try {
        return new ConditionList(profilePath);
    } catch (...) {
        return nullptr;
    }
}

// The host hears of nothing: a save that fails leaves the file as it was (on
// the system's profile functions, with the keys written so far).
QUENLOW_API void QUENLOW_CALL acSaveConfig(ConditionList* list, const char* profilePath) {
    try {
        list->Save(profilePath);
    } catch (...) {
    }
}
