#include "toolkit/LMnemonic.h"

std::string StripMnemonic(const std::string& label) {
    std::string shown;
    for (size_t i = 0; i < label.size() && label[i] != '\t'; ++i) {
        // "&x" shows as "x", so "&&" shows as "&".
        if (label[i] == '&' && ++i == label.size()) break;
        shown += label[i];
    }
    return shown;
}
