// Record files: the lenient reader of "name=value&..." content.
#include "FuzzInput.h"
#include "store/RecordStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const StoredField& field : ParseRecordContent(std::string(AsText(data, size)))) {
        Require(!field.name.empty() && field.name.size() <= 63);
    }
    return 0;
}
