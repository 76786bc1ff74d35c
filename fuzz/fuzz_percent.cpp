// Percent encoding: lenient decoding of anything, and every text without a
// zero byte decodes back from its encoding.
#include "FuzzInput.h"
#include "store/PercentEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    PercentDecode(text);
    size_t position = 0;
    while (position < text.size()) {
        const size_t before = position;
        PercentDecode(text, position, "=&");
        if (position == before) ++position;
    }
    if (text.find('\0') == std::string_view::npos) Require(PercentDecode(PercentEncode(text)) == text);
    return 0;
}
