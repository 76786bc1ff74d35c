// The XML reader: any text parses or is refused with a message, never a crash.
#include "FuzzInput.h"
#include "store/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XmlNode document;
    ParseDocument(document, AsText(data, size));
    return 0;
}
